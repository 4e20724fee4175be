#pragma once
// The audio engine's mixer checks. Each drives the engine's AudioMixer directly and offline: it
// sets voices, flags and gains under the mixer's mutex, renders the output itself (releasing the
// mutex around every render call) and judges the 16-bit samples. The first rule that does not
// hold throws std::runtime_error with its sentence, leaving the mixer as that step had set it.
// None may run while the engine's output thread runs (std::logic_error).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "audio/kelvarin_audio.h"

namespace morvath::checks {

// The mixing rules on the slot's sound and the permanent sounds: a centred effect stays mono,
// below the limiter's ceiling, ends in time without a tail; menu sounds play through a pause,
// replace each other and obey the SFX mute; any buffer sizes give the same samples; the
// flamethrower loop is neither restarted nor layered and its release ends it; the tracker's
// sweep click and contact ping keep their priority and pacing over a 10-second run. When the
// engine has a device-status path, the paced run is written beside it as
// "motion-tracker-paced.wav" with "tracker_audio_checks.json". Returns twice the frames of the
// effect's run whose left sample is not 0. Leaves no voice, gameplay unpaused, SFX gain 1.
std::int32_t mixerSelfTest(KelvarinAudio& audio, std::uint32_t slot);

// An ambient emitter's looped voice (slot 13) takes the SFX gain and not the music gain, survives
// music being switched off, is silenced by SFX gain 0 and stands still while gameplay is paused.
// Returns the non-zero samples of its first 16 blocks; restores the flags and gains it found.
std::int32_t ambientMixerSelfTest(KelvarinAudio& audio);

// Headphone rendering of a positioned impulse: near ear louder, exact mirror symmetry, listener
// rotation, distance, front/rear, unpositioned voices centred, buffer-size independence, pause
// and mute. Returns the number of signal checks, 8. Leaves no voice and headphone mode off.
std::uint32_t spatialAudioSelfTest(KelvarinAudio& audio);

// Resets the mixer's voices and state for one placement (headphone mode on, gameplay unpaused,
// SFX gain 1, the listener at the origin facing `listenerAngle`), adds one voice on `sound` at
// (x, y), positioned or not, and renders 512 frames into `result` (1024 samples) in chunks of at
// most `chunkFrames`. The voice stays in the mixer. A chunk size of 0 throws std::invalid_argument.
void renderSpatialTestTone(std::vector<std::int16_t>& result, AudioMixer& mixer, const std::shared_ptr<const Sound>& sound,
                           float x, float y, float listenerAngle, bool positioned, std::uint32_t chunkFrames);

// A movie's sound track (the .pcm file at `pcmPath`, longer than 102,400 frames) plays through a
// gameplay pause, stops with its clock while the movie is paused, follows the music gain and not
// the SFX gain, and leaves no voice once stopped. Returns the non-zero samples of its first 400
// blocks; leaves both gains at 1 and gameplay unpaused.
std::int32_t movieAudioSelfTest(KelvarinAudio& audio, const std::filesystem::path& pcmPath);

}  // namespace morvath::checks

#pragma once
// What the audio checks share: they mix on the calling thread, straight from the engine's mixer,
// in blocks of 256 stereo frames, and judge the 16-bit samples that come out.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/kelvarin_audio.h"

namespace morvath::checks {

inline constexpr std::uint32_t kBlockFrames = 256;

// The checks' own render calls would interleave with an output thread's: throws std::logic_error
// while the engine's output runs.
void requireOfflineMixer(const KelvarinAudio& audio);

// `frames` frames of output from one render call, interleaved left, right; render takes the
// mixer's mutex itself.
std::vector<std::int16_t> renderFrames(AudioMixer& mixer, std::uint32_t frames);
// `blocks` blocks, one render call each.
std::vector<std::int16_t> renderBlocks(AudioMixer& mixer, std::uint32_t blocks);

std::int32_t nonZeroSamples(std::span<const std::int16_t> samples);
bool silent(std::span<const std::int16_t> samples);

// A sound effect as a game request starts it: from its start, at full volume (0.24), centred,
// once, with no tag, emitter or place in the world.
MixerVoice effectVoice(std::shared_ptr<const Sound> sound);

}  // namespace morvath::checks

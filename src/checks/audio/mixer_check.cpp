// The mixer check: an effect, the menu sounds, buffer sizes, the flamethrower and the motion
// tracker, in that order, on the engine's mixer without an output thread.

#include <cmath>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "audio/diagnostic_wav.h"
#include "checks/audio/mixer_checks.h"
#include "checks/audio/offline_mix.h"
#include "checks/harness/report_files.h"

namespace morvath::checks {
namespace {

constexpr std::uint32_t kMenuMoveSound = 0;
constexpr std::uint32_t kMenuSelectSound = 1;
constexpr std::uint32_t kFlamethrowerRelease = 10;
constexpr std::uint32_t kFlamethrowerLoop = 11;
constexpr std::uint32_t kSweep = AudioMixer::kTrackerClickSlot;
constexpr std::uint32_t kPing = AudioMixer::kTrackerPingSlot;
// The limiter never passes this; a lone effect must stay below it.
constexpr int kSoftClipCeiling = 30000;
// Odd and device-like buffer sizes, cycled through to cut the effect's run differently.
constexpr std::uint32_t kChunkCycle[] = {1, 479, 16, 1036, 3, 441};
// The paced tracker run: 300 device-sized chunks, ten seconds; a ping is followed by two quiet seconds.
constexpr std::uint32_t kPacedChunkFrames = 1470;
constexpr std::uint32_t kPacedFrames = 10 * AudioMixer::kOutputRate;
constexpr std::uint32_t kQuietFrames = 2 * AudioMixer::kOutputRate;
constexpr std::uint32_t kSettleBlocks = 8;

void require(bool holds, const char* sentence) {
    if (!holds) throw std::runtime_error(sentence);
}

std::uint32_t ceilFrames(double value) { return static_cast<std::uint32_t>(std::ceil(value)); }

std::string trackerReport(std::uint32_t pulseFrames, const std::vector<std::uint32_t>& pingStarts) {
    const double rate = AudioMixer::kOutputRate;
    std::string starts = "[";
    for (std::size_t i = 0; i < pingStarts.size(); ++i) starts += (i == 0 ? "" : ", ") + decimal(pingStarts[i] / rate);
    starts += "]";
    return indentedReport({{"status", jsonString("passed")},
                           {"pulse_seconds", decimal(pulseFrames / rate)},
                           {"quiet_seconds_after_pulse", "2"},
                           {"test_seconds", "10"},
                           {"pulse_start_seconds", starts},
                           {"tones_overlap", "false"}});
}

void writeTrackerRecording(const std::filesystem::path& folder, const std::vector<std::int16_t>& recording,
                           std::uint32_t pulseFrames, const std::vector<std::uint32_t>& pingStarts) {
    std::ofstream wav(folder / "motion-tracker-paced.wav", std::ios::binary | std::ios::trunc);
    const auto header = stereoWavHeader(static_cast<std::uint32_t>(2 * recording.size()));
    wav.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    writeWavSamples(wav, recording);
    wav.flush();
    require(!wav.fail() && !wav.bad(), "Cannot write paced tracker diagnostic");
    writeReport(folder / "tracker_audio_checks.json", trackerReport(pulseFrames, pingStarts));
}

}  // namespace

std::int32_t mixerSelfTest(KelvarinAudio& audio, std::uint32_t slot) {
    requireOfflineMixer(audio);
    AudioMixer& m = *audio.mixer;
    std::unique_lock lock(m.mutex);

    // The effect alone: mono, below the ceiling, over within its length, no tail.
    const std::shared_ptr<const Sound> sound = m.slotSound(slot);
    require(sound && sound->sampleRate != 0, "Missing audio sample for mixer test");
    m.voices.clear();
    m.gameplayPaused = false;
    // A volume left over from elsewhere would make the chunked run of step 9 differ from this one.
    m.sfxGain = 1.0f;
    m.voices.push_back(effectVoice(sound));
    lock.unlock();

    const auto blocks = ceilFrames(static_cast<double>(sound->samples.size()) * AudioMixer::kOutputRate /
                                   sound->sampleRate / kBlockFrames) + 2;
    const std::vector<std::int16_t> signal = renderBlocks(m, blocks);
    std::int32_t heard = 0;
    for (std::size_t i = 0; i < signal.size(); i += 2) {
        require(signal[i] == signal[i + 1], "Centred mono SFX acquired a stereo phase difference");
        require(std::abs(static_cast<int>(signal[i])) < kSoftClipCeiling, "Single SFX saturated the mixer");
        if (signal[i] != 0) ++heard;
    }
    lock.lock();
    require(heard != 0 && m.voices.empty(), "SFX duration or signal check failed");
    lock.unlock();
    require(silent(renderBlocks(m, 1)), "Finished SFX left a delayed tail");

    // Menu sounds over a paused game: the select sound replaces the move sound.
    lock.lock();
    m.gameplayPaused = true;
    m.voices.push_back(effectVoice(sound));
    const bool moveStarted = m.startMenuSound(kMenuMoveSound);
    const bool selectStarted = m.startMenuSound(kMenuSelectSound);
    require(moveStarted && selectStarted, "Missing original menu selection sounds");
    require(m.voices.size() == 2 && !m.voices[0].playsWhilePaused && m.voices[1].playsWhilePaused &&
                m.voices[1].sound == m.slotSound(kMenuSelectSound),
            "Menu sounds accumulated a delayed queue");
    lock.unlock();
    const std::int32_t menuSamples = nonZeroSamples(renderBlocks(m, 16));
    lock.lock();
    require(menuSamples != 0 && !m.voices.empty() && m.voices[0].position == 0.0,
            "Pause-menu sound was silent or unpaused gameplay audio");
    m.sfxGain = 0.0f;
    m.startMenuSound(kMenuMoveSound);
    lock.unlock();
    require(silent(renderBlocks(m, 1)), "Menu ignored SFX mute");

    // The effect again, cut into buffers of every size: the same samples.
    lock.lock();
    m.voices.clear();
    m.sfxGain = 1.0f;
    m.gameplayPaused = false;
    lock.unlock();
    lock.lock();
    m.voices.push_back(effectVoice(sound));
    lock.unlock();
    std::vector<std::int16_t> chunked(signal.size());
    const auto signalFrames = static_cast<std::uint32_t>(signal.size() / 2);
    for (std::uint32_t done = 0, i = 0; done < signalFrames; ++i) {
        const std::uint32_t frames = std::min(kChunkCycle[i % std::size(kChunkCycle)], signalFrames - done);
        m.render(chunked.data() + 2 * static_cast<std::size_t>(done), frames);
        done += frames;
    }
    require(chunked == signal, "Device-sized audio chunks changed the PCM timeline");

    // The flamethrower: its loop keeps playing through a second start; the release replaces it.
    lock.lock();
    m.voices.clear();
    require(m.startExclusive(kFlamethrowerLoop, true), "Missing flamethrower loop sample");
    lock.unlock();
    renderBlocks(m, 1);
    lock.lock();
    const double loopPosition = m.voices.empty() ? -1.0 : m.voices[0].position;
    m.startExclusive(kFlamethrowerLoop, true);
    require(m.voices.size() == 1 && m.voices[0].position == loopPosition, "Flamethrower sound restarted or layered");
    require(m.startExclusive(kFlamethrowerRelease, false) && m.voices.size() == 1 && !m.voices[0].looping,
            "Flamethrower release failed to stop sustained audio");
    m.voices.clear();
    lock.unlock();

    // The tracker: a ping may cut into a sweep click, and a finished click leaves the way free.
    lock.lock();
    require(m.slotSound(kPing) != nullptr, "Missing tracker ping sample");
    m.voices.clear();
    m.trackerQuietFrames = 0;
    const bool sweepStarted = m.startTrackerTone(kSweep, 1.0f);
    const bool pingStarted = m.startTrackerTone(kPing, 1.0f);
    require(sweepStarted && pingStarted, "Sweep click blocked immediate enemy contact ping");
    m.voices.clear();
    m.trackerQuietFrames = 0;
    require(m.startTrackerTone(kSweep, 1.0f), "Missing tracker sweep sample");
    lock.unlock();
    renderBlocks(m, kSettleBlocks);
    lock.lock();
    require(m.trackerQuietFrames == 0 && m.startTrackerTone(kPing, 1.0f),
            "Finished sweep click locked out enemy contact ping");

    // Ten seconds of a tracker that asks for a ping and a sweep click every chunk.
    m.voices.clear();
    m.trackerQuietFrames = 0;
    const std::uint32_t pulseFrames =
        m.trackerPing ? ceilFrames(static_cast<double>(m.trackerPing->frameCount()) * AudioMixer::kOutputRate /
                                   m.trackerPing->sampleRate)
                      : 0;
    lock.unlock();
    std::vector<std::uint32_t> pingStarts;
    std::vector<std::int16_t> recording(2 * static_cast<std::size_t>(kPacedFrames));
    for (std::uint32_t offset = 0; offset != kPacedFrames; offset += kPacedChunkFrames) {
        lock.lock();
        if (m.startTrackerTone(kPing, 1.0f)) pingStarts.push_back(offset);
        require(!m.startTrackerTone(kSweep, 1.0f), "Tracker tones overlapped");
        lock.unlock();
        m.render(recording.data() + 2 * static_cast<std::size_t>(offset), kPacedChunkFrames);
    }
    require(pingStarts.size() >= 2 && pingStarts[0] == 0, "Tracker did not start/repeat after completion");
    for (std::size_t i = 1; i < pingStarts.size(); ++i)
        require(pingStarts[i] - pingStarts[i - 1] >= pulseFrames + kQuietFrames,
                "Tracker restarted before its pulse and quiet interval finished");

    lock.lock();
    const std::filesystem::path statusPath = m.statusPath;
    lock.unlock();
    if (!statusPath.empty()) writeTrackerRecording(statusPath.parent_path(), recording, pulseFrames, pingStarts);

    lock.lock();
    m.voices.clear();
    m.trackerQuietFrames = 0;
    lock.unlock();
    return 2 * heard;
}

}  // namespace morvath::checks

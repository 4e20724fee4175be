// The movie audio check: a movie's sound track over a paused game, with the movie paused, under
// the music gain, and after a skip.

#include <mutex>
#include <stdexcept>

#include "checks/audio/mixer_checks.h"
#include "checks/audio/offline_mix.h"

namespace morvath::checks {
namespace {

// 102,400 frames, about 2.3 seconds.
constexpr std::uint32_t kPlayedBlocks = 400;

void require(bool holds, const char* sentence) {
    if (!holds) throw std::runtime_error(sentence);
}

}  // namespace

std::int32_t movieAudioSelfTest(KelvarinAudio& audio, const std::filesystem::path& pcmPath) {
    requireOfflineMixer(audio);
    AudioMixer& m = *audio.mixer;
    std::unique_lock lock(m.mutex);
    m.voices.clear();
    m.gameplayPaused = true;
    // Heard only if the movie takes the music gain and the gameplay pause spares it.
    m.sfxGain = 0.0f;
    m.musicGain = 1.0f;
    lock.unlock();
    audio.playMovieAudio(pcmPath);

    const std::int32_t heard = nonZeroSamples(renderBlocks(m, kPlayedBlocks));
    require(heard != 0, "Movie audio was silent while gameplay was paused");

    audio.setMoviePaused(true);
    lock.lock();
    // A track of no more than 400 blocks has ended by now and taken its voice with it.
    require(!m.voices.empty(), "Movie audio ended before its pause could be checked");
    const double position = m.voices[0].position;
    lock.unlock();
    require(silent(renderBlocks(m, 1)), "Unfocused movie audio was not paused");
    lock.lock();
    require(!m.voices.empty() && m.voices[0].position == position, "Paused movie audio clock advanced");
    lock.unlock();

    audio.setMoviePaused(false);
    lock.lock();
    m.musicGain = 0.0f;
    lock.unlock();
    require(silent(renderBlocks(m, 1)), "Movie audio ignored music volume");

    audio.stopMovieAudio();
    lock.lock();
    require(m.voices.empty(), "Skipping movie left an audio voice");
    m.sfxGain = 1.0f;
    m.musicGain = 1.0f;
    m.gameplayPaused = false;
    return heard;
}

}  // namespace morvath::checks

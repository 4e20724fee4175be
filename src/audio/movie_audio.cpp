// The movie's sound track as its own voice: it plays while gameplay is paused and under the
// music gain.
#include "audio/kelvarin_audio.h"
#include "audio/movie_pcm.h"
#include "core/asset_file.h"

namespace morvath {

namespace {
constexpr float kMovieVolume = 0.85f;
}

void KelvarinAudio::playMovieAudio(const std::filesystem::path& pcmPath) {
    // Read and decoded before the lock: the output thread keeps mixing meanwhile.
    auto track = std::make_shared<const Sound>(parseMoviePcm(readAssetFile(pcmPath)));
    std::lock_guard lock(mixer->mutex);
    mixer->removeVoices([](const MixerVoice& v) { return v.movie; });
    mixer->voices.push_back(MixerVoice{.sound = std::move(track), .volume = kMovieVolume, .movie = true});
    mixer->moviePaused = false;
}

void KelvarinAudio::stopMovieAudio() {
    std::lock_guard lock(mixer->mutex);
    mixer->removeVoices([](const MixerVoice& v) { return v.movie; });
}

void KelvarinAudio::setMoviePaused(bool paused) {
    std::lock_guard lock(mixer->mutex);
    mixer->moviePaused = paused;
}

}  // namespace morvath

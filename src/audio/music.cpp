// Music: one track at a time as the looping music voice.
#include <cstdio>
#include <system_error>

#include "audio/kelvarin_audio.h"
#include "audio/music_wav.h"
#include "core/asset_file.h"

namespace morvath {

namespace {

constexpr std::int32_t kFirstTrack = 2;  // track 1 of the disc is its data
constexpr float kMusicVolume = 0.22f;

bool isMusicVoice(const MixerVoice& voice) { return voice.looping && !voice.exclusive && voice.emitterId == 0; }

std::string trackFileName(std::int32_t track) {
    char name[32];
    std::snprintf(name, sizeof name, "track%02d.wav", static_cast<int>(track));
    return name;
}

// Appends the music voice from the track's beginning when music is on and a track is held.
void startMusic(AudioMixer& m) {
    if (m.musicEnabled && m.music) m.voices.push_back(MixerVoice{.sound = m.music, .volume = kMusicVolume, .looping = true});
}

}  // namespace

void AudioMixer::stopMusicVoice() { removeVoices(isMusicVoice); }

void AudioMixer::loadMusic(const std::filesystem::path& root, const std::string& /*levelName*/, std::int32_t track) {
    stopMusicVoice();
    music.reset();
    musicTrack = 0;
    if (track < kFirstTrack) return;
    const auto path = root / "GameData" / "PS1" / "Music" / trackFileName(track);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return;
    // Set before the read, so that a broken file still names its track.
    musicTrack = track;
    music = std::make_shared<const Sound>(parseMusicWav(readAssetFile(path)));
    startMusic(*this);
}

void KelvarinAudio::playMusic(const std::filesystem::path& root, const std::string& levelName, std::int32_t track) {
    std::lock_guard lock(mixer->mutex);
    mixer->loadMusic(root, levelName, track);
}

void KelvarinAudio::setMusicEnabled(bool enabled) {
    std::lock_guard lock(mixer->mutex);
    mixer->musicEnabled = enabled;
    mixer->stopMusicVoice();
    startMusic(*mixer);
}

// Both change only on the main thread, which is where they are read.
std::int32_t KelvarinAudio::musicTrack() const { return mixer->musicTrack; }
bool KelvarinAudio::hasMusic() const { return mixer->music != nullptr; }

}  // namespace morvath

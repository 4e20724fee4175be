#pragma once
// The game's one audio engine. Every sound the game makes is a request to it: the world's sound
// requests, the front end's menu sounds, the motion tracker's tones and the looping sounds of
// level objects. The play rules here decide whether a request starts a voice, stops another one
// or is refused; the mixer mixes the voices on the output thread.
//
// Every effect request is reported first, before anything else and whatever the rules then
// decide, as a ReplayCue to the cue hook, so that replays and co-op can play the step's sounds
// again elsewhere.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "audio/audio_mixer.h"
#include "platform/audio/audio_device.h"

namespace morvath {

class KelvarinAudio {
public:
    // One sound request as replays and co-op snapshots keep it: 16 bytes, little-endian, values
    // exactly as the caller passed them.
    struct ReplayCue {
        enum Kind : std::uint32_t { kSound = 0, kPositioned = 1, kExclusive = 2 };
        std::uint32_t kind = kSound;
        std::uint32_t slot = 0;
        float a = 0.0f;  // volume; x of a positioned sound; 1 for a looping exclusive sound
        float b = 0.0f;  // pan; world z of a positioned sound; 0 for an exclusive sound

        bool operator==(const ReplayCue&) const = default;
    };

    // The engine streams to the system's audio device once started.
    KelvarinAudio();
    explicit KelvarinAudio(std::unique_ptr<plat::AudioDevice> device);
    // Stops and joins the output thread and, when level sounds were loaded and the device took
    // any buffer, writes the device status file.
    ~KelvarinAudio();
    KelvarinAudio(const KelvarinAudio&) = delete;
    KelvarinAudio& operator=(const KelvarinAudio&) = delete;

    // Starts the output thread and waits for its result: true once the stream runs. A start that
    // failed is not retried. Either way the device status file is written anew (when level sounds
    // were loaded), so it never shows an earlier run's device.
    bool start();
    bool isRunning() const;

    void playSound(std::uint32_t slot, float volume, float pan);
    void playSoundAt(std::uint32_t slot, float x, float y);
    void playExclusive(std::uint32_t slot, bool loop);
    void playMenuSound(std::int32_t index);
    void updateAmbientEmitter(std::uint32_t id, std::uint32_t slot, float volume, float pan, bool on, float x, float y,
                              bool positioned);
    // Percentages, each capped at 100.
    void setVolumes(std::uint32_t sfx, std::uint32_t music);
    void setGameplayPaused(bool paused);
    void setHeadphoneMode(bool on);
    // World x and z of the listener and its facing in radians.
    void setListener(float x, float y, float angle);

    // Fills the 111 sound slots for a level: the permanent bank in 0..40, the level's bank (from
    // level_sfx.txt) in 41..110, the Survival creature banks in the gaps of 45..81, and the two
    // special cases; then loads the music track. `unused` has no effect. Stops every voice.
    // Throws on a broken bank or music file; the slots then hold what was copied so far.
    void loadLevelSounds(const std::filesystem::path& root, const std::string& levelCode, std::int32_t musicTrack,
                         bool unused, bool queensRevenge);

    // Loads a music track (below 2: none) and starts it when music is enabled; `levelName` has
    // no effect. Throws on a broken file.
    void playMusic(const std::filesystem::path& root, const std::string& levelName, std::int32_t track);
    // Stores the flag and (re)starts the loaded track from its beginning when on, silences it when off.
    void setMusicEnabled(bool enabled);
    // The last requested track whose file exists, 0 for none.
    std::int32_t musicTrack() const;
    bool hasMusic() const;

    // Starts a movie's sound track from its .pcm file, replacing any other; throws "Invalid movie
    // PCM" (and what readAssetFile throws).
    void playMovieAudio(const std::filesystem::path& pcmPath);
    void stopMovieAudio();
    // The movie voice stands still while set.
    void setMoviePaused(bool paused);

    std::uint64_t soundSlotCount() const;
    bool hasSound(std::uint32_t slot) const;
    // Stored samples (frames times channels) of the slot's sound; 0 for an empty slot.
    std::uint32_t soundLength(std::uint32_t slot) const;
    std::int32_t weaponSoundCount() const;
    std::int32_t permanentSoundCount() const;
    std::int32_t levelSoundCount() const;
    std::uint32_t auditCounter() const;

    // Records two seconds of slot 13 played alone, centred and at full volume, as a 16-bit stereo
    // WAV file at `path` (replaced); every other voice is dropped and gameplay unpaused first.
    // Mixes on the calling thread, so only while the output is not started. Throws "Missing
    // diagnostic sound" for an empty slot 13 and "Cannot write diagnostic WAV".
    void writeDiagnosticWav(const std::filesystem::path& path);

    std::function<void(const ReplayCue&)> cueHook;
    std::unique_ptr<AudioMixer> mixer;

private:
    void reportCue(const ReplayCue& cue) const {
        if (cueHook) cueHook(cue);
    }
    // decompilation/reports/audio_device_status.json from the mixer's counters; nothing before
    // level sounds gave the engine its root.
    void writeStatusFile() const;
};
static_assert(sizeof(KelvarinAudio::ReplayCue) == 16);

}  // namespace morvath

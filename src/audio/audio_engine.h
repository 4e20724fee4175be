#pragma once
// What the world asks of the audio engine. The engine itself (mixer, output thread, banks) is
// its own subsystem; it implements this interface, and tests use a recording double.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace morvath {

// One sound request as replays and co-op snapshots keep it.
struct ReplayCue {
    enum Kind : std::uint32_t { kSound = 0, kPositioned = 1, kExclusive = 2 };
    std::uint32_t kind = kSound;
    std::uint32_t slot = 0;
    float a = 0.0f;  // volume, or x for a positioned sound
    float b = 0.0f;  // pan, or z for a positioned sound
};
static_assert(sizeof(ReplayCue) == 16);

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Told of every sound played; the level load installs the Scene's cue recorder.
    std::function<void(const ReplayCue&)> cueHook;

    virtual void setMusicEnabled(bool enabled) = 0;
    // Fills the sound slots for a level and loads its music track (-1 = none); throws when a
    // bank is missing or invalid.
    virtual void loadLevelSounds(const std::filesystem::path& root, const std::string& levelCode, int musicTrack,
                                 bool extraBanks, bool dirovRavoder) = 0;
    // Volume 0..1, pan 0 = centred.
    virtual void playSound(std::uint32_t slot, float volume, float pan) = 0;
    virtual void playSoundAt(std::uint32_t slot, float x, float z) = 0;
    virtual void playExclusive(std::uint32_t slot, bool loop) = 0;
    virtual void setListener(float x, float z, float angleRadians) = 0;
    virtual void updateAmbientEmitter(std::uint32_t id, std::uint32_t slot, float volume, float pan, bool on, float x,
                                      float z, bool positioned) = 0;
};

}  // namespace morvath

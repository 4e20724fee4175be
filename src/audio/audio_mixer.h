#pragma once
// The state behind the audio engine: the sound slots, the playing voices, gains, listener and
// pause flags, and the output thread's device counters. render() mixes every voice into signed
// 16-bit stereo at 44100 frames per second; outputThread() keeps the audio device fed from it.
//
// One mutex guards everything from `mutex` down. render() takes it for a whole device buffer and
// every engine operation for its whole duration; the start helpers below expect it held. The
// flags and counters above it are atomics that either thread may touch.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer_voice.h"
#include "audio/sound.h"
#include "audio/sound_bank.h"
#include "audio/wake_event.h"
#include "platform/audio/audio_device.h"
#include "platform/diagnostics/session_log.h"

namespace morvath {

class MixerRenderSeam;

class AudioMixer {
public:
    static constexpr std::uint32_t kOutputRate = 44100;
    static constexpr std::uint32_t kSlotCount = 111;
    // The caps of the play rules keep the list near 20 voices (16 effects, then one each of
    // exclusive, menu, music and movie); room for more is kept so that no request ever makes the
    // list grow while the output thread may be mixing.
    static constexpr std::size_t kVoiceCapacity = 64;
    // Effects and tracker tones are refused once this many voices of any kind play.
    static constexpr std::size_t kMaxVoices = 16;
    // Every voice a play rule starts plays at this share of full scale, so that a handful of loud
    // effects together stay below the limiter's knee.
    static constexpr float kStartVolume = 0.24f;
    static constexpr std::uint32_t kTrackerClickSlot = 21;
    static constexpr std::uint32_t kTrackerPingSlot = 22;

    explicit AudioMixer(std::unique_ptr<plat::AudioDevice> device);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Writes frameCount stereo frames (left, right) and advances every voice; takes the mutex.
    // With a frame count of 0 it only removes finished voices.
    void render(std::int16_t* output, std::uint32_t frameCount);

    // The body of the output thread: delivers its start-up result through `started` exactly once
    // and returns when stopped or when the device fails.
    static void outputThread(AudioMixer& mixer, std::promise<bool> started);

    // Play rules that need the mutex held; each starts at most one voice and answers whether the
    // request succeeded (a looped exclusive sound that already plays counts as started).
    bool startExclusive(std::uint32_t slot, bool loop);
    bool startTrackerTone(std::uint32_t slot, float volume);
    bool startMenuSound(std::int32_t index);

    // The sound in a slot; empty for an empty or out-of-range slot (mutex held).
    std::shared_ptr<const Sound> slotSound(std::uint32_t slot) const;
    // Reads, checks and decodes one bank under GameData/PS1/CD once per run: a later call with
    // the same path text returns the cached entries. A missing file caches an empty list. Throws
    // what parseSoundBank throws and what readAssetFile throws. Mutex held.
    const SoundBank& loadBank(const std::filesystem::path& root, const std::string& bankPath);
    // Stops the music and loads track `track` from GameData/PS1/Music/trackNN.wav; no music for
    // a track below 2 or a missing file. Starts it when music is enabled. Throws what
    // parseMusicWav and readAssetFile throw, with musicTrack already set. Mutex held.
    void loadMusic(const std::filesystem::path& root, const std::string& levelName, std::int32_t track);
    // Removes the music voice (looping, not exclusive, no emitter). Mutex held.
    void stopMusicVoice();
    // Removes the voices that match, keeping the order of the others (mutex held).
    template <typename Predicate>
    void removeVoices(Predicate matches) {
        std::erase_if(voices, matches);
    }

    WakeEvent wakeEvent;
    std::thread thread;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> running{false};
    std::atomic<std::uint32_t> submittedBuffers{0};
    std::atomic<std::uint32_t> emptyBufferObservations{0};
    std::atomic<std::int32_t> lastHresult{0};
    std::uint32_t endpointBufferFrames = 0;  // written by the output thread before it streams
    std::filesystem::path statusPath;        // empty until the first level sounds load

    std::mutex mutex;
    std::int32_t musicTrack = 0;
    bool gameplayPaused = false;  // only menu sounds and the movie voice advance while set
    bool musicEnabled = true;
    float sfxGain = 1.0f;
    float musicGain = 1.0f;
    bool moviePaused = false;
    bool headphoneMode = false;
    float listenerX = 0.0f;
    float listenerY = 0.0f;  // world z
    float listenerAngle = 0.0f;  // radians
    std::vector<MixerVoice> voices;  // in start order
    std::vector<std::shared_ptr<const Sound>> slots;
    std::map<std::string, SoundBank> bankCache;  // by the bank's path text, for the whole run
    std::shared_ptr<const Sound> music;
    std::shared_ptr<const Sound> trackerClick;
    std::shared_ptr<const Sound> trackerPing;
    std::uint32_t auditCounter = 0;
    std::uint32_t trackerQuietFrames = 0;  // output frames left before a tracker tone may start
    std::int32_t weaponSoundCount = 0;
    std::int32_t permanentSoundCount = 0;
    std::int32_t levelSoundCount = 0;

    // render's working record of where a voice sits for one block: nothing it depends on changes
    // while render holds the lock.
    struct Placement {
        float gain = 0.0f;
        bool headphone = false;
        float balanceLeft = 1.0f;
        float balanceRight = 1.0f;
        std::uint32_t tapLeft = 0;  // samples back in the delay line
        std::uint32_t tapRight = 0;
        float filterLeft = 1.0f;  // one-pole coefficients
        float filterRight = 1.0f;
        float earLeft = 0.0f;  // equal-power ear gains before the 1/sqrt(2)
        float earRight = 0.0f;
        double step = 1.0;  // source frames per output frame
    };

    // The sound card the output thread opens, streams to and closes.
    std::unique_ptr<plat::AudioDevice> device;
    // Where the output thread reports device failures; null: the run's session log.
    plat::SessionLog* errorLog = nullptr;
    // Tests only (audio/mixer_render_seam.h): a fault planted in render. Null in the game.
    MixerRenderSeam* renderSeam = nullptr;

private:
    // Output frames mixed at a time: the mix of one run of frames is summed in `mix_`.
    static constexpr std::uint32_t kChunkFrames = 512;

    Placement placementOf(const MixerVoice& voice, float cosAngle, float sinAngle) const;
    bool holds(const MixerVoice& voice) const;
    template <bool kSeamed>
    void mixChunk(std::int16_t* output, std::uint32_t frameCount, float cosAngle, float sinAngle);

    // Left and right sums of the chunk being mixed, frame by frame.
    std::array<float, 2 * kChunkFrames> mix_{};
};

}  // namespace morvath

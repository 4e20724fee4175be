#include "audio/kelvarin_audio.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <span>

#include "audio/audio_device_status.h"
#include "platform/audio/sdl_audio_device.h"
#include "platform/diagnostics/crash_handlers.h"

namespace morvath {
namespace {

// Quieter effect requests are not worth a voice.
constexpr float kQuietestEffect = 0.02f;
// A new instance of a sound that started less than 25 ms ago is a double trigger, not a new sound.
constexpr double kRetriggerSeconds = 0.025;
// Positioned sounds further away than this are not heard at all.
constexpr float kAudibleDistance = 8192.0f;
// A positioned retrigger counts only as the same event when this close to the earlier one.
constexpr float kRetriggerDistance = 64.0f;
// At most two instances of one effect play at once.
constexpr std::size_t kMaxInstances = 2;
// Ambient loops: at most 8, and a new one starts only while fewer than 12 voices play.
constexpr std::size_t kMaxAmbientVoices = 8;
constexpr std::size_t kAmbientStartLimit = 12;
// A positioned ambient loop plays at this volume; distance does the rest.
constexpr float kPositionedAmbientVolume = 0.3f;

// Effects never layered on themselves, and effects whose new start cuts the playing one off.
constexpr std::uint32_t kUnlayeredSlots[] = {38, 44};
constexpr std::uint32_t kReplacingSlots[] = {12, 13, 42, 43, 94, 95};

bool listed(std::span<const std::uint32_t> slots, std::uint32_t slot) {
    return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

bool startedLately(const MixerVoice& voice) {
    return voice.position < voice.sound->sampleRate * kRetriggerSeconds;
}

}  // namespace

KelvarinAudio::KelvarinAudio() : KelvarinAudio(plat::makeSdlAudioDevice()) {}

KelvarinAudio::KelvarinAudio(std::unique_ptr<plat::AudioDevice> device)
    : mixer(std::make_unique<AudioMixer>(std::move(device))) {}

KelvarinAudio::~KelvarinAudio() {
    mixer->stopRequested.exchange(true);
    mixer->wakeEvent.signal();
    if (mixer->thread.joinable()) mixer->thread.join();
    if (mixer->submittedBuffers.load() != 0) writeStatusFile();
}

void KelvarinAudio::writeStatusFile() const {
    if (mixer->statusPath.empty()) return;
    // The thread no longer touches the buffer size once its start is answered.
    writeAudioDeviceStatus(mixer->statusPath, AudioDeviceStatus{
                                                  .backend = mixer->device ? mixer->device->backendName() : "",
                                                  .endpointBufferFrames = mixer->endpointBufferFrames,
                                                  .submittedBuffers = mixer->submittedBuffers.load(),
                                                  .emptyBufferObservations = mixer->emptyBufferObservations.load(),
                                                  .lastHresult = mixer->lastHresult.load(),
                                              });
}

bool KelvarinAudio::start() {
    if (mixer->running.load()) return true;
    if (mixer->thread.joinable() || !mixer->device) return false;
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    mixer->thread = plat::startProgramThread(&AudioMixer::outputThread, std::ref(*mixer), std::move(started));
    const bool running = result.get();
    writeStatusFile();
    return running;
}

bool KelvarinAudio::isRunning() const { return mixer->running.load(); }

void KelvarinAudio::playSound(std::uint32_t slot, float volume, float pan) {
    reportCue({ReplayCue::kSound, slot, volume, pan});
    AudioMixer& m = *mixer;
    std::lock_guard lock(m.mutex);
    const auto sound = m.slotSound(slot);
    if (!m.running.load() || m.gameplayPaused || !sound) return;
    // A NaN (from a damaged replay, say) would silence the whole mix for the voice's life.
    if (std::isnan(volume) || std::isnan(pan)) return;
    if (volume < kQuietestEffect || m.voices.size() >= AudioMixer::kMaxVoices) return;
    if (slot == AudioMixer::kTrackerClickSlot || slot == AudioMixer::kTrackerPingSlot) {
        m.startTrackerTone(slot, std::min(volume, 1.0f));
        return;
    }
    std::size_t instances = 0;
    for (const MixerVoice& voice : m.voices) {
        if (voice.looping || voice.sound != sound) continue;
        // The guard comes before replacing: a replacing effect started just now is not restarted.
        if (startedLately(voice)) return;
        ++instances;
    }
    if (listed(kUnlayeredSlots, slot) && instances != 0) return;
    if (listed(kReplacingSlots, slot)) {
        m.removeVoices([&](const MixerVoice& v) { return !v.looping && v.sound == sound; });
    } else if (instances >= kMaxInstances) {
        return;
    }
    m.voices.push_back(MixerVoice{
        .sound = sound, .volume = std::min(volume, 1.0f) * AudioMixer::kStartVolume, .pan = std::clamp(pan, -1.0f, 1.0f)});
}

void KelvarinAudio::playSoundAt(std::uint32_t slot, float x, float y) {
    reportCue({ReplayCue::kPositioned, slot, x, y});
    AudioMixer& m = *mixer;
    std::lock_guard lock(m.mutex);
    const auto sound = m.slotSound(slot);
    if (!m.running.load() || m.gameplayPaused || !sound || m.voices.size() >= AudioMixer::kMaxVoices) return;
    if (std::isnan(x) || std::isnan(y)) return;
    if (std::hypot(x - m.listenerX, y - m.listenerY) > kAudibleDistance) return;
    std::size_t instances = 0;
    for (const MixerVoice& voice : m.voices) {
        if (voice.looping || voice.sound != sound) continue;
        if (startedLately(voice) && voice.positioned && std::hypot(voice.x - x, voice.y - y) < kRetriggerDistance)
            return;
        ++instances;
    }
    if (instances >= kMaxInstances) return;
    m.voices.push_back(
        MixerVoice{.sound = sound, .volume = AudioMixer::kStartVolume, .positioned = true, .x = x, .y = y});
}

void KelvarinAudio::playExclusive(std::uint32_t slot, bool loop) {
    reportCue({ReplayCue::kExclusive, slot, loop ? 1.0f : 0.0f, 0.0f});
    std::lock_guard lock(mixer->mutex);
    if (mixer->running.load()) mixer->startExclusive(slot, loop);
}

void KelvarinAudio::playMenuSound(std::int32_t index) {
    std::lock_guard lock(mixer->mutex);
    if (mixer->running.load()) mixer->startMenuSound(index);
}

void KelvarinAudio::updateAmbientEmitter(std::uint32_t id, std::uint32_t slot, float volume, float pan, bool on,
                                         float x, float y, bool positioned) {
    AudioMixer& m = *mixer;
    std::lock_guard lock(m.mutex);
    auto owned = [id](const MixerVoice& v) { return v.emitterId == id; };
    const auto existing = std::find_if(m.voices.begin(), m.voices.end(), owned);
    if (!on) {
        if (existing != m.voices.end()) m.voices.erase(existing);
        return;
    }
    const auto sound = m.slotSound(slot);
    if (!m.running.load() || !sound) return;
    if (std::isnan(volume) || std::isnan(pan) || std::isnan(x) || std::isnan(y)) return;
    if (existing == m.voices.end()) {
        const MixerVoice started{.sound = sound, .volume = volume, .looping = true, .pan = pan, .emitterId = id};
        const std::size_t ambient = static_cast<std::size_t>(
            std::count_if(m.voices.begin(), m.voices.end(), [](const MixerVoice& v) { return v.emitterId != 0; }));
        if (ambient >= kMaxAmbientVoices) {
            // Full: the new loop takes the quietest one's place, when it is louder.
            MixerVoice* quietest = nullptr;
            for (MixerVoice& voice : m.voices)
                if (voice.emitterId != 0 && (!quietest || voice.volume < quietest->volume)) quietest = &voice;
            if (!(volume > quietest->volume)) return;
            *quietest = started;
        } else if (m.voices.size() < kAmbientStartLimit) {
            m.voices.push_back(started);
        }
    } else {
        existing->volume = volume;
        existing->pan = pan;
    }
    for (MixerVoice& voice : m.voices) {
        if (!owned(voice)) continue;
        voice.positioned = positioned;
        if (positioned) voice.volume = kPositionedAmbientVolume;
        voice.x = x;
        voice.y = y;
    }
}

void KelvarinAudio::setVolumes(std::uint32_t sfx, std::uint32_t music) {
    std::lock_guard lock(mixer->mutex);
    mixer->sfxGain = static_cast<float>(std::min(sfx, 100u)) / 100.0f;
    mixer->musicGain = static_cast<float>(std::min(music, 100u)) / 100.0f;
}

void KelvarinAudio::setGameplayPaused(bool paused) {
    std::lock_guard lock(mixer->mutex);
    mixer->gameplayPaused = paused;
}

void KelvarinAudio::setHeadphoneMode(bool on) {
    std::lock_guard lock(mixer->mutex);
    if (mixer->headphoneMode == on) return;
    mixer->headphoneMode = on;
    // The delay lines and filters hold the other model's history; start both ears clean.
    for (MixerVoice& voice : mixer->voices) {
        voice.delayLine.fill(0.0f);
        voice.delayIndex = 0;
        voice.filterLeft = 0.0f;
        voice.filterRight = 0.0f;
    }
}

void KelvarinAudio::setListener(float x, float y, float angle) {
    std::lock_guard lock(mixer->mutex);
    mixer->listenerX = x;
    mixer->listenerY = y;
    mixer->listenerAngle = angle;
}

// The slot list and the counters change only on the main thread (level sound loads), which is
// where these are read; no lock is needed.
std::uint64_t KelvarinAudio::soundSlotCount() const { return mixer->slots.size(); }

bool KelvarinAudio::hasSound(std::uint32_t slot) const {
    std::lock_guard lock(mixer->mutex);
    return mixer->slotSound(slot) != nullptr;
}

std::uint32_t KelvarinAudio::soundLength(std::uint32_t slot) const {
    std::lock_guard lock(mixer->mutex);
    const auto sound = mixer->slotSound(slot);
    return sound ? static_cast<std::uint32_t>(sound->samples.size()) : 0;
}

std::int32_t KelvarinAudio::weaponSoundCount() const { return mixer->weaponSoundCount; }
std::int32_t KelvarinAudio::permanentSoundCount() const { return mixer->permanentSoundCount; }
std::int32_t KelvarinAudio::levelSoundCount() const { return mixer->levelSoundCount; }
std::uint32_t KelvarinAudio::auditCounter() const { return mixer->auditCounter; }

}  // namespace morvath

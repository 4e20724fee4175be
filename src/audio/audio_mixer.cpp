#include "audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "audio/mixer_render_seam.h"

namespace morvath {
namespace {

// Distance at which a positioned voice plays at half its volume.
constexpr float kHalfGainDistance = 1400.0f;
// The far ear hears a source at the side up to 26 samples (0.59 ms) late.
constexpr float kMaxInterauralDelay = 26.0f;
constexpr float kEqualPowerScale = 0.70710677f;
// The output limiter: tanh of the mix over full scale, scaled so that nothing passes 30000.
constexpr float kLimiterInput = 32768.0f;
constexpr float kLimiterPeak = 30000.0f;
// After a contact ping has sounded in full, no tracker tone for two seconds plus one device buffer.
constexpr std::uint32_t kTrackerQuietFrames = 2 * AudioMixer::kOutputRate;

std::int16_t limited(float sum) {
    const float value = std::trunc(std::tanh(sum / kLimiterInput) * kLimiterPeak);
    // A non-finite value in the mix (a NaN handed in as a position) must not reach the cast.
    return std::isnan(value) ? 0 : static_cast<std::int16_t>(value);
}

}  // namespace

AudioMixer::AudioMixer(std::unique_ptr<plat::AudioDevice> device) : device(std::move(device)) {
    voices.reserve(kVoiceCapacity);
}

std::shared_ptr<const Sound> AudioMixer::slotSound(std::uint32_t slot) const {
    return slot < slots.size() ? slots[slot] : nullptr;
}

AudioMixer::Placement AudioMixer::placementOf(const MixerVoice& voice, float cosAngle, float sinAngle) const {
    Placement p;
    float lateral = voice.pan;
    float front = 1.0f;
    p.gain = voice.volume;
    if (voice.positioned) {
        const float dx = voice.x - listenerX;
        const float dz = voice.y - listenerY;
        const float distance = std::hypot(dx, dz);
        const float m = std::max(distance, 1.0f);
        lateral = std::clamp(-(cosAngle * dx + sinAngle * dz) / m, -1.0f, 1.0f);
        front = (cosAngle * dz - sinAngle * dx) / m;
        p.gain = voice.volume / (distance / kHalfGainDistance + 1.0f);
    }
    const float behind = std::max(-front, 0.0f);
    p.headphone = headphoneMode && voice.positioned && voice.sound && voice.sound->channels == 1;
    if (p.headphone) {
        // Each ear: the further the source lies on the other side (and behind), the later and
        // duller it hears it; the gains follow an equal-power law.
        const float hLeft = std::max(lateral, 0.0f);
        const float hRight = std::max(-lateral, 0.0f);
        p.tapLeft = static_cast<std::uint32_t>(std::trunc(hLeft * kMaxInterauralDelay));
        p.tapRight = static_cast<std::uint32_t>(std::trunc(hRight * kMaxInterauralDelay));
        p.filterLeft = 1.0f - 0.65f * hLeft - 0.15f * behind;
        p.filterRight = 1.0f - 0.65f * hRight - 0.15f * behind;
        p.earLeft = std::sqrt(std::max(1.0f - lateral, 0.0f));
        p.earRight = std::sqrt(std::max(1.0f + lateral, 0.0f));
    } else {
        // Balance: the centre plays both sides at full level.
        p.balanceLeft = lateral > 0.0f ? 1.0f - lateral : 1.0f;
        p.balanceRight = lateral < 0.0f ? 1.0f + lateral : 1.0f;
    }
    p.step = voice.sound ? voice.sound->sampleRate / static_cast<double>(kOutputRate) : 0.0;
    return p;
}

void AudioMixer::render(std::int16_t* output, std::uint32_t frameCount) {
    std::lock_guard lock(mutex);
    const float cosAngle = std::cos(listenerAngle);
    const float sinAngle = std::sin(listenerAngle);
    if (renderSeam) [[unlikely]]
        renderSeam->beginRender(*this);
    for (std::uint32_t done = 0; done < frameCount;) {
        const std::uint32_t frames = std::min(kChunkFrames, frameCount - done);
        // The game's mix never pays for the seam, not even in how the mix loop is compiled.
        if (renderSeam) [[unlikely]]
            mixChunk<true>(output + 2 * done, frames, cosAngle, sinAngle);
        else
            mixChunk<false>(output + 2 * done, frames, cosAngle, sinAngle);
        done += frames;
    }
    if (renderSeam) [[unlikely]]
        renderSeam->endRender(*this);
    removeVoices([](const MixerVoice& voice) { return voice.finished(); });
}

bool AudioMixer::holds(const MixerVoice& voice) const {
    if (voice.movie && moviePaused) return true;
    return gameplayPaused && !voice.movie && !voice.playsWhilePaused;
}

namespace {

enum class Ears { Headphones, BalanceMono, BalanceStereo };

// Mixes one voice into the chunk's sums, frame after frame, and advances it. Returns the frame at
// which a tracker tone reached its end, or frameCount when none did.
template <Ears ears>
std::uint32_t mixVoice(MixerVoice& voice, const AudioMixer::Placement& p, float category, float* mix,
                       std::uint32_t frameCount) {
    constexpr std::uint32_t kDelayMask = MixerVoice::kDelayLength - 1;
    const Sound& sound = *voice.sound;
    const float* samples = sound.samples.data();
    const std::size_t channels = sound.channels;
    const std::size_t frames = sound.frameCount();
    const auto length = static_cast<double>(frames);
    // The voice's state in locals: the sums are floats too, and the compiler could not otherwise
    // tell that writing them leaves the voice alone.
    double position = voice.position;
    std::uint32_t delayIndex = voice.delayIndex;
    float filterLeft = voice.filterLeft;
    float filterRight = voice.filterRight;
    float* delayLine = voice.delayLine.data();
    const bool tagged = voice.trackerTag != 0;
    std::uint32_t tagEnd = frameCount;
    for (std::uint32_t frame = 0; frame < frameCount; ++frame) {
        if (position >= length) {
            if (!voice.looping) break;  // silent for the rest of the block
            position = std::fmod(position, length);
        }
        const auto i0 = static_cast<std::size_t>(position);
        const std::size_t i1 = std::min(i0 + 1, frames - 1);
        const auto t = static_cast<float>(position - static_cast<double>(i0));
        const float* a = samples + i0 * channels;
        const float* b = samples + i1 * channels;
        const float mono = a[0] * (1.0f - t) + b[0] * t;
        delayLine[delayIndex] = mono;
        float left;
        float right;
        if constexpr (ears == Ears::Headphones) {
            const float heardLeft = delayLine[(delayIndex - p.tapLeft) & kDelayMask];
            filterLeft = filterLeft + (heardLeft - filterLeft) * p.filterLeft;
            left = filterLeft * p.earLeft * kEqualPowerScale;
            const float heardRight = delayLine[(delayIndex - p.tapRight) & kDelayMask];
            filterRight = filterRight + (heardRight - filterRight) * p.filterRight;
            right = filterRight * p.earRight * kEqualPowerScale;
        } else if constexpr (ears == Ears::BalanceStereo) {
            left = mono * p.balanceLeft;
            right = (a[1] * (1.0f - t) + b[1] * t) * p.balanceRight;
        } else {
            left = mono * p.balanceLeft;
            right = mono * p.balanceRight;
        }
        mix[2 * frame] += left * p.gain * category;
        mix[2 * frame + 1] += right * p.gain * category;
        delayIndex = (delayIndex + 1) & kDelayMask;
        position += p.step;
        if (tagged && tagEnd == frameCount && position >= length) tagEnd = frame;
    }
    voice.position = position;
    voice.delayIndex = delayIndex;
    voice.filterLeft = filterLeft;
    voice.filterRight = filterRight;
    return tagEnd;
}

}  // namespace

template <bool kSeamed>
void AudioMixer::mixChunk(std::int16_t* output, std::uint32_t frameCount, float cosAngle, float sinAngle) {
    // Each frame's sums add the voices in list order, as a frame-by-frame walk would; going voice
    // by voice keeps each voice's placement and state in registers for the whole run.
    std::fill_n(mix_.begin(), 2 * frameCount, 0.0f);
    std::uint32_t pingEnd = frameCount;
    for (MixerVoice& voice : voices) {
        if (voice.frameCount() == 0) continue;
        bool held = holds(voice);
        if constexpr (kSeamed) held = renderSeam->holds(*this, voice, held);
        if (held) continue;
        Placement p = placementOf(voice, cosAngle, sinAngle);
        float category = voice.isMusic() ? musicGain : sfxGain;
        if constexpr (kSeamed) renderSeam->place(*this, voice, p, category);
        std::uint32_t tagEnd;
        if (p.headphone)
            tagEnd = mixVoice<Ears::Headphones>(voice, p, category, mix_.data(), frameCount);
        else if (voice.sound->channels >= 2)
            tagEnd = mixVoice<Ears::BalanceStereo>(voice, p, category, mix_.data(), frameCount);
        else
            tagEnd = mixVoice<Ears::BalanceMono>(voice, p, category, mix_.data(), frameCount);
        if (tagEnd < frameCount) {
            if (voice.trackerTag == kTrackerPingSlot) pingEnd = tagEnd;
            voice.trackerTag = 0;
        }
    }
    // The tracker's quiet gap counts output frames while gameplay runs; a ping that ends restarts
    // it at two seconds plus one device buffer (one frame more when there is no buffer yet).
    for (std::uint32_t frame = 0; frame < frameCount; ++frame) {
        if (!gameplayPaused && trackerQuietFrames > 0) --trackerQuietFrames;
        if (frame == pingEnd)
            trackerQuietFrames = kTrackerQuietFrames + endpointBufferFrames + (endpointBufferFrames == 0 ? 1 : 0);
        output[2 * frame] = limited(mix_[2 * frame]);
        output[2 * frame + 1] = limited(mix_[2 * frame + 1]);
    }
}

bool AudioMixer::startExclusive(std::uint32_t slot, bool loop) {
    const auto sound = slotSound(slot);
    if (gameplayPaused || !sound) return false;
    const bool alreadyLooping = std::any_of(voices.begin(), voices.end(), [&](const MixerVoice& v) {
        return v.exclusive && v.looping && v.sound == sound;
    });
    if (loop && alreadyLooping) return true;
    removeVoices([](const MixerVoice& v) { return v.exclusive; });
    voices.push_back(MixerVoice{.sound = sound, .volume = kStartVolume, .looping = loop, .exclusive = true});
    return true;
}

bool AudioMixer::startTrackerTone(std::uint32_t slot, float volume) {
    const auto& sound = slot == kTrackerPingSlot ? trackerPing : trackerClick;
    if (gameplayPaused || !sound || voices.size() >= kMaxVoices || trackerQuietFrames != 0) return false;
    if (slot == kTrackerPingSlot) {
        // A ping never overlaps itself, and cuts off the sweep clicks.
        if (std::any_of(voices.begin(), voices.end(), [](const MixerVoice& v) { return v.trackerTag == kTrackerPingSlot; }))
            return false;
        removeVoices([](const MixerVoice& v) { return v.trackerTag == kTrackerClickSlot; });
    } else if (std::any_of(voices.begin(), voices.end(), [](const MixerVoice& v) { return v.trackerTag != 0; })) {
        return false;
    }
    voices.push_back(MixerVoice{.sound = sound, .volume = volume * kStartVolume, .trackerTag = slot});
    return true;
}

bool AudioMixer::startMenuSound(std::int32_t index) {
    if (index != 0 && index != 1) return false;
    if (slots.size() < 2) return false;
    const auto sound = slots[static_cast<std::size_t>(index)];
    if (!sound) return false;
    // A new menu sound cuts the previous one off.
    removeVoices([](const MixerVoice& v) { return v.playsWhilePaused; });
    voices.push_back(MixerVoice{.sound = sound, .volume = kStartVolume, .playsWhilePaused = true});
    return true;
}

}  // namespace morvath

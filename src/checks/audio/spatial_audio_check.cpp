// The spatial audio check: one impulse placed around the listener in headphone mode.

#include <mutex>
#include <stdexcept>

#include "checks/audio/mixer_checks.h"
#include "checks/audio/offline_mix.h"

namespace morvath::checks {
namespace {

constexpr std::uint32_t kToneFrames = 512;
constexpr std::uint32_t kToneSamples = 2048;
constexpr float kImpulse = 16000.0f;
// Half a turn, as the nearest float.
constexpr float kHalfTurn = 3.14159274f;
// Written by hand, not counted: it is returned only when no require has thrown, and a rule added
// below does not raise it by itself.
constexpr std::uint32_t kSignalChecks = 8;

void require(bool holds, const char* sentence) {
    if (!holds) throw std::runtime_error(sentence);
}

// Its rate equals the mixer's output rate, so the one non-zero sample needs no rate conversion. At
// 2048 samples the sound is four times as long as the 512 frames of a tone.
std::shared_ptr<const Sound> impulseSound() {
    auto sound = std::make_shared<Sound>();
    sound->samples.assign(kToneSamples, 0.0f);
    sound->samples[0] = kImpulse;
    sound->sampleRate = AudioMixer::kOutputRate;
    sound->channels = 1;
    return sound;
}

struct Energies {
    double left = 0.0;
    double right = 0.0;
    double total() const { return left + right; }
};

// Sums squares, so a sample of -300 adds 90,000 just as +300 does. The sums are doubles because
// 512 samples near full scale reach about 5.5e11, past a 32-bit integer. The length must be even,
// since i + 1 is read unchecked.
Energies energiesOf(const std::vector<std::int16_t>& tone) {
    Energies e;
    for (std::size_t i = 0; i < tone.size(); i += 2) {
        e.left += static_cast<double>(tone[i]) * tone[i];
        e.right += static_cast<double>(tone[i + 1]) * tone[i + 1];
    }
    return e;
}

// Exact equality, with no tolerance. The length comes from the first tone alone, so the second
// must be at least as long.
bool mirrored(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    for (std::size_t i = 0; i < a.size(); i += 2)
        if (a[i] != b[i + 1] || a[i + 1] != b[i]) return false;
    return true;
}

bool centred(const std::vector<std::int16_t>& tone) {
    for (std::size_t i = 0; i < tone.size(); i += 2)
        if (tone[i] != tone[i + 1]) return false;
    return true;
}

}  // namespace

void renderSpatialTestTone(std::vector<std::int16_t>& result, AudioMixer& mixer, const std::shared_ptr<const Sound>& sound,
                           float x, float y, float listenerAngle, bool positioned, std::uint32_t chunkFrames) {
    // A chunk of no frames would never finish the tone.
    if (chunkFrames == 0) throw std::invalid_argument("The spatial test tone needs chunks of at least one frame");
    result.assign(2 * kToneFrames, 0);
    {
        // Covers the setup only: render locks the same mutex, so this scope has to close before
        // the loop below.
        std::lock_guard lock(mixer.mutex);
        mixer.voices.clear();
        mixer.gameplayPaused = false;
        mixer.headphoneMode = true;
        mixer.sfxGain = 1.0f;
        mixer.listenerX = 0.0f;
        mixer.listenerY = 0.0f;
        mixer.listenerAngle = listenerAngle;
        MixerVoice voice = effectVoice(sound);
        voice.positioned = positioned;
        voice.x = x;
        voice.y = y;
        mixer.voices.push_back(voice);
    }
    // Progress is counted in frames, the buffer offset in samples, two per frame. Chunks of 7 give
    // 73 full calls (511 frames) and a last one cut to a single frame.
    for (std::uint32_t done = 0; done < kToneFrames;) {
        const std::uint32_t frames = std::min(chunkFrames, kToneFrames - done);
        mixer.render(result.data() + 2 * static_cast<std::size_t>(done), frames);
        done += frames;
    }
}

std::uint32_t spatialAudioSelfTest(KelvarinAudio& audio) {
    requireOfflineMixer(audio);
    AudioMixer& m = *audio.mixer;
    const auto sound = impulseSound();
    auto tone = [&](float x, float y, float angle = 0.0f, bool positioned = true, std::uint32_t chunk = kToneFrames) {
        std::vector<std::int16_t> result;
        renderSpatialTestTone(result, m, sound, x, y, angle, positioned, chunk);
        return result;
    };

    const auto a = tone(-1000.0f, 0.0f);
    const auto b = tone(1000.0f, 0.0f);
    const Energies ea = energiesOf(a);
    const Energies eb = energiesOf(b);
    // At listener angle 0, negative x lies to the listener's right and positive x to the left.
    require(ea.right > ea.left && eb.left > eb.right, "Headphone left/right direction failed");
    require(mirrored(a, b), "Headphone directional symmetry failed");

    // The first tone's place again, with the listener turned half round, so the louder ear must
    // change from right to left.
    const Energies ec = energiesOf(tone(-1000.0f, 0.0f, kHalfTurn));
    require(ec.left > ec.right, "Headphone listener rotation failed");

    const Energies near = energiesOf(tone(0.0f, 100.0f));
    const Energies far = energiesOf(tone(0.0f, 4000.0f));
    require(near.total() > far.total(), "Spatial distance attenuation failed");

    // Both places have x = 0 and the same distance, so only the front/rear treatment can tell them
    // apart; one differing sample is enough.
    require(tone(0.0f, 1000.0f) != tone(0.0f, -1000.0f), "Headphone front/rear tone failed");
    require(centred(tone(0.0f, 0.0f, 0.0f, false)), "Local audio became spatial");
    require(tone(-1000.0f, 0.0f, 0.0f, true, 7) == a, "Spatial audio changed across buffer boundaries");

    // The impulse of the last placement has sounded already; a fresh voice in its place makes a
    // mixer that plays through the pause or the mute be heard doing so.
    std::unique_lock lock(m.mutex);
    MixerVoice voice = effectVoice(sound);
    voice.positioned = true;
    voice.x = -1000.0f;
    m.voices.clear();
    m.voices.push_back(voice);
    m.gameplayPaused = true;
    lock.unlock();
    require(silent(renderFrames(m, kToneFrames / 2)), "Spatial audio ignored pause");
    lock.lock();
    m.gameplayPaused = false;
    m.sfxGain = 0.0f;
    // The flags change under the mutex, which must be free again before renderFrames, because
    // render takes it.
    lock.unlock();
    require(silent(renderFrames(m, kToneFrames / 2)), "Spatial audio ignored mute");

    lock.lock();
    m.voices.clear();
    m.sfxGain = 1.0f;
    m.headphoneMode = false;
    return kSignalChecks;
}

}  // namespace morvath::checks

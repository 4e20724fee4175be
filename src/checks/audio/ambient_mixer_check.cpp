// The ambient mixer check: an emitter's looped voice against the music switch, the gains and the
// pause.

#include <mutex>
#include <stdexcept>

#include "checks/audio/mixer_checks.h"
#include "checks/audio/offline_mix.h"

namespace morvath::checks {
namespace {

constexpr std::uint32_t kAmbientSlot = 13;
// An emitter id of the kind the level objects use; any non-zero id marks an ambient loop.
constexpr std::uint32_t kEmitterId = 0x300000;

void require(bool holds, const char* sentence) {
    if (!holds) throw std::runtime_error(sentence);
}

}  // namespace

std::int32_t ambientMixerSelfTest(KelvarinAudio& audio) {
    requireOfflineMixer(audio);
    AudioMixer& m = *audio.mixer;
    std::unique_lock lock(m.mutex);
    const std::shared_ptr<const Sound> sound = m.slotSound(kAmbientSlot);
    require(sound != nullptr, "Missing ambient mixer fixture");

    const bool wasPaused = m.gameplayPaused;
    const bool musicWasEnabled = m.musicEnabled;
    const float oldSfxGain = m.sfxGain;
    const float oldMusicGain = m.musicGain;
    m.voices.clear();
    m.gameplayPaused = false;
    // With the music silent, the loop is heard only when it takes the SFX gain.
    m.sfxGain = 1.0f;
    m.musicGain = 0.0f;
    MixerVoice emitter = effectVoice(sound);
    emitter.looping = true;
    emitter.emitterId = kEmitterId;
    m.voices.push_back(emitter);
    lock.unlock();

    const std::int32_t heard = nonZeroSamples(renderBlocks(m, 16));
    require(heard != 0, "Ambient sound used music volume instead of SFX volume");

    audio.setMusicEnabled(false);
    lock.lock();
    require(m.voices.size() == 1 && m.voices[0].emitterId != 0, "Music toggle removed environmental audio");
    m.sfxGain = 0.0f;
    lock.unlock();
    require(silent(renderBlocks(m, 1)), "Ambient SFX mute failed");

    lock.lock();
    // A mixer that dropped the muted loop has not muted it.
    require(!m.voices.empty(), "Ambient SFX mute failed");
    m.sfxGain = 1.0f;
    m.gameplayPaused = true;
    const double position = m.voices[0].position;
    lock.unlock();
    renderBlocks(m, 1);
    lock.lock();
    require(!m.voices.empty() && m.voices[0].position == position, "Paused environmental audio continued playing");

    m.voices.clear();
    m.gameplayPaused = wasPaused;
    m.musicEnabled = musicWasEnabled;
    m.sfxGain = oldSfxGain;
    m.musicGain = oldMusicGain;
    return heard;
}

}  // namespace morvath::checks

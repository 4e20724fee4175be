/*
 * Renders the mixer on the calling thread into freshly allocated sample vectors, and reduces such
 * samples to a count or a yes/no. Neither render helper takes a lock, so a caller holding the
 * mixer's mutex must release it first.
 */
#include "checks/audio/offline_mix.h"

#include <algorithm>
#include <stdexcept>

namespace morvath::checks {

void requireOfflineMixer(const KelvarinAudio& audio) {
    if (audio.mixer->thread.joinable()) throw std::logic_error("The audio checks cannot run while the audio output runs");
}

std::vector<std::int16_t> renderFrames(AudioMixer& mixer, std::uint32_t frames) {
    std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
    mixer.render(out.data(), frames);
    return out;
}

std::vector<std::int16_t> renderBlocks(AudioMixer& mixer, std::uint32_t blocks) {
    std::vector<std::int16_t> out(2 * static_cast<std::size_t>(blocks) * kBlockFrames);
    // Two samples per frame: block 3 starts at sample 2 * 3 * 256 = 1536. Widening before the
    // multiplication keeps large offsets from wrapping at 32 bits.
    for (std::uint32_t i = 0; i < blocks; ++i) mixer.render(out.data() + 2 * static_cast<std::size_t>(i) * kBlockFrames, kBlockFrames);
    return out;
}

std::int32_t nonZeroSamples(std::span<const std::int16_t> samples) {
    return static_cast<std::int32_t>(std::count_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; }));
}

bool silent(std::span<const std::int16_t> samples) {
    return std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; });
}

MixerVoice effectVoice(std::shared_ptr<const Sound> sound) {
    return MixerVoice{.sound = std::move(sound), .volume = AudioMixer::kStartVolume};
}

}  // namespace morvath::checks

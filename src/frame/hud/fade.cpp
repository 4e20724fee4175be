#include "frame/hud/fade.h"

#include <algorithm>

namespace morvath {

namespace {

constexpr std::uint32_t kOpaque = 255;
constexpr std::uint32_t kExitFadeSteps = 25;    // each step keeps (25 - i) / 25 of the brightness
constexpr std::uint32_t kTransitionTicks = 25;  // the deck transition brightens over 25 ticks
constexpr std::uint32_t kSurvivalFadeTicks = 24;

}  // namespace

std::uint32_t fadeLevel(const Scene& scene) {
    if (scene.exitFadeActive) {
        const std::uint32_t k = scene.exitFadeCounter;
        std::uint32_t brightness = kOpaque;
        for (std::uint32_t i = 1; i < std::min(k, kExitFadeSteps); ++i) {
            brightness = brightness * (kExitFadeSteps - i) / kExitFadeSteps;
        }
        return brightness;
    }
    if (const std::uint32_t a = scene.fadeInCounter; a != 0) {
        // A counter past the transition's length is no fade (never a negative brightness).
        if (a > kTransitionTicks) return kOpaque;
        return (kTransitionTicks - a) * kOpaque / kTransitionTicks;
    }
    const std::uint32_t c = scene.survival.startFade;
    return c <= kSurvivalFadeTicks ? (kSurvivalFadeTicks - c) * kOpaque / kSurvivalFadeTicks : 0;
}

void drawFade(Canvas& target, const Scene& scene) {
    const std::uint32_t level = fadeLevel(scene);
    if (level >= kOpaque) return;
    target.blendColour(target.bounds(), Rgb{}, static_cast<std::uint8_t>(kOpaque - level));
}

}  // namespace morvath

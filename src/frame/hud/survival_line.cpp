/*
 * Turns the state of a Survival run into one line of text and paints it. The drawing function asks
 * for the text first and paints nothing when it comes back empty, so the rules for hiding the line
 * sit in one place.
 */
#include "frame/hud/survival_line.h"

#include "frame/hud/hud_scale.h"
#include "scene/survival_skulls.h"

namespace morvath {

namespace {

constexpr std::uint32_t kTicksPerSecond = 30;
constexpr Rgb kWhite{255, 255, 255};

}  // namespace

std::wstring survivalLineText(const SurvivalState& run) {
    if (!run.runActive || run.setupPending) return {};
    const bool exterminate = !run.pack.isNotExterminate();
    std::wstring text;
    if (run.runEnding) {
        text = exterminate ? L"ALL CLEAR" : L"THE HIVE IS SILENT";
    } else if (exterminate) {
        text = L"ENEMIES LEFT " + std::to_wstring(run.liveEnemies);
    } else if (run.betweenWaveCountdown > 0) {
        // Rounds up to whole seconds: 31 ticks left read as 2, and 30 down to 1 read as 1, so a
        // running countdown does not show 0.
        text = L"NEXT WAVE IN " + std::to_wstring((run.betweenWaveCountdown + kTicksPerSecond - 1) / kTicksPerSecond);
    } else {
        text = L"WAVE " + std::to_wstring(run.wave) + L"/" + std::to_wstring(run.pack.waves) + L"   ENEMIES " +
               std::to_wstring(run.spawnQueue.size() + run.liveEnemies);
    }
    const std::int64_t multiplier = skullMultiplier(run.skullMask);
    // The product is taken in 64 bits. A multiplier of 0 makes the score 0, and the note below
    // tells why.
    text += L"   LIVES " + std::to_wstring(run.lives) + L"   SCORE " +
            std::to_wstring(static_cast<std::int64_t>(run.baseScore) * multiplier);
    if (multiplier == 0) text += L" (UNSCORED)";
    return text;
}

void drawSurvivalLine(Canvas& target, const Scene& scene) {
    const std::wstring text = survivalLineText(scene.survival);
    if (text.empty()) return;
    const int h = target.height();
    const double scale = h / 600.0;
    scene.fontBundleFont.drawShadowedLine(target, text, 12, truncToInt(h * 0.13), scale, kWhite);
}

}  // namespace morvath

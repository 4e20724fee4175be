/*
 * Turns the Scene into short log texts and decides when they are written. Once an interval has
 * passed, beat compares the text on screen with the text of the previous beat, logs it as a
 * warning if it is new and reports a problem, then hands the detail and state lines to the log.
 * The text functions only read the Scene; the timing and the last text seen live in Heartbeat.
 */
#include "app/loop/heartbeat.h"

#include <array>
#include <cwctype>

#include "platform/system/utf8.h"

namespace morvath::app {
namespace {

constexpr std::array<std::wstring_view, 9> kProblemWords = {
    L"could not", L"couldn't", L"cannot", L"failed", L"unavailable", L"missing", L"invalid", L"error", L"not found",
};

std::string levelName(const Scene& scene) { return plat::toUtf8(scene.mission.name); }

}  // namespace

std::string heartbeatState(const Scene& scene) {
    const Menu& menu = scene.menu;
    if (menu.menuOpen && !menu.gameInProgress) return "Main menu";
    std::string state;
    // The order decides which mode is named: an extermination stage wins over a survival run, and
    // both win over the co-op campaign.
    if (scene.exterminationStage != 0) {
        state = "Extermination stage " + std::to_string(scene.exterminationStage) + " (" + levelName(scene) + ")";
    } else if (scene.survival.runActive) {
        state = "Survival (" + levelName(scene) + ")";
    } else if (scene.coopCampaign) {
        state = "Co-op campaign, level " + levelName(scene);
    } else {
        state = "Campaign, level " + levelName(scene);
    }
    if (menu.menuOpen) state += ", paused";
    return state;
}

std::string heartbeatDetail(const Scene& scene, double measuredFps, bool gpuRenderer) {
    const auto& p = scene.player;
    // Only the low 16 bits of each coordinate are printed, as a signed number: 65535 reads as -1.
    // The frame rate is rounded to the nearest whole number, so 59.6 reads as 60.
    return "position " + std::to_string(static_cast<std::int16_t>(p.x)) + "," +
           std::to_string(static_cast<std::int16_t>(p.y)) + "," + std::to_string(static_cast<std::int16_t>(p.z)) +
           " health " + std::to_string(static_cast<std::uint16_t>(p.health)) + " weapon " +
           std::to_string(scene.weapons.weapon) + " fps " + std::to_string(static_cast<long long>(measuredFps + 0.5)) +
           (gpuRenderer ? " (GPU renderer)" : " (software renderer)");
}

std::wstring onScreenText(const Scene& scene) {
    if (!scene.menu.statusText.empty()) return scene.menu.statusText;
    if (scene.banner.countdown != 0) return scene.banner.text;
    return {};
}

bool reportsProblem(std::wstring_view text) {
    std::wstring lower(text);
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
    for (const std::wstring_view word : kProblemWords) {
        if (lower.find(word) != std::wstring::npos) return true;
    }
    return false;
}

void Heartbeat::beat(const Scene& scene, plat::SessionLog& log, std::uint64_t nowMs, double measuredFps,
                     bool gpuRenderer) {
    if (!log.enabled() || nowMs - last_ < kIntervalMs) return;
    last_ = nowMs;
    const std::wstring shown = onScreenText(scene);
    if (shown != lastShown_) {
        // Remembered even when it is empty or harmless, so the same warning is logged again if a
        // beat in between saw something else.
        lastShown_ = shown;
        if (reportsProblem(shown)) log.logSessionLine(std::string(kWarningPrefix) + plat::toUtf8(shown));
    }
    log.logSessionState(heartbeatDetail(scene, measuredFps, gpuRenderer), heartbeatState(scene));
}

}  // namespace morvath::app

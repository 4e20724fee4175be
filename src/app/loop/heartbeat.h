#pragma once
// The main loop's once-a-second entry in the session log: what the player is doing (the state
// line the log writes when it changes and every 30 s), and any on-screen text that reports a
// problem, logged once each time it appears.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/diagnostics/session_log.h"
#include "scene/scene.h"

namespace morvath::app {

// "Main menu"; else "Extermination stage N (level)", "Survival (level)", "Co-op campaign, level
// L" or "Campaign, level L"; ", paused" while a menu is open over the game.
std::string heartbeatState(const Scene& scene);
// "position x,y,z health h weapon w fps f (GPU renderer)" or "... (software renderer)".
std::string heartbeatDetail(const Scene& scene, double measuredFps, bool gpuRenderer);
// What the player reads: the menu's status line, else the banner while it counts down, else "".
std::wstring onScreenText(const Scene& scene);
// The text reports a problem: it holds "could not", "cannot", "failed", "missing", "error", ...
// in any letter case.
bool reportsProblem(std::wstring_view text);

class Heartbeat {
public:
    static constexpr std::uint64_t kIntervalMs = 1000;
    static constexpr std::string_view kWarningPrefix = "WARNING (shown to player): ";

    // Does its work at most once a second of `nowMs`, and only while the log is open.
    void beat(const Scene& scene, plat::SessionLog& log, std::uint64_t nowMs, double measuredFps, bool gpuRenderer);

private:
    std::uint64_t last_ = 0;
    std::wstring lastShown_;
};

}  // namespace morvath::app

#pragma once
// How the game places its window on a chosen monitor: windowed inside the monitor's work area
// (also left of the primary, at negative coordinates, and for a request larger than the monitor),
// borderless over exactly the monitor without caption and not topmost, the saved monitor found by
// its identity after a reorder and the primary in place of a disconnected one, the choice kept in
// the settings, and Alt-Enter between windowed and borderless.

#include <vector>

#include "checks/harness/check_run.h"
#include "platform/video/monitor_info.h"
#include "platform/window/displays.h"

namespace morvath::checks {

// Settings of the global and the private menu, below decompilation/reports.
inline constexpr const char* kMonitorSettingsFixture = "monitor_settings_fixture";
// The saved identity of a monitor that is not connected.
inline constexpr const char* kDisconnectedMonitor = "disconnected-test-display";

// The two synthetic monitors, in this order: "primary", 1920 x 1080 at the origin with its work
// area 1040 high; "left", 2560 x 1440 left of it with its work area 1400 high; both at 96 DPI.
std::vector<plat::MonitorInfo> syntheticMonitors();
// The same two as the window system would list them.
std::vector<plat::DisplayInfo> syntheticDisplays();

// The facts on the synthetic monitors, through the game's window procedure over the fake window
// and display list. Leaves the Scene menu's settings and monitor list as it found them.
void checkSyntheticMonitors(Scene& scene, const WindowProcedureMaker& makeProcedure);

// --monitor-display-self-test: monitor-options-preview.bmp and monitor_display_checks.json.
int monitorDisplaySelfTest(CheckRun& run);

}  // namespace morvath::checks

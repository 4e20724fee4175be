#pragma once
// The monitor list the menus show and the display modes choose from.

#include <vector>

#include "platform/window/displays.h"
#include "platform/video/monitor_info.h"

namespace morvath::app {

// Every display with a non-empty rectangle, primary ones first, then by id (byte order, a prefix
// first). When there is none: one "Primary display" record of the screen's size.
std::vector<plat::MonitorInfo> enumerateMonitors(plat::Displays& displays);

}  // namespace morvath::app

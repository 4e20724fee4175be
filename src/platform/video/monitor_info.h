#pragma once
// One display monitor as the display list reports it and the menu keeps it: the graphics screen
// names it, the settings remember its id, and the window code places the window on it.

#include <cstdint>
#include <string>

#include "platform/window/screen_rect.h"

namespace morvath::plat {

using MonitorRect = ScreenRect;

struct MonitorInfo {
    std::string id;          // stable identity, compared byte for byte with the monitorDevice setting
    std::wstring label;      // the name the menus show
    MonitorRect monitor;     // the whole monitor in desktop coordinates
    MonitorRect work;        // the part not taken by task bars
    bool primary = false;
    std::uint32_t dpi = 96;  // 96 when the monitor reports none
    // The window system's number of the display, whose mode an exclusive fullscreen switches;
    // -1 for a monitor known only from the screen size, which cannot be switched.
    std::int32_t displayIndex = -1;
};

}  // namespace morvath::plat

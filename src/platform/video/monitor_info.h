#pragma once
// One display monitor as the display list reports it and the menu keeps it: the graphics screen
// names it, the settings remember its id, and the window code places the window on it.

#include <cstdint>
#include <string>

namespace morvath::plat {

struct MonitorRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct MonitorInfo {
    std::string id;          // stable identity, compared byte for byte with the monitorDevice setting
    std::wstring label;      // the name the menus show
    MonitorRect monitor;     // the whole monitor in desktop coordinates
    MonitorRect work;        // the part not taken by task bars
    bool primary = false;
    std::uint32_t dpi = 96;  // 96 when the monitor reports none
};

}  // namespace morvath::plat

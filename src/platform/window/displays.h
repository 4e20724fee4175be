#pragma once
// The desktop's monitors as the window system lists them: each display's name, its place on the
// desktop, the part of it left for windows, and its scale. Display 0 is the primary one.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/screen_rect.h"

namespace morvath::plat {

struct DisplayInfo {
    std::int32_t index = 0;   // the window system's display number, used to switch its mode
    std::string name;         // the display's own description
    std::string deviceId;     // stable text that tells this display from the others
    ScreenRect bounds;        // the whole display
    ScreenRect workArea;      // without task bars and panels
    bool primary = false;
    std::uint32_t dpi = 0;    // horizontal dots per inch; 0 when the system does not say
};

class Displays {
public:
    virtual ~Displays() = default;
    // Every display the window system reports; empty when it reports none.
    virtual std::vector<DisplayInfo> enumerate() = 0;
    // The size of the primary screen as the system reports it, for when no display can be listed.
    virtual ScreenSize screenSize() = 0;
};

}  // namespace morvath::plat

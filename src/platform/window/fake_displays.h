#pragma once
// Headless display list for tests: the monitors are whatever the test puts in the list, and a
// count of enumerations shows how often the game asked.

#include <vector>

#include "platform/window/displays.h"

namespace morvath::plat {

class FakeDisplays final : public Displays {
public:
    std::vector<DisplayInfo> displays;
    ScreenSize screen{1920, 1080};
    std::uint32_t enumerations = 0;

    std::vector<DisplayInfo> enumerate() override {
        ++enumerations;
        return displays;
    }
    ScreenSize screenSize() override { return screen; }

    // A display with its work area 40 pixels short at the bottom (a task bar).
    static DisplayInfo monitor(std::int32_t index, const std::string& name, ScreenRect bounds, bool primary,
                               std::uint32_t dpi = 96) {
        ScreenRect work = bounds;
        work.bottom -= 40;
        return {index, name, name + "#" + std::to_string(index), bounds, work, primary, dpi};
    }
};

}  // namespace morvath::plat

#pragma once
// One co-op player's entry in the Scene: the co-op runtime (above the Scene) fills it, the tick
// reads it.

#include <cstdint>

namespace morvath {

struct CoopPlayerLocation {
    bool inPlay = false;
    std::int32_t x = 0;
    std::int32_t y = 0;  // the second ground coordinate
    std::int32_t view = 0;
    std::int32_t health = 100;
    std::uint32_t imageWord = 0;
    std::uint32_t weapon = 0;
};

}  // namespace morvath

#pragma once
// Where the allies of the Extermination squad keep to while they follow the player: the first two
// beside and behind him, the third farther behind, every further one straight behind.

#include <cstddef>
#include <cstdint>

namespace morvath {

struct FormationPoint {
    std::int32_t x = 0, z = 0;  // i16 world units from the grid origin, before any range test
};

// The point of the ally at `slot` in ally order (0, 1, 2, ...) for a player at (x, z) whose view
// angle (12-bit) is `viewAngle`.
FormationPoint formationPoint(std::size_t slot, std::int16_t x, std::int16_t z, std::int16_t viewAngle);

}  // namespace morvath

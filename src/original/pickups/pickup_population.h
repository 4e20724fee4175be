#pragma once
// The level's pickups at level start: the records created from the placement table, and the
// reset of the per-record tables of the non-campaign rules (with their relocation of pickups to
// random waypoints, dormant in the running game).

#include <cstdint>

#include "original/image/player_control_memory.h"

namespace morvath::original {

// Records the table and its count as the level's placements; resets every entry's counter,
// counts the level's identity tags, and creates a resting record at the centre of its cell for
// every entry placed at level start (limit 0), in table order at the head of the active list.
// Throws std::out_of_range "Original level pickup population requires free records" when the
// pool runs out; the records created before stay placed.
void populateLevelPickups(PlayerControlMemory mem, std::uint32_t table, std::uint16_t count);

// Clears the taken tables and the random points. Under the mode rules with their companion flag,
// moves every active pickup from the twelfth on to the corner of a random unused waypoint cell
// and hides every battery. A pickup for which no unused waypoint can be drawn (none left, no
// waypoints, or the random generator cycling without reaching one) keeps its place; the console
// would draw for ever.
void resetPickupPlacement(PlayerControlMemory mem);

// Floor height at grid coordinates (world + origin); 0 outside the grid.
std::int16_t placementFloorHeight(PlayerControlMemory mem, std::uint32_t gx, std::uint32_t gz);

}  // namespace morvath::original

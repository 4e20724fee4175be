#pragma once
// The item a dying enemy throws: its placement entry is counted, and when the count reaches the
// entry's limit a pickup is launched from the enemy in the direction it faces.

#include <cstdint>

#include "original/image/player_control_memory.h"

namespace morvath::original {

// Counts the placement entry the enemy carries (+114) up to its limit; at the limit, takes a
// pickup from the pool, puts it at the enemy's position 512 above the floor and launches it by
// the enemy's facing octant (a speed of 16..31 on each axis it faces along, plus a jitter of
// -8..7 on x and z, 64 upwards, bounce 32) at the head of the active list. An entry at its limit
// drops again at every call. Does nothing while the level places no pickups.
// Throws std::out_of_range "Original triggered drop requires a nonempty pickup pool" when the
// pool is empty at the limit; the entry's count is then left as it was, so that nothing changes.
void dropTriggeredPickup(PlayerControlMemory mem, std::uint32_t enemy);

}  // namespace morvath::original

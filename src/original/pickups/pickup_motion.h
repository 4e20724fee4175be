#pragma once
// One physics step of a pickup (sliding over the grid, falling and bouncing) and the test
// whether the player stands close enough to take it.

#include <cstdint>

#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

// Moves the record by its velocity, x first, then z, stopping at the edge of a cell it may not
// enter; then falls by its vertical velocity (gravity 4 a tick, a vertical speed of 4 becoming
// -2) and bounces back with its bounce speed, 8 less at each landing, until it rests at its
// floor plus its kind's height. Reports each step of a falling pickup, and each step of a moved
// resting one, as kRoutineModePickupPlaced (record index, record) through `hooks`.
// Does nothing unless bit 0 of the render gate is set (and, under the mode rules, the
// companion flag as well).
void movePickup(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks);

// Whether the player may take the record now: not while the player state flags forbid it, not
// when it is hidden or (under the mode rules) a weapon the player owns, and only within 768
// units on x and z and 1024 on y.
bool playerTouchesPickup(PlayerControlMemory mem, std::uint32_t record);

}  // namespace morvath::original

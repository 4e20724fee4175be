#pragma once
// The pickup pool's list operations and the pool reset that starts every level's pickups.

#include <cstdint>

#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

// The record's index in the pool: (record - pool base) / 48, in unsigned 32-bit arithmetic.
std::uint32_t pickupRecordIndex(PlayerControlMemory mem, std::uint32_t record);

// Pushes the record on the free list (its +40 becomes the old free head). Nothing checks that it
// is not already free or still active.
void freePickupRecord(PlayerControlMemory mem, std::uint32_t record);

// Pops the free head (the new head is its +40); 0, with nothing changed, when the list is empty.
// The record is not cleared.
std::uint32_t takeFreePickupRecord(PlayerControlMemory mem);

// Inserts the record at the head of the active list (previous 0, next the old head).
void linkActivePickup(PlayerControlMemory mem, std::uint32_t record);

// Unlinks the record from anywhere in the active list and clears its two links; it does not
// free it.
void unlinkActivePickup(PlayerControlMemory mem, std::uint32_t record);

// Empties both lists and frees the 128 records in ascending order (so record 127 is handed out
// first); then, when the level places pickups, runs kRoutinePopulateLevelPickups with the level
// header's placement table and count and kRoutineResetPickupPlacement through `hooks`.
void resetPickupPool(PlayerControlMemory mem, const OriginalHook& hooks);

// Floor (ceiling false) or ceiling height at grid coordinates (world + origin); 0 outside the
// grid. The console builds a grid copy for each call; reading the one cell gives the same heights.
std::int16_t pickupSurfaceHeight(PlayerControlMemory mem, std::uint32_t gx, std::uint32_t gz, bool ceiling);

}  // namespace morvath::original

#pragma once
// The pickups' task routine: one tick of every active pickup.

#include <cstdint>

#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

// Walks the active list from its head: moves each pickup, lets the player take the ones in reach
// whose kind rule allows it (message, sound and award; in the campaign the record goes back to
// the free list), rearms the held weapon after an ammunition pickup, and draws the ones left
// (kRoutineDrawPickup, only while the render gate is exactly 1). The sound and the weapon slot a
// kind rule sets carry over to later pickups of the same walk. Ends by pointing the task
// scheduler's cursor at the task's next link, as every task routine does.
void updatePickups(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& hooks);

}  // namespace morvath::original

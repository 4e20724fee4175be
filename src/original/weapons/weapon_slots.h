#pragma once
// The weapon slot routines: searching, stepping to, discarding and selecting weapon slots.

#include <cstdint>

#include "original/image/player_control_memory.h"

namespace morvath::original {

// The next available slot after the current one, cycling (current + 1 .. 4, then 0 ..
// current - 1); the current slot itself is never the answer. -1 when there is none.
std::int32_t findOtherWeaponSlot(PlayerControlMemory mem);

// 0xFFFFFFFF when another slot is available, else 0; changes nothing.
std::uint32_t hasOtherWeaponSlot(PlayerControlMemory mem);
// Steps to the next available slot and starts its weapon's animation; 0 when there is none.
std::uint32_t nextWeaponSlot(PlayerControlMemory mem);
// As nextWeaponSlot, and the slot that was current becomes unavailable.
std::uint32_t discardWeaponSlot(PlayerControlMemory mem);
// Drops the current slot and falls back to slot 0 (the pistol), which ends available.
void selectFirstWeaponSlot(PlayerControlMemory mem);
// Selects slot `slot` when it is available: 0xFFFFFFFF, else 0 and nothing changes.
std::uint32_t selectWeaponSlot(PlayerControlMemory mem, std::int16_t slot);

}  // namespace morvath::original

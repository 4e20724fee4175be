#pragma once
// Handing a pickup's contents to the player: the CarriedLoot fields each kind raises, with their
// caps, and the weapon slot routines that go with taking weapons and ammunition.

#include <cstdint>

#include "original/image/player_control_memory.h"

namespace morvath::original {

// Adds kind `kind` with amounts a and b to the CarriedLoot and the weapon slots. Kinds 5, 24
// and above 25 change nothing. Health raised by a pickup stops at 32767 instead of wrapping
// negative (a DermPatch has no cap of its own).
void givePickup(PlayerControlMemory mem, std::uint16_t kind, std::uint16_t a, std::uint16_t b);

// Makes weapon slot `slot` available (0xFFFF) when it is not and the player owns its weapon
// (`ownedBit` of the CarriedLoot flags); otherwise nothing changes.
void enableWeaponSlot(PlayerControlMemory mem, std::int32_t slot, std::uint16_t ownedBit);

// Current slot 0; slot n holds weapon n, unavailable.
void resetWeaponSlots(PlayerControlMemory mem);

// The current slot becomes the selected weapon.
void selectCurrentWeaponSlot(PlayerControlMemory mem);

// Restarts the held weapon's animation in state 2 when `slot` is the selected weapon, the
// weapon animation is idle and the slot is 0, 2 or 3; otherwise nothing.
void rearmHeldWeapon(PlayerControlMemory mem, std::uint16_t slot);

}  // namespace morvath::original

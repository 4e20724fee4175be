/*
 * Moves the player between weapon slots by changing the current slot number and the availability
 * words in memory. Stepping and discarding share one cyclic search, and a successful change goes
 * on to start the new weapon's animation.
 */
#include "original/weapons/weapon_slots.h"

#include "original/weapons/weapon_animation.h"
#include "original/weapons/weapon_state.h"

namespace morvath::original {
namespace {

constexpr std::uint32_t kYes = 0xFFFFFFFF;
constexpr std::uint16_t kHighestWeapon = 4;

// Makes slot `slot` current and starts the animation of its weapon when it is one of the five.
void makeCurrent(PlayerControlMemory mem, std::int32_t slot) {
    // The slot becomes current even if its weapon number is above 4; the previous animation then
    // stays in place.
    WeaponSlotView::setCurrent(mem, static_cast<std::int16_t>(slot));
    const std::uint16_t weapon = WeaponSlotView(mem, slot).weaponId();
    if (weapon <= kHighestWeapon) selectWeaponAnimation(mem, weapon);
}

}  // namespace

std::int32_t findOtherWeaponSlot(PlayerControlMemory mem) {
    const std::int32_t current = WeaponSlotView::current(mem);
    // With slot 2 current, the two loops try 3, 4, 0 and 1 in that order.
    for (std::int32_t slot = current + 1; slot < WeaponSlotLayout::kCount; ++slot) {
        if (WeaponSlotView(mem, slot).available()) return slot;
    }
    for (std::int32_t slot = 0; slot < current; ++slot) {
        if (WeaponSlotView(mem, slot).available()) return slot;
    }
    return -1;
}

std::uint32_t hasOtherWeaponSlot(PlayerControlMemory mem) { return findOtherWeaponSlot(mem) >= 0 ? kYes : 0; }

std::uint32_t nextWeaponSlot(PlayerControlMemory mem) {
    const std::int32_t slot = findOtherWeaponSlot(mem);
    if (slot < 0) return 0;
    makeCurrent(mem, slot);
    return kYes;
}

std::uint32_t discardWeaponSlot(PlayerControlMemory mem) {
    // Kept from before the switch, since makeCurrent overwrites the current slot number.
    const std::int32_t previous = WeaponSlotView::current(mem);
    const std::int32_t slot = findOtherWeaponSlot(mem);
    // Leaving here keeps the last available slot from being discarded.
    if (slot < 0) return 0;
    makeCurrent(mem, slot);
    WeaponSlotView(mem, previous).setAvailability(0);
    return kYes;
}

void selectFirstWeaponSlot(PlayerControlMemory mem) {
    // Cleared before slot 0 is made available; the other way round, slot 0 would end unavailable
    // when it is already current.
    WeaponSlotView(mem, WeaponSlotView::current(mem)).setAvailability(0);
    WeaponSlotView::setCurrent(mem, 0);
    WeaponSlotView(mem, 0).setAvailability(0xFFFF);
    selectWeaponAnimation(mem, static_cast<std::uint16_t>(WeaponId::Pistol));
}

std::uint32_t selectWeaponSlot(PlayerControlMemory mem, std::int16_t slot) {
    // The current slot passes this test too if available, and selecting it restarts its animation
    // from state 0.
    if (!WeaponSlotView(mem, slot).available()) return 0;
    makeCurrent(mem, slot);
    return kYes;
}

}  // namespace morvath::original

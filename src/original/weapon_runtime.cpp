/*
 * Binds the weapon and animation functions to routine ids, so that a hooked call to one of those
 * ids can be answered natively. Each adapter unpacks what its function needs from the HookCall:
 * the memory, the argument a0 or the hook chain. The table pairs ids with adapters, and
 * withWeaponRuntime makes a layer of it over the given hook. Adapters whose function has no result
 * to pass on answer 0.
 */
#include "original/weapon_runtime.h"

#include <array>

#include "original/animation_state.h"
#include "original/weapon_animation.h"
#include "original/weapon_fire.h"
#include "original/weapon_slots.h"

namespace morvath::original {
namespace {

PlayerControlResult runCommands(const HookCall& c) {
    runAnimationCommands(c.mem, c.a0);
    return 0;
}
PlayerControlResult step(const HookCall& c) {
    stepAnimation(c.mem, c.a0);
    return 0;
}
PlayerControlResult pistol(const HookCall& c) {
    // The chain is handed on because the shot is itself spawned by a routine call through it.
    firePistol(c.mem, c.chain);
    return 0;
}
PlayerControlResult shotgun(const HookCall& c) {
    fireShotgun(c.mem, c.chain);
    return 0;
}
PlayerControlResult carbine(const HookCall& c) {
    fireCarbine(c.mem, c.chain);
    return 0;
}
PlayerControlResult hasOther(const HookCall& c) { return hasOtherWeaponSlot(c.mem); }
PlayerControlResult nextSlot(const HookCall& c) { return nextWeaponSlot(c.mem); }
PlayerControlResult discard(const HookCall& c) { return discardWeaponSlot(c.mem); }
PlayerControlResult selectFirst(const HookCall& c) {
    selectFirstWeaponSlot(c.mem);
    return 0;
}
PlayerControlResult selectSlot(const HookCall& c) {
    // Only the low 16 bits count, and they are read as signed: 0x10002 selects 2, and 0xFFFF
    // becomes -1.
    return selectWeaponSlot(c.mem, static_cast<std::int16_t>(c.a0 & 0xFFFF));
}
PlayerControlResult update(const HookCall& c) {
    updateWeapon(c.mem, c.chain);
    return 0;
}
PlayerControlResult start(const HookCall& c) {
    startWeaponAnimation(c.mem);
    return 0;
}
PlayerControlResult selectAnimation(const HookCall& c) {
    // Unsigned here, unlike the slot number: 0xFFFF stays 65535.
    selectWeaponAnimation(c.mem, static_cast<std::uint16_t>(c.a0 & 0xFFFF));
    return 0;
}

// Who answers what in this layer.
constexpr std::array<HookEntry, 13> kWeaponRoutines{{
    {0x28280, runCommands},   // runAnimationCommands (AnimationState)
    {0x2840C, step},          // stepAnimation (AnimationState)
    {0x2B4A4, pistol},        // firePistol
    {0x2B4F0, shotgun},       // fireShotgun
    {0x2B548, carbine},       // fireCarbine
    {0x38628, hasOther},      // hasOtherWeaponSlot
    {0x386D4, nextSlot},      // nextWeaponSlot
    {0x38814, discard},       // discardWeaponSlot
    {0x38958, selectFirst},   // selectFirstWeaponSlot
    {0x389A8, selectSlot},    // selectWeaponSlot (slot)
    {0x3E228, update},        // updateWeapon
    {0x3F9C4, start},         // startWeaponAnimation
    {0x3FA98, selectAnimation},  // selectWeaponAnimation (weapon)
}};

}  // namespace

OriginalHook withWeaponRuntime(const OriginalHook& next) { return makeHookLayer(kWeaponRoutines, next); }

}  // namespace morvath::original

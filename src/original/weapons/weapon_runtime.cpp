/*
 * Adapts the weapon and animation functions to the one signature that hook entries share, and
 * lists them by routine number in a table from which the layer is built. Each adapter unpacks what
 * its function needs from the call: the memory, argument words, or the chain for functions that
 * call further routines. Functions without a result answer 0.
 */
#include "original/weapons/weapon_runtime.h"

#include <array>

#include "original/animation/animation_state.h"
#include "original/runtime/routine_ids.h"
#include "original/weapons/weapon_animation.h"
#include "original/weapons/weapon_fire.h"
#include "original/weapons/weapon_slots.h"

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
// The call's own chain is handed on, so the projectile spawn and muzzle flash are themselves
// requested as routines.
PlayerControlResult pistol(const HookCall& c) {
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
// The slot queries pass their answer through unchanged: 0xFFFFFFFF for yes, 0 for no.
PlayerControlResult hasOther(const HookCall& c) { return hasOtherWeaponSlot(c.mem); }
PlayerControlResult nextSlot(const HookCall& c) { return nextWeaponSlot(c.mem); }
PlayerControlResult discard(const HookCall& c) { return discardWeaponSlot(c.mem); }
PlayerControlResult selectFirst(const HookCall& c) {
    selectFirstWeaponSlot(c.mem);
    return 0;
}
PlayerControlResult selectSlot(const HookCall& c) {
    // Only the low 16 bits count, read as signed: 0x00010002 selects slot 2 and 0x0000FFFF becomes
    // -1.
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
    // Here the low half stays unsigned, so 0xFFFF is weapon 65535, which selects no animation
    // table.
    selectWeaponAnimation(c.mem, static_cast<std::uint16_t>(c.a0 & 0xFFFF));
    return 0;
}

// Who answers what in this layer.
constexpr std::array<HookEntry, 13> kWeaponRoutines{{
    {kRoutineRunAnimationCommands, runCommands},
    {kRoutineStepAnimation, step},
    {kRoutineFirePistol, pistol},
    {kRoutineFireShotgun, shotgun},
    {kRoutineFireCarbine, carbine},
    {kRoutineHasOtherWeaponSlot, hasOther},
    {kRoutineNextWeaponSlot, nextSlot},
    {kRoutineDiscardWeaponSlot, discard},
    {kRoutineSelectFirstWeaponSlot, selectFirst},
    {kRoutineSelectWeaponSlot, selectSlot},
    {kRoutineUpdateWeapon, update},
    {kRoutineStartWeaponAnimation, start},
    {kRoutineSelectWeaponAnimation, selectAnimation},
}};

}  // namespace

OriginalHook withWeaponRuntime(const OriginalHook& next) { return makeHookLayer(kWeaponRoutines, next); }

}  // namespace morvath::original

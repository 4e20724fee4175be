/*
 * Makes the pickup functions callable by routine id through a hook layer. A call arrives as a
 * HookCall; the matching adapter unpacks its raw argument words, runs the native function on the
 * call's memory and returns a result word. The adapters keep no state between calls. Where a
 * function takes a chain for routines it calls in turn, the adapter hands it the one from the
 * call.
 */
#include "original/pickups/pickup_runtime.h"

#include <array>

#include "original/pickups/pickup_award.h"
#include "original/pickups/pickup_motion.h"
#include "original/pickups/pickup_pool.h"
#include "original/pickups/pickup_update.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

// Drops the upper half of an argument word without a range check: 0x00010005 becomes 5.
std::uint16_t low16(std::uint32_t word) { return static_cast<std::uint16_t>(word & 0xFFFF); }

PlayerControlResult resetSlots(const HookCall& c) {
    resetWeaponSlots(c.mem);
    return 0;
}
PlayerControlResult selectCurrent(const HookCall& c) {
    selectCurrentWeaponSlot(c.mem);
    return 0;
}
PlayerControlResult give(const HookCall& c) {
    givePickup(c.mem, low16(c.a0), low16(c.a1), low16(c.a2));
    return 0;
}
PlayerControlResult freeRecord(const HookCall& c) {
    freePickupRecord(c.mem, c.a0);
    return 0;
}
PlayerControlResult resetPool(const HookCall& c) {
    resetPickupPool(c.mem, c.chain);
    return 0;
}
PlayerControlResult move(const HookCall& c) {
    movePickup(c.mem, c.a0, c.chain);
    return 0;
}
// The result carries meaning here, 1 for a touch and 0 for none, while the other adapters return a
// constant 0.
PlayerControlResult touches(const HookCall& c) { return playerTouchesPickup(c.mem, c.a0) ? 1 : 0; }
PlayerControlResult update(const HookCall& c) {
    updatePickups(c.mem, c.a0, c.chain);
    return 0;
}
PlayerControlResult rearm(const HookCall& c) {
    rearmHeldWeapon(c.mem, low16(c.a0));
    return 0;
}

// Who answers what in this layer.
constexpr std::array<HookEntry, 9> kPickupRoutines{{
    {kRoutineResetWeaponSlots, resetSlots},
    {kRoutineSelectCurrentWeaponSlot, selectCurrent},
    {kRoutineGivePickup, give},
    {kRoutineFreePickupRecord, freeRecord},
    {kRoutineResetPickupPool, resetPool},
    {kRoutineMovePickup, move},
    {kRoutinePlayerTouchesPickup, touches},
    {kRoutineUpdatePickups, update},
    {kRoutineRearmHeldWeapon, rearm},
}};

}  // namespace

OriginalHook withPickupRuntime(const OriginalHook& next) { return makeHookLayer(kPickupRoutines, next); }

}  // namespace morvath::original

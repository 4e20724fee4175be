/*
 * Answers three pickup scene routines by id, each through an adapter that turns the call's raw
 * argument words into a native call and returns 0. The layer holds one GeometryHook, which every
 * adapter receives but only the draw uses.
 */
#include "original/pickups/pickup_scene.h"

#include <array>

#include "original/pickups/pickup_drawing.h"
#include "original/pickups/pickup_population.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

PlayerControlResult resetPlacement(const HookCall& c, const GeometryHook&) {
    resetPickupPlacement(c.mem);
    return 0;
}
PlayerControlResult populate(const HookCall& c, const GeometryHook&) {
    // The second argument is cut to 16 bits, so 0x00020003 arrives as 3; the first passes whole.
    populateLevelPickups(c.mem, c.a0, static_cast<std::uint16_t>(c.a1 & 0xFFFF));
    return 0;
}
PlayerControlResult draw(const HookCall& c, const GeometryHook& geometry) {
    drawPickup(c.mem, c.a0, geometry);
    return 0;
}

// Who answers what in this layer.
constexpr std::array<ContextHookEntry<GeometryHook>, 3> kPickupSceneRoutines{{
    {kRoutineResetPickupPlacement, resetPlacement},
    {kRoutinePopulateLevelPickups, populate},
    {kRoutineDrawPickup, draw},
}};

}  // namespace

OriginalHook withPickupScene(const OriginalHook& next, const GeometryHook& geometry) {
    return makeContextHookLayer(kPickupSceneRoutines, next, geometry);
}

}  // namespace morvath::original

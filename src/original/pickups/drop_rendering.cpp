/*
 * Lets two routines be reached by id through a hook chain. Each adapter passes a0 on as the
 * routine's argument and answers 0, and the layer carries the geometry hook that the projectile
 * renderer needs.
 */
#include "original/pickups/drop_rendering.h"

#include <array>

#include "original/geometry/projected_primitives.h"
#include "original/pickups/triggered_drop.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

PlayerControlResult render(const HookCall& c, const GeometryHook& geometry) {
    renderProjectile(c.mem, c.a0, geometry);
    return 0;
}
// The unnamed hook is there because both table entries share one signature.
PlayerControlResult drop(const HookCall& c, const GeometryHook&) {
    dropTriggeredPickup(c.mem, c.a0);
    return 0;
}

// Who answers what in this layer.
constexpr std::array<ContextHookEntry<GeometryHook>, 2> kDropRenderingRoutines{{
    {kRoutineRenderProjectile, render},
    {kRoutineDropTriggeredPickup, drop},
}};

}  // namespace

OriginalHook withDropRendering(const OriginalHook& next, const GeometryHook& geometry) {
    return makeContextHookLayer(kDropRenderingRoutines, next, geometry);
}

}  // namespace morvath::original

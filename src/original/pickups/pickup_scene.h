#pragma once
// The pickup scene layer: level pickup population and the console's pickup model draw, over a
// GeometryHook for the draw. No chain of the running game contains it: the pickup component
// runs the population natives directly and draws pickups with the game's own renderer.

#include "original/runtime/hook_chain.h"

namespace morvath::original {

OriginalHook withPickupScene(const OriginalHook& next, const GeometryHook& geometry);

}  // namespace morvath::original

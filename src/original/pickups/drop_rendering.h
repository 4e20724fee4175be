#pragma once
// The layer of the triggered drop and the console's projectile renderer, over a GeometryHook
// for the renderer's models. No chain of the running game contains it: the pickup component
// calls the drop directly and the game draws projectiles with its own renderer.

#include "original/runtime/hook_chain.h"

namespace morvath::original {

OriginalHook withDropRendering(const OriginalHook& next, const GeometryHook& geometry);

}  // namespace morvath::original

#pragma once
// The pickup layer: the pool, moving, touching, taking and the weapon slots. No chain of the
// running game contains it; the pickup, weapon and level components call the natives directly.

#include "original/runtime/hook_chain.h"

namespace morvath::original {

OriginalHook withPickupRuntime(const OriginalHook& next);

}  // namespace morvath::original

#pragma once
// The weapon layer of the enemy component's chains: animation programs, weapon slots, the fire
// routines and the weapon animation.

#include "original/runtime/hook_chain.h"

namespace morvath::original {

OriginalHook withWeaponRuntime(const OriginalHook& next);

}  // namespace morvath::original

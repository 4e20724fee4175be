#pragma once
// The projectile layer of the enemy component's chains: the random generator, the projectile
// pool, the hit and damage routines, the player's shot spawn and the per-tick flight.

#include "original/runtime/hook_chain.h"

namespace morvath::original {

OriginalHook withProjectileRuntime(const OriginalHook& next);

// The flight and spawn routines as natives of a hook layer.
// kRoutineUpdateProjectiles (task): one flight pass without report and without the sweep; answers 0.
PlayerControlResult updateProjectilesNative(const HookCall& call);
// kRoutineSpawnPlayerProjectile (speed, kind): a player's shot with aim offset 0; answers the spawn's result.
PlayerControlResult spawnPlayerProjectileNative(const HookCall& call);

}  // namespace morvath::original

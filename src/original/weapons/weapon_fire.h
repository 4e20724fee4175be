#pragma once
// The fire routines of the pistol, the shotgun and the carbine. The caller has written the eye
// position, the view angles and the shooter's forward speed; each shot is spawned through the
// chain (kRoutineSpawnPlayerProjectile), and a shot that fails to spawn spends no ammunition.

#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

void firePistol(PlayerControlMemory mem, const OriginalHook& hooks);
// One shell; also kicks the view away from the shot.
void fireShotgun(PlayerControlMemory mem, const OriginalHook& hooks);
// A burst of up to three shots, each 128 faster than the one before; stops when the rounds run out.
void fireCarbine(PlayerControlMemory mem, const OriginalHook& hooks);

}  // namespace morvath::original

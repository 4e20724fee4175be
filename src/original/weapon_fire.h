#pragma once
// The fire routines of the pistol, the shotgun and the carbine. The caller has written the eye
// position, the view angles and the shooter's forward speed; each shot is spawned through the
// chain (routine 0x2AE64), and a shot that fails to spawn spends no ammunition.

#include "original/hook_chain.h"

namespace morvath::original {

inline constexpr std::uint32_t kRoutineSpawnPlayerProjectile = 0x2AE64;
inline constexpr std::uint32_t kRoutineMuzzleFlash = 0x2ACAC;   // pistol and shotgun, after a shot
inline constexpr std::uint32_t kRoutineModeShotReport = 0x51CC4;  // only while the mode flag is set

void firePistol(PlayerControlMemory mem, const OriginalHook& hooks);
// One shell; also kicks the view away from the shot.
void fireShotgun(PlayerControlMemory mem, const OriginalHook& hooks);
// A burst of up to three shots, each 128 faster than the one before; stops when the rounds run out.
void fireCarbine(PlayerControlMemory mem, const OriginalHook& hooks);

}  // namespace morvath::original

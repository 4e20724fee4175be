#pragma once
// The enemy runtime layer of the enemy component's chains: the pool, the spawn table and the
// spawns, and the enemy's facing and perception tests that the AI routines ask for by id.

#include "original/runtime/hook_chain.h"

namespace morvath::original {

// Answers kRoutineResetEnemyPool, kRoutineEnemyHealthForDifficulty (a0 = spawn entry),
// kRoutineSpawnEnemyRecord (a0 = entry index), kRoutineInstallSpawnEntries (a0 = table, a1 =
// count), kRoutineSetupLevelSpawns, kRoutineUpdateEnemyFacing, kRoutineTargetWithinStep,
// kRoutineTurnEnemyToward (a1 = wanted heading), kRoutineTargetZoneWaypoint,
// kRoutineEnemySeesPlayer and kRoutineEnemyHearsPlayer (a0 = record for the last six); every
// other id goes to `next`.
OriginalHook withEnemyRuntime(const OriginalHook& next);

}  // namespace morvath::original

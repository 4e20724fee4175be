/*
 * Puts the enemy routines behind numeric ids, so that code holding a chain can call them without
 * linking to them. Each adapter unpacks a HookCall (the memory view, a0, a1 and the chain),
 * narrows arguments where the routine wants a smaller type, and turns the outcome into a
 * PlayerControlResult. The table pairs ids with adapters, and makeHookLayer builds a layer from
 * that table and the hook to fall back on. No state is kept here; what the routines work on is
 * reached through call.mem.
 */
#include "original/enemies/enemy_runtime.h"

#include <span>

#include "original/enemies/enemy_perception.h"
#include "original/enemies/enemy_pool.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

// Declared early because the adapters reach the table through selfIncluding, while the table
// itself needs the adapters defined first.
std::span<const HookEntry> enemyRuntimeTable();

// Installing spawns runs the spawn routine through this layer again, built over the layer's own next.
OriginalHook selfIncluding(const HookCall& call) { return makeHookLayer(enemyRuntimeTable(), call.chain); }

// Routines without a result of their own answer 0.
PlayerControlResult resetEnemyPoolNative(const HookCall& call) {
    resetEnemyPool(call.mem);
    return 0;
}
PlayerControlResult enemyHealthForDifficultyNative(const HookCall& call) {
    return enemyHealthForDifficulty(call.mem, call.a0);
}
// The index is cut to its low 16 bits and read as signed, so an a0 of 0xFFFF arrives as entry -1.
PlayerControlResult spawnEnemyRecordNative(const HookCall& call) {
    return spawnEnemyRecord(call.mem, static_cast<std::int16_t>(call.a0), call.chain);
}
// Only the low 16 bits of a1 count: 0x10002 installs 2 entries.
PlayerControlResult installSpawnEntriesNative(const HookCall& call) {
    installSpawnEntries(call.mem, call.a0, static_cast<std::uint16_t>(call.a1), selfIncluding(call));
    return 0;
}
PlayerControlResult setupLevelSpawnsNative(const HookCall& call) {
    setupLevelSpawns(call.mem, selfIncluding(call));
    return 0;
}
// Gets the plain chain, unlike the two installers above, so ids it calls are not answered by this
// layer again.
PlayerControlResult updateEnemyFacingNative(const HookCall& call) {
    updateEnemyFacing(call.mem, call.a0, call.chain);
    return 0;
}
PlayerControlResult targetWithinStepNative(const HookCall& call) { return targetWithinStep(call.mem, call.a0); }
PlayerControlResult turnEnemyTowardNative(const HookCall& call) {
    turnEnemyToward(call.mem, call.a0, static_cast<std::uint16_t>(call.a1));
    return 0;
}
PlayerControlResult targetZoneWaypointNative(const HookCall& call) {
    targetZoneWaypoint(call.mem, call.a0);
    return 0;
}
PlayerControlResult enemySeesPlayerNative(const HookCall& call) { return enemySeesPlayer(call.mem, call.a0); }
PlayerControlResult enemyHearsPlayerNative(const HookCall& call) { return enemyHearsPlayer(call.mem, call.a0); }

// withEnemyRuntime answers these ids.
constexpr HookEntry kEnemyRuntimeTable[] = {
    {kRoutineResetEnemyPool, resetEnemyPoolNative},
    {kRoutineEnemyHealthForDifficulty, enemyHealthForDifficultyNative},
    {kRoutineSpawnEnemyRecord, spawnEnemyRecordNative},
    {kRoutineInstallSpawnEntries, installSpawnEntriesNative},
    {kRoutineSetupLevelSpawns, setupLevelSpawnsNative},
    {kRoutineUpdateEnemyFacing, updateEnemyFacingNative},
    {kRoutineTargetWithinStep, targetWithinStepNative},
    {kRoutineTurnEnemyToward, turnEnemyTowardNative},
    {kRoutineTargetZoneWaypoint, targetZoneWaypointNative},
    {kRoutineEnemySeesPlayer, enemySeesPlayerNative},
    {kRoutineEnemyHearsPlayer, enemyHearsPlayerNative},
};

std::span<const HookEntry> enemyRuntimeTable() { return kEnemyRuntimeTable; }

}  // namespace

OriginalHook withEnemyRuntime(const OriginalHook& next) { return makeHookLayer(kEnemyRuntimeTable, next); }

}  // namespace morvath::original

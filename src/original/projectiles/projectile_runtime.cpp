/*
 * Puts the projectile routines into a hook chain: a constant table pairs routine ids with natives,
 * and a layer built from it is laid over the chain the caller passes in. A native takes its
 * arguments from the call's words and hands the call's chain on where the work runs further
 * routines, so those can be answered by other layers too. The spawn entry carries a condition that
 * turns flame requests away.
 */
#include "original/projectiles/projectile_runtime.h"

#include <array>

#include "original/projectiles/projectile_flight.h"
#include "original/projectiles/projectile_impacts.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "original/projectiles/projectile_spawn.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

// A flame spawn request belongs to another routine of the same address further in.
bool notFlame(std::uint32_t, std::uint32_t kind, std::uint32_t) { return (kind & 0xFF) != ProjectileType::kFlame; }

// Who answers what in this layer.
constexpr std::array<HookEntry, 16> kProjectileRoutines{{
    {kRoutineNextRandom, nextRandomNative},
    {kRoutineStepProjectileBack, stepProjectileBackNative},
    {kRoutineProjectileCellImpact, projectileCellImpactNative},
    {kRoutineProjectileLevelImpact, projectileLevelImpactNative},
    {kRoutineProjectileHitsEnemy, projectileHitsEnemyNative},  // aimed false
    {kRoutineProjectileHitsPlayer, projectileHitsPlayerNative},
    {kRoutineFreeProjectileRecord, freeProjectileRecordNative},
    {kRoutineResetProjectilePool, resetProjectilePoolNative},
    {kRoutineAllocProjectileRecord, allocProjectileRecordNative},
    {kRoutineLinkProjectileRecord, linkProjectileRecordNative},
    {kRoutineRemoveProjectileRecord, removeProjectileRecordNative},
    {kRoutineEnemyHitReaction, enemyHitReactionNative},
    {kRoutineSpawnPlayerProjectile, spawnPlayerProjectileNative, notFlame},
    {kRoutineUpdateProjectiles, updateProjectilesNative},
    {kRoutineDamageEnemy, damageEnemyNative},
    {kRoutineDamageLevelObject, damageLevelObjectNative},
}};

}  // namespace

PlayerControlResult updateProjectilesNative(const HookCall& call) {
    updateProjectiles(call.mem, call.a0, call.chain, false, {});
    return 0;
}

PlayerControlResult spawnPlayerProjectileNative(const HookCall& call) {
    // The kind is cut to its low byte, the same byte the table's flame condition tests, so the two
    // agree: 0x102 spawns as type 2, while 0x103 counts as a flame and is turned away. The speed
    // word is read as signed, 0xFFFFFFFF being -1.
    return spawnPlayerProjectile(call.mem, static_cast<std::int32_t>(call.a0), static_cast<std::uint8_t>(call.a1),
                                 call.chain, 0);
}

// Routine ids without a row in the table are left to `next`.
OriginalHook withProjectileRuntime(const OriginalHook& next) { return makeHookLayer(kProjectileRoutines, next); }

}  // namespace morvath::original

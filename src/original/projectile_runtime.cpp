/*
 * Binds sixteen routine addresses to native projectile, enemy-damage and random-number functions
 * and stacks them as one layer over the next hook. The adapters here unpack a call's raw arguments
 * and hand on its memory and chain, so routines called from inside a native can pass through the
 * hooks again.
 */
#include "original/projectile_runtime.h"

#include <array>

#include "original/projectile_flight.h"
#include "original/projectile_impacts.h"
#include "original/projectile_pool.h"
#include "original/projectile_spawn.h"
#include "original/random_state.h"

namespace morvath::original {
namespace {

// Compared with the low byte of the kind alone, so 0x103 counts as this kind too.
constexpr std::uint8_t kFlameKind = 3;

// A flame spawn request belongs to another routine of the same address further in.
bool notFlame(std::uint32_t, std::uint32_t kind, std::uint32_t) { return (kind & 0xFF) != kFlameKind; }

// Who answers what in this layer.
constexpr std::array<HookEntry, 16> kProjectileRoutines{{
    {0x100EC, nextRandomNative},
    {0x29B50, stepProjectileBackNative},
    {0x29BC8, projectileCellImpactNative},
    {0x29D38, projectileLevelImpactNative},
    {0x29F18, projectileHitsEnemyNative},  // aimed false
    {0x2A1E8, projectileHitsPlayerNative},
    {0x2A2A4, freeProjectileRecordNative},
    {0x2A2BC, resetProjectilePoolNative},
    {0x2A32C, allocProjectileRecordNative},
    {0x2A348, linkProjectileRecordNative},
    {0x2A36C, removeProjectileRecordNative},
    {0x2A860, enemyHitReactionNative},
    {0x2AE64, spawnPlayerProjectileNative, notFlame},
    {0x2D234, updateProjectilesNative},
    {0x30DC4, damageEnemyNative},
    {0x3687C, damageLevelObjectNative},
}};

}  // namespace

PlayerControlResult updateProjectilesNative(const HookCall& call) {
    updateProjectiles(call.mem, call.a0, call.chain, false, {});
    return 0;
}

// The kind is cut to its low byte, matching the test in notFlame, and a0 is read as signed:
// 0xFFFFFFFF arrives as -1.
PlayerControlResult spawnPlayerProjectileNative(const HookCall& call) {
    return spawnPlayerProjectile(call.mem, static_cast<std::int32_t>(call.a0), static_cast<std::uint8_t>(call.a1),
                                 call.chain, 0);
}

OriginalHook withProjectileRuntime(const OriginalHook& next) { return makeHookLayer(kProjectileRoutines, next); }

}  // namespace morvath::original

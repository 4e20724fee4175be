// Cost of the console runtime's hottest paths: a routine call that travels through a composed
// chain to the innermost function, and one step of the random generator.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "original/image/image_layout.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/mapped_task_scheduler.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"

namespace {

using namespace morvath::original;

PlayerControlResult answerA0(const HookCall& c) { return c.a0; }

// The routine ids of the enemy component's chain, innermost layer first: the player damage
// layer, the component's damage filter, then the projectile, weapon, combat, task, enemy and
// enemy AI layers. The call is one that no layer answers, as a projectile falling below the
// floor makes, over an innermost function that counts it and answers 0.
const std::vector<std::vector<std::uint32_t>> kLayerIds = {
    {kRoutineSetPlayerDamageKind, kRoutineMarkPlayerHurtEvent, kRoutineMarkPlayerDeathEvent,
     kRoutineApplyPlayerDamage, kRoutineApplyPlayerDamageMarked, kRoutineApplyPlayerDamageAlias,
     kRoutineApplyPlayerDamageWithKick, kRoutinePlayerPainReaction, kRoutineUpdatePlayerStatus},
    {kRoutineApplyPlayerDamage + 1, kRoutineApplyPlayerDamageMarked + 1, kRoutineApplyPlayerDamageAlias + 1,
     kRoutineApplyPlayerDamageWithKick + 1},  // stands in for the filter's four
    {kRoutineNextRandom, kRoutineStepProjectileBack, kRoutineProjectileCellImpact,
     kRoutineProjectileLevelImpact, kRoutineProjectileHitsEnemy, kRoutineProjectileHitsPlayer,
     kRoutineFreeProjectileRecord, kRoutineResetProjectilePool, kRoutineAllocProjectileRecord,
     kRoutineLinkProjectileRecord, kRoutineRemoveProjectileRecord, kRoutineEnemyHitReaction,
     kRoutineSpawnPlayerProjectile, kRoutineUpdateProjectiles, kRoutineDamageEnemy,
     kRoutineDamageLevelObject},
    {kRoutineRunAnimationCommands, kRoutineStepAnimation, kRoutineFirePistol, kRoutineFireShotgun,
     kRoutineFireCarbine, kRoutineHasOtherWeaponSlot, kRoutineNextWeaponSlot, kRoutineDiscardWeaponSlot,
     kRoutineSelectFirstWeaponSlot, kRoutineSelectWeaponSlot, kRoutineUpdateWeapon,
     kRoutineStartWeaponAnimation, kRoutineSelectWeaponAnimation},
    {kRoutineStartAnimationSequence, kRoutineEnemyDeath, kRoutineEnemyHurt, kRoutineSetHeadingVelocity,
     kRoutineDetonateExplosion},
    {kRoutineTaskInit, kRoutineTaskInsert, kRoutineTaskCreate, kRoutineTaskRemove, kRoutineTaskNext},
    {kRoutineResetEnemyPool, kRoutineEnemyHealthForDifficulty, kRoutineSpawnEnemyRecord,
     kRoutineInstallSpawnEntries, kRoutineSetupLevelSpawns, kRoutineUpdateEnemyFacing,
     kRoutineTargetWithinStep, kRoutineTurnEnemyToward, kRoutineTargetZoneWaypoint, kRoutineEnemySeesPlayer,
     kRoutineEnemyHearsPlayer},
    {kRoutineBearingBetween, kRoutineDropFromCeiling, kRoutineAdvanceSpawnCounter,
     kRoutineHorizontalDistance, kRoutineMeasurePlayerRange, kRoutineMeasureTargetRange, kRoutineAlertEnemy,
     kRoutineEnemyStrike, kRoutineRunEnemyAI, kRoutineRunEggAI, kRoutineRunQueenAI, kRoutineRunColonistAI,
     kRoutineIntegerSquareRoot},
};

struct EightLayers {
    std::vector<std::vector<HookEntry>> tables{8};
    std::uint64_t unhandled = 0;
    OriginalHook chain;

    EightLayers() {
        chain = [this](PlayerControlMemory&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
            ++unhandled;
            return PlayerControlResult{0};
        };
        for (std::size_t layer = 0; layer < kLayerIds.size(); ++layer) {
            for (std::uint32_t id : kLayerIds[layer]) tables[layer].push_back({id, answerA0});
            chain = makeHookLayer(tables[layer], chain);
        }
    }
};

void BM_ChainCallThroughEightLayers(benchmark::State& state) {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    EightLayers layers;
    for (auto _ : state) benchmark::DoNotOptimize(layers.chain(mem, kRoutineProjectileFellThrough, 1, 2, 3));
    if (layers.unhandled != static_cast<std::uint64_t>(state.iterations())) state.SkipWithError("call did not reach the innermost");
}
BENCHMARK(BM_ChainCallThroughEightLayers);

// The same chain answered by its outermost layer: the cost of one layer's dispatch.
void BM_ChainCallAnsweredByOutermost(benchmark::State& state) {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    EightLayers layers;
    for (auto _ : state) benchmark::DoNotOptimize(layers.chain(mem, kRoutineRunEnemyAI, 1, 2, 3));
}
BENCHMARK(BM_ChainCallAnsweredByOutermost);

// A task routine moving on through the image's own task list, as every task does once a walk.
void BM_MappedTaskNext(benchmark::State& state) {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    mem.write32(layout::kTaskPoolBase, layout::kTaskPool);
    const OriginalHook chain = withMappedTaskScheduler(OriginalHook{});
    chain(mem, kRoutineTaskInit, 0, 0, 0);
    const PlayerControlResult task = chain(mem, kRoutineTaskCreate, 10, kRoutineRunEnemyAI, 0);
    for (auto _ : state) benchmark::DoNotOptimize(chain(mem, kRoutineTaskNext, task, 0, 0));
}
BENCHMARK(BM_MappedTaskNext);

void BM_NextRandom(benchmark::State& state) {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    RandomState(mem).reset();
    for (auto _ : state) benchmark::DoNotOptimize(nextRandom(mem));
}
BENCHMARK(BM_NextRandom);

}  // namespace

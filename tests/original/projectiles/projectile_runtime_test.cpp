/*
 * Checks the hook layer that withProjectileRuntime puts in front of a chain. The first test calls
 * the layer's routine ids through it and looks for an effect in mapped memory, or a call in the
 * arena's log, that tells the right native from its neighbours. The second test sends ids that are
 * not the layer's and expects them in the log with the same words. Both build a new arena and a
 * new chain for each case, so no case sees what another one wrote.
 */
#include "original/projectiles/projectile_runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fixtures/combat_arena.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/object_record.h"
#include "original/projectiles/projectile_flight.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath::original {
namespace {

using fixtures::CombatArena;
using Call = fixtures::ScriptedRoutines::Call;
using Vec = fixtures::Vec3;

// The affirmative answer of the impact, hit and spawn routines has all 32 bits set; their negative
// answer is 0.
constexpr PlayerControlResult kYes = 0xFFFFFFFF;

// Each routine id of the layer, called through it, has the effect of the native its table names
// (and no other native's), and never reaches the next chain.
TEST(ProjectileLayer, EachRoutineRunsTheNativeItNames) {
    struct Case {
        const char* name;
        std::uint32_t routine;
        std::function<void(CombatArena&, const OriginalHook&)> run;  // sets up, calls, asserts
    } cases[] = {
        {"nextRandom", kRoutineNextRandom,
         [](CombatArena& a, const OriginalHook& chain) {
             // The generator keeps its state in mapped memory. Resetting it first fixes the next
             // draw, so the exact value can be compared.
             RandomState(a.mem).reset();
             EXPECT_EQ(chain(a.mem, kRoutineNextRandom, 0, 0, 0), 0x4375AFA0u);
         }},
        {"stepProjectileBack (record)", kRoutineStepProjectileBack,
         [](CombatArena& a, const OriginalHook& chain) {
             // One step back takes the velocity off the position, axis by axis: 100 - 1, 200 - 2
             // and 300 - 3. Three different speeds would show up mixed axes.
             const auto r = a.records.projectile({.x = 100, .y = 200, .z = 300, .vx = 1, .vy = 2, .vz = 3});
             EXPECT_EQ(chain(a.mem, kRoutineStepProjectileBack, r.address(), 0, 0), 0u);
             EXPECT_EQ(fixtures::positionOf(a.mem, r.address()), (Vec{99, 198, 297}));
         }},
        // Above the ceiling: the cell test puts the record 256 below it, the level test leaves it.
        {"projectileCellImpact (record)", kRoutineProjectileCellImpact,
         [](CombatArena& a, const OriginalHook& chain) {
             const auto r = a.records.projectile({.type = 12, .y = 2000});
             EXPECT_EQ(chain(a.mem, kRoutineProjectileCellImpact, r.address(), 0, 0), kYes);
             EXPECT_EQ(r.position().y(), 1536 - 256);
         }},
        {"projectileLevelImpact (record)", kRoutineProjectileLevelImpact,
         [](CombatArena& a, const OriginalHook& chain) {
             // Same shot as in the cell case. Both natives answer kYes, so the height that stays
             // at 2000 instead of dropping to 1280 is what tells them apart.
             const auto r = a.records.projectile({.type = 12, .y = 2000});
             EXPECT_EQ(chain(a.mem, kRoutineProjectileLevelImpact, r.address(), 0, 0), kYes);
             EXPECT_EQ(r.position().y(), 2000);
         }},
        // Unaimed: an enemy in a cell that shares no visibility bit with the shot's is not tested.
        {"projectileHitsEnemy (record), not aimed", kRoutineProjectileHitsEnemy,
         [](CombatArena& a, const OriginalHook& chain) {
             // With a half width of 1024 the enemy at x 700 reaches back to -324 and so can be hit
             // from another cell, which leaves visibility to decide.
             const auto hidden = a.records.enemy({.kind = 11, .x = 700, .health = 100, .halfWidthX = 1024});
             const auto r = a.records.projectile({.type = 0, .y = 100, .damage = 10});
             // The cells must differ, or clearing the enemy's visibility would clear the shot's as
             // well. A failed ASSERT leaves just this lambda, and the loop below goes on.
             ASSERT_NE(hidden.cell(), r.cell());
             a.mem.write16(hidden.cell() + GridCellLayout::kVisibility, 0);
             EXPECT_EQ(chain(a.mem, kRoutineProjectileHitsEnemy, r.address(), 1, 1), 0u);
             EXPECT_EQ(hidden.health(), 100);
             // Only the visibility word changes between the two calls. With a shared bit the same
             // shot now hits, and its damage of 10 takes 20 off the health.
             a.mem.write16(hidden.cell() + GridCellLayout::kVisibility, 1);
             EXPECT_EQ(chain(a.mem, kRoutineProjectileHitsEnemy, r.address(), 1, 1), kYes);
             EXPECT_EQ(hidden.health(), 80);
         }},
        {"projectileHitsPlayer (record)", kRoutineProjectileHitsPlayer,
         [](CombatArena& a, const OriginalHook& chain) {
             a.setPlayer(0, 0, 0);
             const auto r = a.records.projectile({.type = 0, .y = 100, .damage = 7});
             EXPECT_EQ(chain(a.mem, kRoutineProjectileHitsPlayer, r.address(), 0, 0), kYes);
             EXPECT_EQ(a.routines.calls(), (std::vector<Call>{{kRoutineApplyPlayerDamageMarked, 7, 5, 0}}));
         }},
        {"freeProjectileRecord (record)", kRoutineFreeProjectileRecord,
         [](CombatArena& a, const OriginalHook& chain) {
             const std::uint32_t r = allocProjectileRecord(a.mem);
             EXPECT_EQ(chain(a.mem, kRoutineFreeProjectileRecord, r, 0, 0), 0u);
             EXPECT_EQ(a.mem.read32(layout::kProjectileFreeHead), r);
         }},
        {"resetProjectilePool", kRoutineResetProjectilePool,
         [](CombatArena& a, const OriginalHook& chain) {
             // One record is taken and another linked, so both head words differ from what a reset
             // writes and a reset that did nothing would fail.
             allocProjectileRecord(a.mem);
             linkProjectileRecord(a.mem, allocProjectileRecord(a.mem));
             EXPECT_EQ(chain(a.mem, kRoutineResetProjectilePool, 0, 0, 0), 0u);
             EXPECT_EQ(a.mem.read32(layout::kProjectileFreeHead), 0x3515D4u);
             EXPECT_EQ(a.mem.read32(layout::kProjectileActiveHead), 0u);
         }},
        {"allocProjectileRecord", kRoutineAllocProjectileRecord,
         [](CombatArena& a, const OriginalHook& chain) {
             const std::uint32_t head = a.mem.read32(layout::kProjectileFreeHead);
             EXPECT_EQ(chain(a.mem, kRoutineAllocProjectileRecord, 0, 0, 0), head);
             EXPECT_EQ(a.mem.read32(layout::kProjectileFreeHead), head - ProjectileRecordLayout::kSize);
         }},
        {"linkProjectileRecord (record)", kRoutineLinkProjectileRecord,
         [](CombatArena& a, const OriginalHook& chain) {
             const std::uint32_t r = allocProjectileRecord(a.mem);
             EXPECT_EQ(chain(a.mem, kRoutineLinkProjectileRecord, r, 0, 0), 0u);
             EXPECT_EQ(a.mem.read32(layout::kProjectileActiveHead), r);
         }},
        {"removeProjectileRecord (record)", kRoutineRemoveProjectileRecord,
         [](CombatArena& a, const OriginalHook& chain) {
             const std::uint32_t r = allocProjectileRecord(a.mem);
             linkProjectileRecord(a.mem, r);
             EXPECT_EQ(chain(a.mem, kRoutineRemoveProjectileRecord, r, 0, 0), 0u);
             EXPECT_EQ(a.mem.read32(layout::kProjectileActiveHead), 0u);
             EXPECT_NE(a.mem.read32(layout::kProjectileFreeHead), r);  // removed, not freed
         }},
        {"enemyHitReaction (enemy, record)", kRoutineEnemyHitReaction,
         [](CombatArena& a, const OriginalHook& chain) {
             // The two addresses travel in order, enemy then record. The hit effect gets the
             // record's address, which shows that the second word arrived.
             const auto guard = a.records.enemy({.kind = 11});
             const auto r = a.records.projectile({.type = 0, .y = 100});
             EXPECT_EQ(chain(a.mem, kRoutineEnemyHitReaction, guard.address(), r.address(), 0), 0u);
             EXPECT_EQ(a.routines.calls(), (std::vector<Call>{{kRoutineHitEffect, r.address(), 8, 0}}));
         }},
        {"spawnPlayerProjectile (speed, kind)", kRoutineSpawnPlayerProjectile,
         [](CombatArena& a, const OriginalHook& chain) {
             a.mem.write16(layout::kEyePosition + 2, 608);
             // Kind 1 is built by this layer; a kind whose low byte is 3 would be passed to the
             // next chain instead.
             EXPECT_EQ(chain(a.mem, kRoutineSpawnPlayerProjectile, 100, 1, 0), kYes);
             const ProjectileRecordView shot(a.mem, a.mem.read32(layout::kProjectileActiveHead));
             EXPECT_EQ(shot.type(), 1);
             EXPECT_EQ(shot.damage(), 80);
             // A quarter turn is 1024 units, so 40 units are about 3.5 degrees, and 356 times the
             // cosine of that is about 355.3, stored as 355.
             EXPECT_EQ(shot.velocity().z(), 355);  // 100 + 256, turned 40 to the side
         }},
        {"updateProjectiles (task)", kRoutineUpdateProjectiles,
         [](CombatArena& a, const OriginalHook& chain) {
             constexpr std::uint32_t kTask = 0x311000;
             // The pass stores the task's next link in the task cursor, so finding this address
             // there proves that the first word was used as the task.
             a.mem.write32(kTask + TaskRecordLayout::kNext, 0x310020);
             EXPECT_EQ(chain(a.mem, kRoutineUpdateProjectiles, kTask, 0, 0), 0u);
             EXPECT_EQ(a.mem.read32(layout::kTaskCursor), 0x310020u);
         }},
        // All three words reach the native: the damage kills, and the explosive flag marks the
        // GUARD for removal. The layer answers 0 whatever the death routine answered.
        {"damageEnemy (enemy, damage, explosive)", kRoutineDamageEnemy,
         [](CombatArena& a, const OriginalHook& chain) {
             // Health equals the damage, so 10 - 10 = 0 tests the lowest damage that kills.
             const auto guard = a.records.enemy({.kind = 11, .health = 10});
             a.routines.answer(kRoutineEnemyDeath, 9);
             EXPECT_EQ(chain(a.mem, kRoutineDamageEnemy, guard.address(), 10, 1), 0u);
             EXPECT_EQ(guard.health(), 0);
             EXPECT_NE(guard.flags() & kEnemyFlagRemoveOnDying, 0);
         }},
        {"damageLevelObject (index, damage)", kRoutineDamageLevelObject,
         [](CombatArena& a, const OriginalHook& chain) {
             a.records.object(3, {.type = 25, .hitPoints = 50});
             EXPECT_EQ(chain(a.mem, kRoutineDamageLevelObject, 3, 20, 0), 0u);
             // The routine takes an index, not an address; the record is found again from the
             // table start and index 3. 50 - 20 leaves 30.
             EXPECT_EQ(ObjectRecordView(a.mem, objectRecordAddress(layout::kObjectTable, 3)).hitPoints(), 30);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        const OriginalHook chain = withProjectileRuntime(arena.innermost);
        c.run(arena, chain);
        // The effect alone would not show a native that also passed its call on, so the id must be
        // absent from the innermost log.
        EXPECT_TRUE(arena.routines.callsOf(c.routine).empty());
    }
}

// The routines these natives run through the chain, and the weapon routines of the next layer
// out, are not this layer's: they reach the next chain with their words unchanged.
TEST(ProjectileLayer, OtherRoutinesPassToTheNextChainUnchanged) {
    const std::uint32_t foreign[] = {
        kRoutineProjectileFellThrough, kRoutinePlaySoundAt, kRoutineRenderProjectile, kRoutineProjectileCellTrigger,
        kRoutineEnemyProjectileTrail, kRoutineBouncingExplosiveRemoved, kRoutineHitEffect, kRoutineDetonateExplosion,
        kRoutineExplosionEffect, kRoutineImpactMark, kRoutineApplyPlayerDamageMarked, kRoutineFirePistol,
        kRoutineMuzzleFlash, kRoutineEnemyHurt};
    for (const std::uint32_t routine : foreign) {
        SCOPED_TRACE(routine);
        CombatArena arena;
        arena.routines.answer(routine, 0x77);
        const OriginalHook chain = withProjectileRuntime(arena.innermost);
        // Three different words show up a swap, and 0x77 shows that the next chain's answer comes
        // back as it is. The one-entry log rules out a second call.
        EXPECT_EQ(chain(arena.mem, routine, 0x10, 0x20, 0x30), 0x77u);
        EXPECT_EQ(arena.routines.calls(), (std::vector<Call>{{routine, 0x10, 0x20, 0x30}}));
    }
}

}  // namespace
}  // namespace morvath::original

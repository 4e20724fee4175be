/*
 * Exercises with GoogleTest what happens when a projectile meets an enemy, the player, a level
 * object or the level itself, and what damage follows. Tables of cases put shots just inside and
 * just outside each limit. A new CombatArena supplies the memory, records and grid for each case,
 * so health, timers and the last-hit byte never carry over. Routines under test read and write
 * that memory and pass follow-up work to a hook. The combatChain hook lets hurt and death change
 * the enemy record, while tests using innermost check the recorded calls and their scripted
 * answers.
 */
#include "original/projectiles/projectile_impacts.h"

#include <gtest/gtest.h>

#include "fixtures/combat_arena.h"
#include "original/combat/combat_routines.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::CombatArena;
using Call = fixtures::ScriptedRoutines::Call;

// All bits set means a hit and 0 means a miss. The comparisons use the whole word, so a routine
// answering a plain 1 would fail them.
constexpr PlayerControlResult kHit = 0xFFFFFFFF;

// The mode is a byte in the arena's own memory, so it must be set on that arena before damageEnemy
// runs and ends with the arena.
void setModeFlag(PlayerControlMemory mem) { mem.write8(layout::kNonCampaignModeFlag, 1); }

// The doubling limit is the initial life halved with integer division, and reaching it exactly
// still counts. For 20 the limit is 10, so life 10 doubles 16 to 32 and life 9 does not. For 21
// the limit is also 10, so life 10 turns 96 into 192; an exact half of 10.5 would have refused it.
TEST(ProjectileHitsEnemy, BulletDamageIsDoubledWhileTheShotHasHalfItsLifeLeft) {
    struct Case {
        const char* name;
        std::uint8_t type, life, initialLife;
        std::int16_t damage, expectedLoss;
    } cases[] = {
        {"pistol at life 20 of 20 deals 32", 0, 20, 20, 16, 32},
        {"pistol at life 10 of 20 still deals 32", 0, 10, 20, 16, 32},
        {"pistol at life 9 of 20 deals 16", 0, 9, 20, 16, 16},
        {"odd initial life rounds down: 10 of 21", 2, 10, 21, 96, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        // 500 health survives the largest loss in the table, 192, so the enemy ends in the hurt
        // state and not in the dying one.
        const auto guard = arena.records.enemy({.kind = 11, .health = 500});
        const auto shot = arena.records.projectile(
            {.type = c.type, .y = 100, .damage = c.damage, .life = c.life, .initialLife = c.initialLife});
        EXPECT_EQ(projectileHitsEnemy(arena.mem, shot.address(), arena.combatChain, false), kHit);
        EXPECT_EQ(guard.health(), 500 - c.expectedLoss);
        EXPECT_EQ(guard.aiState(), static_cast<std::uint8_t>(EnemyAiState::Hurt));
    }
}

// Type 12 takes away exactly the target's current health, so even a GUARD with 3000 ends at 0 and
// not below. The QUEEN is the exception and takes ordinary doubled damage: 1000 - 2 * 320 = 360.
// The removal flag goes with the kind as well as the death, since a COLONIST dies without it.
TEST(ProjectileHitsEnemy, ThrownExplosivesDealTheTargetsHealthExceptToTheQueen) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::int16_t health, healthAfter;
        bool removeFlag;
        // 7 is the dying state and 6 the hurt state, so the surviving QUEEN ends in 6.
        std::uint8_t stateAfter;
    } cases[] = {
        {"a GUARD dies whatever its health, marked for removal", 11, 3000, 0, true, 7},
        {"the QUEEN takes twice the charge's damage and keeps the flag clear", 7, 1000, 360, false, 6},
        {"a COLONIST dies but is not marked", 10, 50, 0, false, 7},
        {"a LEAPER is marked", 2, 20, 0, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        const auto e = arena.records.enemy({.kind = c.kind, .health = c.health, .bodyHeight = 1536});
        // Life 0 of 0 still meets the half-life rule because 0 is not below 0 / 2. That is why the
        // QUEEN loses 640 and not 320.
        const auto charge =
            arena.records.projectile({.type = 12, .y = 100, .damage = 320, .life = 0, .initialLife = 0});
        EXPECT_EQ(projectileHitsEnemy(arena.mem, charge.address(), arena.combatChain, false), kHit);
        EXPECT_EQ(e.health(), c.healthAfter);
        EXPECT_EQ((e.flags() & kEnemyFlagRemoveOnDying) != 0, c.removeFlag);
        EXPECT_EQ(e.aiState(), c.stateAfter);
    }
}

// Piercing means the walk over the enemies goes on after a hit, so one shot can damage several.
// The shotgun also widens the box it tests: an enemy 300 to the side is reached by type 1 but not
// by type 4, although both pierce.
TEST(ProjectileHitsEnemy, ShotgunAndAutogunPierceOtherShotsStopAtTheFirst) {
    struct Case {
        const char* name;
        std::uint8_t type;
        std::int16_t secondX;
        bool secondHit;
        // Position in the enemy list of the last enemy hit. A piercing shot overwrites it with
        // each further hit, so it ends at 1 when both are struck.
        std::uint8_t lastHitIndex;
    } cases[] = {
        {"shotgun hits both overlapping enemies", 1, 100, true, 1},
        {"autogun hits both", 4, 100, true, 1},
        {"carbine stops at the first", 2, 100, false, 0},
        {"shotgun tests doubled extents: 300 to the side still hits", 1, 300, true, 1},
        {"autogun extents are not doubled: 300 to the side misses", 4, 300, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        const auto first = arena.records.enemy({.kind = 12, .health = 500});
        const auto second = arena.records.enemy({.kind = 12, .x = c.secondX, .health = 500});
        const auto shot = arena.records.projectile({.type = c.type, .y = 100, .damage = 10});
        EXPECT_EQ(projectileHitsEnemy(arena.mem, shot.address(), arena.combatChain, false), kHit);
        // Damage 10 costs 20 here because the record's default life satisfies the half-life
        // doubling. The same 500 to 480 step marks a hit in the tests below.
        EXPECT_EQ(first.health(), 480);
        EXPECT_EQ(second.health(), c.secondHit ? 480 : 500);
        EXPECT_EQ(arena.mem.read8(ImpactLayout::kLastHitEnemy), c.lastHitIndex);
    }
}

// An unaimed shot needs a visibility bit common to its own cell and the enemy's: 0x0101 and 0x0001
// share one, 0x0100 and 0x0001 share none. An aimed shot skips that check and is limited by
// distance from the player instead. Hurt enemies and harmless shots are ruled out before any
// damage, so the result is 0 and not a hit without effect.
TEST(ProjectileHitsEnemy, EligibilityVisibilityAndAimedRange) {
    struct Case {
        const char* name;
        bool aimed;
        std::uint16_t enemyCellVisibility;
        std::uint8_t aiState;
        std::uint8_t harmless;
        std::int16_t enemyZ;  // the player stands at z = -3000
        bool hit;
    } cases[] = {
        {"unaimed shot reaches an enemy whose cell shares a visibility bit", false, 0x0101, 0, 0, 0, true},
        {"unaimed shot skips an enemy in a cell it cannot see", false, 0x0100, 0, 0, 0, false},
        {"aimed shot ignores visibility", true, 0x0100, 0, 0, 0, true},
        {"aimed shot reaches 5099 ahead of the eye", true, 0x0001, 0, 0, 2099, true},
        {"aimed shot stops short of 5100 ahead", true, 0x0001, 0, 0, 2100, false},
        {"a hurt enemy (state 6) is not tested", false, 0x0001, 6, 0, 0, false},
        {"a harmless shot hits nothing", false, 0x0001, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The grid needs 25 cells a side here because the farthest enemy stands at z = 2100, which
        // is row 16.
        CombatArena arena(25);
        arena.setPlayer(0, 0, -3000);
        // The enemy stands at the east edge of its cell; the shot, 10 further east, in the next cell.
        const auto e = arena.records.enemy({.kind = 11, .x = 250, .z = c.enemyZ, .health = 500, .aiState = c.aiState});
        const int column = arena.centre();
        // World zero lies in the middle of the grid, so half its width, 25 * 256 = 6400, is added
        // before dividing by the cell size of 512. For z = 0 that gives 6400 >> 9 = 12, the centre
        // row, and for z = 2099 it gives 8499 >> 9 = 16.
        const int row = static_cast<int>((c.enemyZ + 25 * 256) >> 9);
        arena.editCell(column, row, [&](GridCell& cell) { cell.visibility = c.enemyCellVisibility; });
        const auto shot =
            arena.records.projectile({.type = 0, .x = 260, .y = 100, .z = c.enemyZ, .damage = 10, .harmless = c.harmless});
        // The two cells must differ, or the write below would replace the enemy's visibility mask
        // with the shot's and the unaimed cases would prove nothing.
        ASSERT_NE(shot.cell(), e.cell());
        arena.mem.write16(shot.cell() + GridCellLayout::kVisibility, 0x0001);
        EXPECT_EQ(projectileHitsEnemy(arena.mem, shot.address(), arena.combatChain, c.aimed), c.hit ? kHit : 0u);
        EXPECT_EQ(e.health(), c.hit ? 480 : 500);
    }
}

// The enemy stands at the origin with the shot inside its box; the player stands so that the enemy
// lies just inside or just beyond 5100 along the view the angles give (the eye is 768 above the feet).
TEST(ProjectileHitsEnemy, AimedRangeFollowsTheViewAngles) {
    struct Case {
        const char* name;
        std::int16_t yaw, pitch;
        // Feet position. The eye is at py + 768, so -5867 puts it at -5099, which is 5099 below
        // the enemy; a negative pitch looks up and a positive one looks down.
        std::int16_t px, py, pz;
        bool hit;
    } cases[] = {
        {"yaw 1024: 5099 along -x is in reach", 1024, 0, 5099, 0, 0, true},
        {"yaw 1024: 5100 along -x is not", 1024, 0, 5100, 0, 0, false},
        {"yaw 3072: 5099 along +x is in reach", 3072, 0, -5099, 0, 0, true},
        {"yaw 3072: 5100 along +x is not", 3072, 0, -5100, 0, 0, false},
        {"yaw 512: 3606 on both axes is 5099.65 ahead", 512, 0, 3606, 0, -3606, true},
        {"yaw 512: 3607 on both axes is 5101.07 ahead", 512, 0, 3607, 0, -3607, false},
        {"pitch -1024: 5099 above the eye is in reach", 0, -1024, 0, -5867, 0, true},
        {"pitch -1024: 5100 above the eye is not", 0, -1024, 0, -5868, 0, false},
        {"pitch 512: 3606 below the eye and ahead is 5099.65", 0, 512, 0, 2838, -3606, true},
        {"pitch 512: 3607 below the eye and ahead is 5101.07", 0, 512, 0, 2839, -3607, false},
        {"far behind the eye is never cut", 0, 0, 0, 0, 6000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        arena.setPlayer(c.px, c.py, c.pz);
        arena.mem.write16(layout::kViewAngle, static_cast<std::uint16_t>(c.yaw));
        arena.mem.write16(ImpactLayout::kViewPitch, static_cast<std::uint16_t>(c.pitch));
        const auto e = arena.records.enemy({.kind = 11, .health = 500});
        // The shot is 100 above the enemy's position, yet the limits come out exact only when
        // measured to the enemy. With pitch -1024 the shot itself would be 5199 away and the 5099
        // case would miss.
        const auto shot = arena.records.projectile({.type = 2, .y = 100, .damage = 10});
        EXPECT_EQ(projectileHitsEnemy(arena.mem, shot.address(), arena.combatChain, true), c.hit ? kHit : 0u);
        EXPECT_EQ(e.health(), c.hit ? 480 : 500);
    }
}

// The enemy stands at the origin with a body height of 512; the shot flies 100 to the side.
TEST(ProjectileHitsEnemy, VerticalReachOfTheBox) {
    struct Case {
        const char* name;
        std::uint8_t kind, type;
        bool aimed;
        std::int16_t enemyY, shotY;
        bool hit;
    } cases[] = {
        {"511 above the feet is inside", 11, 2, false, 0, 511, true},
        {"512 above is outside", 11, 2, false, 0, 512, false},
        {"511 below is inside too", 11, 2, false, 0, -511, true},
        {"the shotgun doubles the height: 1023 above", 11, 1, false, 0, 1023, true},
        {"a difference of 40000 stays a large distance", 11, 2, false, -20000, 20000, false},
        {"aimed at a COLONIST: up to 1023 above", 10, 2, true, 0, 1023, true},
        {"aimed at a COLONIST: 1024 above is outside", 10, 2, true, 0, 1024, false},
        {"aimed at a COLONIST: 511 below is inside", 10, 2, true, 0, -511, true},
        {"aimed at a COLONIST: 512 below is outside", 10, 2, true, 0, -512, false},
        {"an unaimed shot at a COLONIST uses the height", 10, 2, false, 0, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        // 3000 behind the enemy keeps the aimed cases well inside the 5100 range, so only the
        // height decides them.
        arena.setPlayer(0, 0, -3000);
        const auto e = arena.records.enemy({.kind = c.kind, .y = c.enemyY, .health = 500, .bodyHeight = 512});
        const auto shot = arena.records.projectile({.type = c.type, .x = 100, .y = c.shotY, .damage = 10});
        EXPECT_EQ(projectileHitsEnemy(arena.mem, shot.address(), arena.combatChain, c.aimed), c.hit ? kHit : 0u);
        EXPECT_EQ(e.health(), c.hit ? 480 : 500);
    }
}

// The walk advances its position for an enemy it passes over as well, so the last-hit byte is a
// place in the list and not a count of tested enemies. If skipping did not count, the second enemy
// would be reported as 0. Being passed over also differs from being immune: the QUEEN with
// recovery 5 loses nothing, but she still stops the pistol shot and shields the enemy behind her
// in the list.
TEST(ProjectileHitsEnemy, SkippedEnemiesStillCountInTheListPosition) {
    struct Case {
        const char* name;
        std::uint8_t firstKind;
        // Both coordinates must be -1 for the enemy to be passed over; with x = -1 and z = 0 it is
        // an ordinary target.
        std::int16_t firstX, firstZ;
        std::uint16_t firstRecovery;
        bool firstHit;
    } cases[] = {
        {"a held QUEEN (recovery 0xFFFF) is passed over", 7, 0, 0, 0xFFFF, false},
        {"a QUEEN in a short recovery is tested (and immune)", 7, 0, 0, 5, true},
        {"an enemy at x = z = -1 is passed over", 11, -1, -1, 0, false},
        {"x = -1 alone is not enough", 11, -1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        arena.records.enemy({.kind = c.firstKind, .x = c.firstX, .z = c.firstZ, .health = 500,
                             .recoveryTimer = c.firstRecovery});
        const auto second = arena.records.enemy({.kind = 11, .health = 500});
        const auto shot = arena.records.projectile({.type = 0, .y = 100, .damage = 10});
        EXPECT_EQ(projectileHitsEnemy(arena.mem, shot.address(), arena.combatChain, false), kHit);
        EXPECT_EQ(second.health(), c.firstHit ? 500 : 480) << "a pistol shot stops at the first enemy hit";
        EXPECT_EQ(arena.mem.read8(ImpactLayout::kLastHitEnemy), c.firstHit ? 0 : 1);
    }
}

// The report depends on health going from above 0 to 0 or less through this hit. An enemy that
// starts at 0 never makes that crossing, so its death is not reported.
TEST(ProjectileHitsEnemy, FlameKillIsReportedOnce) {
    struct Case {
        const char* name;
        std::int16_t health;
        int reports;
    } cases[] = {
        {"a flame that kills reports it once", 10, 1},
        {"a flame that only hurts reports nothing", 100, 0},
        {"an enemy already at 0 health dies without a report", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        const auto e = arena.records.enemy({.kind = 4, .health = c.health});
        const auto flame = arena.records.projectile({.type = 3, .y = 100, .damage = 16});
        projectileHitsEnemy(arena.mem, flame.address(), arena.combatChain, false);
        // Only the calls of this one routine are picked out, so other calls made during the hit do
        // not affect the count.
        const auto reports = arena.routines.callsOf(kRoutineReportFlameKill);
        ASSERT_EQ(static_cast<int>(reports.size()), c.reports);
        if (c.reports == 1) {
            EXPECT_EQ(reports[0], (Call{kRoutineReportFlameKill, e.address(), 0, 0}));
        }
    }
}

// Immunity comes from a running recovery timer, from states 6 and 7, or from state 4 when the kind
// is COLONIST. The call answers 0 whether or not damage was applied, so only the health tells the
// cases apart.
TEST(DamageEnemy, RecoveringHurtDyingAndGuardingColonistsTakeNoDamage) {
    struct Case {
        const char* name;
        std::uint8_t kind, aiState;
        std::uint16_t recovery;
        bool modeFlag;
        bool damaged;
    } cases[] = {
        {"an enemy in recovery is immune", 11, 0, 5, false, false},
        {"a hurt enemy (state 6) is immune", 11, 6, 0, false, false},
        {"a dying enemy (state 7) is immune", 11, 7, 0, false, false},
        {"a COLONIST in state 4 is immune", 10, 4, 0, false, false},
        {"a COLONIST in state 3 is not", 10, 3, 0, false, true},
        {"a GUARD in state 4 is not", 11, 4, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        const auto e = arena.records.enemy({.kind = c.kind, .health = 100, .aiState = c.aiState, .recoveryTimer = c.recovery});
        EXPECT_EQ(damageEnemy(arena.mem, e.address(), 30, 0, arena.combatChain), 0u);
        EXPECT_EQ(e.health(), c.damaged ? 70 : 100);
    }
}

// The mode check comes before the recovery check: the GUARD has a recovery of 9 and would
// otherwise be immune, yet the routine is still called. The guarding COLONIST is turned away
// earlier still, with 0 and no call. In this mode the enemy's health is left untouched here.
TEST(DamageEnemy, InTheSlotModeDamageGoesToItsRoutineExceptForAGuardingColonist) {
    for (std::uint8_t kind : {std::uint8_t{11}, std::uint8_t{10}}) {
        CombatArena arena;
        setModeFlag(arena.mem);
        arena.routines.answer(kRoutineModeEnemyDamage, 77);
        // The mode routine gets this list position as its first argument, not the enemy's record
        // address, so the byte must be right before damageEnemy is called.
        arena.mem.write8(ImpactLayout::kLastHitEnemy, 3);
        const auto e = arena.records.enemy({.kind = kind, .health = 100, .aiState = 4, .recoveryTimer = 9});
        // Damage is signed 16 bits and is sign-extended for the call, so -2 arrives as 0xFFFFFFFE
        // and not as 0x0000FFFE.
        const PlayerControlResult result = damageEnemy(arena.mem, e.address(), -2, 0, arena.innermost);
        EXPECT_EQ(e.health(), 100);
        if (kind == 11) {
            EXPECT_EQ(result, 77u);
            EXPECT_EQ(arena.routines.calls(), (std::vector<Call>{{kRoutineModeEnemyDamage, 3, 0xFFFFFFFE, 0}}));
        } else {
            EXPECT_EQ(result, 0u);
            EXPECT_TRUE(arena.routines.calls().empty());
        }
    }
}

// The answer of the hurt or death routine becomes the answer of damageEnemy. Health goes 40, 30,
// 0: at 30 the QUEEN is still above the cue's limit of 25, so the cue comes only with the second
// hit, ahead of the death routine.
TEST(DamageEnemy, EndsInTheHurtOrDeathRoutineThroughTheChain) {
    CombatArena arena;
    arena.routines.answer(kRoutineEnemyHurt, 5).answer(kRoutineEnemyDeath, 6);
    const auto e = arena.records.enemy({.kind = 7, .health = 40});
    // The scripted hurt routine only records the call and answers. It sets neither state 6 nor a
    // recovery timer, and so the second hit can land right away.
    EXPECT_EQ(damageEnemy(arena.mem, e.address(), 10, 0, arena.innermost), 5u);
    EXPECT_EQ(damageEnemy(arena.mem, e.address(), 30, 0, arena.innermost), 6u);
    EXPECT_EQ(arena.routines.calls(),
              (std::vector<Call>{{kRoutineEnemyHurt, e.address(), 0, 0}, {kRoutineSoundCue, 32, 0, 0}, {kRoutineEnemyDeath, e.address(), 0, 0}}))
        << "the QUEEN's cue 32 once her health is 25 or less";
}

// The box is not symmetric in height: the shot must be from 0 to 1024 above the feet, both ends
// included. To the sides the difference must be below 256 in either direction on x and on z.
TEST(ProjectileHitsPlayer, BoxIsUpTo1024AboveTheFeetAnd255ToEachSide) {
    struct Case {
        const char* name;
        std::int16_t dx, dy, dz;
        bool hit;
    } cases[] = {
        {"1024 above and 255 to the side hits", 255, 1024, 0, true},
        {"255 behind hits", 0, 0, -255, true},
        {"1025 above misses", 0, 1025, 0, false},
        {"256 to the side misses", 256, 0, 0, false},
        {"256 along z misses", 0, 10, 256, false},
        {"1 below the feet misses", 0, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        // A position away from the origin makes the test depend on differences; a box taken around
        // world zero would fail.
        arena.setPlayer(100, 50, -100);
        const auto shot = arena.records.projectile({.type = 9,
                                                    .x = static_cast<std::int16_t>(100 + c.dx),
                                                    .y = static_cast<std::int16_t>(50 + c.dy),
                                                    .z = static_cast<std::int16_t>(-100 + c.dz),
                                                    .damage = 7});
        EXPECT_EQ(projectileHitsPlayer(arena.mem, shot.address(), arena.innermost), c.hit ? kHit : 0u);
        // One hit makes exactly one damage call and a miss makes none.
        EXPECT_EQ(arena.routines.calls().size(), c.hit ? 1u : 0u);
    }
}

// The shot's type picks the damage routine. Type 5 hands over its heading of 1500, while type 14
// takes the marked route without one. Damage is sign-extended, so -3 becomes 0xFFFFFFFD, and it is
// not doubled as it is against enemies.
TEST(ProjectileHitsPlayer, EnemyShotsKickOtherShotsMark) {
    CombatArena arena;
    arena.setPlayer(0, 0, 0);
    const auto enemyShot = arena.records.projectile({.type = 5, .y = 100, .damage = -3, .heading = 1500});
    const auto spit = arena.records.projectile({.type = 14, .y = 100, .damage = 12});
    projectileHitsPlayer(arena.mem, enemyShot.address(), arena.innermost);
    projectileHitsPlayer(arena.mem, spit.address(), arena.innermost);
    EXPECT_EQ(arena.routines.calls(),
              (std::vector<Call>{{kRoutineApplyPlayerDamageWithKick, 0xFFFFFFFD, 1500, 3}, {kRoutineApplyPlayerDamageMarked, 12, 5, 0}}));
}

// Hit points are stored as they come out, without stopping at 0: 16 - 40 leaves -24. Reaching 0 or
// less sets the destroyed flag and starts a countdown from 1 to 8. The flag is looked at first, so
// a second blow changes neither the hit points nor the countdown.
TEST(DamageLevelObject, DestroysAtZeroAndIgnoresWhatIsDestroyed) {
    struct Case {
        const char* name;
        std::int16_t hitPoints, damage;
        std::uint8_t flags;
        std::int16_t hitPointsAfter;
        bool destroyed;
    } cases[] = {
        {"exactly to 0 destroys", 16, 16, 0, 0, true},
        {"below 0 destroys", 16, 40, 0, -24, true},
        {"1 left survives", 17, 16, 0, 1, false},
        {"already destroyed changes nothing", 16, 16, kObjectFlagDestroyed, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        const auto o = arena.records.object(5, {.type = 25, .hitPoints = c.hitPoints, .flags = c.flags});
        damageLevelObject(arena.mem, 5, c.damage, arena.innermost);
        EXPECT_EQ(o.hitPoints(), c.hitPointsAfter);
        EXPECT_EQ(o.isDestroyed(), c.destroyed);
        if (c.destroyed && c.flags == 0) {
            // Only the range is checked, because the starting value is not one fixed number.
            EXPECT_GE(o.countdown(), 1);
            EXPECT_LE(o.countdown(), 8);
        } else {
            EXPECT_EQ(o.countdown(), 0);
        }
    }
}

// The projectile flies in the centre cell with floor code 4 (height 128) and ceiling 1536.
TEST(ProjectileLevelImpact, CellTypesOccupantsAndHeights) {
    struct Case {
        const char* name;
        std::uint8_t cellType, occupant;
        std::uint8_t shotType;
        std::int16_t y;
        std::int16_t damage;
        bool hit;
        std::int16_t objectLoss;
    } cases[] = {
        {"a solid cell stops everything", 20, 0, 0, 500, 10, true, 0},
        {"wall 29 takes bullet damage", 0, 29, 1, 500, 10, true, 10},
        {"wall 29 stops a flame without damage", 0, 29, 3, 500, 10, true, 0},
        {"wall 28 takes 16 times an enemy shot", 0, 28, 5, 500, 3, true, 48},
        {"wall 28 takes plain bullet damage", 0, 28, 0, 500, 3, true, 3},
        {"object 21 breaks only to the autogun", 0, 21, 4, 500, 10, true, 10},
        {"object 21 ignores the pistol", 0, 21, 0, 500, 10, true, 0},
        {"a crate is hit up to 1024 above the floor", 0, 25, 0, 128 + 1024, 10, true, 10},
        {"above a crate's band the shot flies on", 0, 25, 0, 128 + 1025, 10, false, 0},
        {"another object's band is 512", 0, 20, 0, 128 + 513, 10, false, 0},
        {"the pistol does not damage a barrel", 0, 23, 0, 200, 10, true, 0},
        {"the shotgun damages a barrel", 0, 23, 1, 200, 10, true, 10},
        {"a barrel in a solid cell is still damaged", 20, 23, 1, 200, 10, true, 10},
        {"below the floor hits", 0, 0, 0, 127, 10, true, 0},
        {"on the floor flies on", 0, 0, 0, 128, 10, false, 0},
        {"quiet floor: below 384 above it hits", 9, 0, 0, 128 + 383, 10, true, 0},
        {"molten floor: 255 above hits", 8, 0, 0, 128 + 255, 10, true, 0},
        {"molten floor: 256 above flies on", 8, 0, 0, 128 + 256, 10, false, 0},
        {"at the ceiling flies on", 0, 0, 0, 1536, 10, false, 0},
        {"above the ceiling hits", 0, 0, 0, 1537, 10, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        const int m = arena.centre();
        arena.editCell(m, m, [&](GridCell& cell) {
            cell.type = c.cellType;
            cell.floor = 4;
        });
        // The record keeps type 20 in every case while the cell's occupant code varies, so the
        // results follow the cell and not the object's own type.
        const auto o = arena.records.object(9, {.type = 20, .hitPoints = 100});
        arena.editCell(m, m, [&](GridCell& cell) {
            cell.occupant = c.occupant;
            // The index links the cell to record 9, which is where damage to the occupant lands.
            cell.occupantIndex = 9;
        });
        const auto shot = arena.records.projectile({.type = c.shotType, .y = c.y, .damage = c.damage});
        EXPECT_EQ(projectileLevelImpact(arena.mem, shot.address(), arena.innermost), c.hit ? kHit : 0u);
        EXPECT_EQ(o.hitPoints(), 100 - c.objectLoss);
    }
}

// Explosives damage the occupant where there is one to damage, then step back by one tick's
// velocity and detonate there. A hit need not detonate: wall 28 only takes the damage, and above
// the ceiling the shot is moved to 1536 - 256 = 1280 without exploding. Type 6 is reported as a
// hit there too but keeps its height.
TEST(ProjectileCellImpact, ExplosivesDamageStepBackAndDetonate) {
    struct Case {
        const char* name;
        std::uint8_t cellType, occupant;
        std::uint8_t shotType;
        std::int16_t y;
        PlayerControlResult result;
        bool detonates;
        std::int16_t objectLoss;
        std::int16_t yAfter;  // before any step back
    } cases[] = {
        {"a solid cell detonates", 20, 0, 11, 500, kHit, true, 0, 500},
        {"a barrel in a solid cell is damaged within 512 of the floor", 20, 23, 11, 640, kHit, true, 10, 640},
        {"a barrel in a solid cell above 512 is not", 20, 23, 11, 641, kHit, true, 0, 641},
        {"object 21 is damaged and detonates", 0, 21, 12, 500, kHit, true, 10, 500},
        {"wall 28 is damaged without detonating", 0, 28, 12, 500, kHit, false, 10, 500},
        {"a crate in its band is damaged and detonates", 0, 25, 19, 1000, kHit, true, 10, 1000},
        {"below the ceiling nothing happens", 0, 0, 11, 1536, 0, false, 0, 1536},
        {"above the ceiling drops 256 under it", 0, 0, 11, 1600, kHit, false, 0, 1280},
        {"a bouncing explosive above the ceiling stays", 0, 0, 6, 1600, kHit, false, 0, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        const int m = arena.centre();
        const auto o = arena.records.object(9, {.type = 20, .hitPoints = 100});
        arena.editCell(m, m, [&](GridCell& cell) {
            cell.type = c.cellType;
            cell.floor = 4;
            cell.occupant = c.occupant;
            cell.occupantIndex = 9;
        });
        // Moving +600 along x this tick: a step back returns it to the cell at column m - 1.
        const auto shot = arena.records.projectile({.type = c.shotType, .x = 10, .y = c.y, .vx = 600, .damage = 10});
        EXPECT_EQ(projectileCellImpact(arena.mem, shot.address(), arena.innermost), c.result);
        EXPECT_EQ(o.hitPoints(), 100 - c.objectLoss);
        const auto detonations = arena.routines.callsOf(kRoutineDetonateExplosion);
        // This has to stop the case on a mismatch, because the first call is read below.
        ASSERT_EQ(detonations.size(), c.detonates ? 1u : 0u);
        if (c.detonates) {
            EXPECT_EQ(shot.position().x(), 10 - 600);
            // Stepping back from 10 to -590 crosses the centre cell's edge at -256. The stored
            // cell must follow the position, since the detonation routine is given both.
            EXPECT_EQ(shot.cell(), arena.records.cellAtColumnRow(m - 1, m));
            EXPECT_EQ(detonations[0], (Call{kRoutineDetonateExplosion, shot.positionAddress(), shot.cell(), 0}));
        } else {
            EXPECT_EQ(shot.position().x(), 10);
        }
        EXPECT_EQ(shot.position().y(), c.yAfter);
    }
}

// The burst lifts the height by its argument, 30 + 512 = 542, and sign-extends the coordinates, so
// x = -5 arrives as 0xFFFFFFFB. The mark's second argument follows the cell type: 9 gives 1, 8
// gives 2 and the plain type 0 gives 0. Stopping the shot clears its velocity and adds no call to
// the list.
TEST(ProjectileEffects, BurstMarkAndStop) {
    CombatArena arena;
    const int m = arena.centre();
    const auto shot = arena.records.projectile({.x = -5, .y = 30, .z = 7, .vx = 1, .vy = 2, .vz = 3});
    projectileBurst(arena.mem, shot.address(), 512, arena.innermost);
    for (std::uint8_t type : {std::uint8_t{9}, std::uint8_t{8}, std::uint8_t{0}}) {
        arena.editCell(m, m, [&](GridCell& cell) { cell.type = type; });
        projectileImpactMark(arena.mem, shot.address(), arena.innermost);
    }
    stopProjectile(arena.mem, shot.address());
    EXPECT_EQ(arena.routines.calls(), (std::vector<Call>{{kRoutineExplosionEffect, 0xFFFFFFFB, 542, 7},
                                                         {kRoutineImpactMark, shot.address(), 1, 0},
                                                         {kRoutineImpactMark, shot.address(), 2, 0},
                                                         {kRoutineImpactMark, shot.address(), 0, 0}}));
    EXPECT_EQ(shot.velocity().x(), 0);
    EXPECT_EQ(shot.velocity().y(), 0);
    EXPECT_EQ(shot.velocity().z(), 0);
}

// Coordinates count from the grid's corner, 512 to a cell, and height codes stand for 32 units
// each: floor 2 is 64 and ceiling 40 is 1280. A '-' cell raises its floor by 128 once z is more
// than 256 into the cell, so 256 gives 64 and 257 gives 192. The ceiling ignores that step. The
// last argument selects floor with 0 and ceiling with 1.
TEST(LevelHeightAt, FloorShapesCeilingAndOutsideTheGrid) {
    CombatArena arena;
    arena.editCell(1, 2, [](GridCell& cell) {
        cell.type = '-';
        cell.floor = 2;
        cell.ceiling = 40;
    });
    EXPECT_EQ(levelHeightAt(arena.mem, 512 + 10, 1024 + 256, 0), 64);
    EXPECT_EQ(levelHeightAt(arena.mem, 512 + 10, 1024 + 257, 0), 64 + 128);
    EXPECT_EQ(levelHeightAt(arena.mem, 512 + 10, 1024 + 257, 1), 1280);
    // Positions outside the grid answer 0, even for the ceiling, so a 0 does not by itself mean a
    // floor at height 0.
    EXPECT_EQ(levelHeightAt(arena.mem, 9 * 512, 0, 1), 0);
    EXPECT_EQ(levelHeightAt(arena.mem, 0xFFFFFFFF, 0, 0), 0);
}

// The native wrappers take raw 32-bit arguments and must narrow them first. Damage 0xFFFF0005
// counts as 5, leaving 95, and object 0x103 with damage 0x10020 means record 3 and 32, leaving 50
// - 32 = 18. With the high bits kept, the wrong record or amount would be used.
TEST(ProjectileImpactNatives, AnswerAsTheProjectileLayerTableSays) {
    CombatArena arena;
    const auto guard = arena.records.enemy({.kind = 11, .health = 100});
    arena.records.object(3, {.type = 25, .hitPoints = 50});
    const auto shot = arena.records.projectile({.type = 0, .y = 100, .damage = 10});
    const HookCall damage{arena.mem, arena.combatChain, guard.address(), 0xFFFF0005, 0};
    EXPECT_EQ(damageEnemyNative(damage), 0u) << "the layer answers 0 whatever the hurt routine answered";
    EXPECT_EQ(guard.health(), 95);
    const HookCall object{arena.mem, arena.combatChain, 0x103, 0x10020, 0};
    EXPECT_EQ(damageLevelObjectNative(object), 0u);
    EXPECT_EQ(ObjectRecordView(arena.mem, objectRecordAddress(layout::kObjectTable, 3)).hitPoints(), 18)
        << "low byte of the index, low 16 bits of the damage";
    // The damage above ran the hurt routine, and an enemy in state 6 is not tested by a shot.
    // Without this reset the last check would find no hit.
    guard.setRecoveryTimer(0);
    guard.setAiState(0);
    const HookCall hits{arena.mem, arena.combatChain, shot.address(), 0, 0};
    EXPECT_EQ(projectileHitsEnemyNative(hits), kHit);
}

// A record address only 8 bytes before the end of the image makes the field reads run past it,
// which must surface as an exception and not as a stray read.
TEST(ProjectileImpacts, RecordOutsideTheImageThrows) {
    CombatArena arena;
    EXPECT_THROW(projectileHitsPlayer(arena.mem, kMappedImageSize - 8, arena.innermost), std::out_of_range);
    const auto guard = arena.records.enemy({.kind = 11, .health = 100});
    // An empty hook is noticed only when it is called: the enemy survives with 99 health, and the
    // hand-over to the hurt routine then throws.
    EXPECT_THROW(damageEnemy(arena.mem, guard.address(), 1, 0, OriginalHook{}), std::bad_function_call);
}

}  // namespace
}  // namespace morvath::original

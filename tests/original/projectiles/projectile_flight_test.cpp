/*
 * Drives whole projectile passes over a prepared memory image and checks movement, level hits,
 * target hits, type rules, sounds and the order of reports. A test describes a shot as a Flight,
 * launchRecord writes it into a pool record and links it, updateProjectiles runs one pass, and the
 * assertions read the record, the active list and the log of routine calls. The first group shares
 * a fixture room that is reset for each table row; the later ones build a combat arena per case.
 * Setup has to come before the launch, since it resets the pool, the player position and the
 * random state.
 */
#include "original/projectiles/projectile_flight.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "fixtures/combat_arena.h"
#include "fixtures/projectile_room.h"
#include "fixtures/scripted_routines.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "original/projectiles/projectile_runtime.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath::original {
namespace {

using fixtures::activeProjectiles;
using fixtures::positionOf;
using fixtures::setPlayerPosition;
using fixtures::velocityOf;
using Scripted = fixtures::ScriptedRoutines;
using RoutineCall = Scripted::Call;
using Vec = fixtures::Vec3;

constexpr std::uint32_t kTask = 0x351900;

// What a test puts in flight: the state the record has when its turn begins (the velocity has
// already been added to the position by then).
struct Flight {
    // The default shot hangs in open air, and its type does nothing in these tests but fall by 4
    // each tick.
    std::uint8_t type = 30;
    Vec at{0, 512, 0};
    Vec velocity{0, 0, 0};
    std::uint8_t life = 100;
    std::int16_t bounce = 0;
    std::int16_t damage = 1;
};

// Allocates and links a record holding `f`, as it stands when its turn begins.
std::uint32_t launchRecord(PlayerControlMemory mem, const Flight& f) {
    const std::uint32_t record = allocProjectileRecord(mem);
    const ProjectileRecordView r(mem, record);
    r.setType(f.type);
    r.setLife(f.life);
    r.setInitialLife(f.life);
    r.setBounce(f.bounce);
    r.setDamage(f.damage);
    r.setHarmless(0);
    const ProjectileVectorView p = r.position(), v = r.velocity();
    // The pass adds the velocity before the record's turn, so it is taken off here: a shot wanted
    // at x 1100 with velocity 200 is stored at 900.
    p.setX(static_cast<std::int16_t>(f.at[0] - f.velocity[0]));
    p.setY(static_cast<std::int16_t>(f.at[1] - f.velocity[1]));
    p.setZ(static_cast<std::int16_t>(f.at[2] - f.velocity[2]));
    v.setX(f.velocity[0]);
    v.setY(f.velocity[1]);
    v.setZ(f.velocity[2]);
    // Linked only after its fields are filled. Linking puts the record at the head of the active
    // list, so the shot launched last has its turn first.
    linkProjectileRecord(mem, record);
    return record;
}

// The projectile room (world x 0 in column 4, a raised cell at column 5 and a wall at column 6 of
// row 4), a pool reset, and the flight gate open.
class ProjectileFlightTest : public ::testing::Test, protected fixtures::ProjectileRoom {
protected:
    void SetUp() override {
        resetPool();
        mem.write8(ProjectileFlightLayout::kRenderGate, ProjectileFlightLayout::kObjectsMove);
        // The pass leaves this next pointer in the task cursor, where the closed-gate test looks
        // for it.
        mem.write32(kTask + TaskRecordLayout::kNext, 0x310020);
        setPlayerPosition(mem, -2000, 0, -2000);  // out of every shot's way unless a test moves it
        // Type rules that draw random numbers then see the same sequence in each case, whatever
        // ran before.
        RandomState(mem).reset();
    }

    std::uint32_t launch(const Flight& f) { return launchRecord(mem, f); }

    void tick(bool sweep = false, const ProjectileReport& report = {}) {
        updateProjectiles(mem, kTask, hooks, sweep, report);
    }
    // Looks the record up in the active list instead of reading its fields, because a freed record
    // keeps its old contents.
    bool active(std::uint32_t record) const {
        const auto list = activeProjectiles(mem);
        return std::find(list.begin(), list.end(), record) != list.end();
    }
};

TEST_F(ProjectileFlightTest, ClosedGateOrEmptyListWritesOnlyTheCursor) {
    struct Case {
        const char* name;
        bool gateOpen;
        bool withRecord;
    } cases[] = {{"gate bit 0 clear", false, true}, {"no active record", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest calls SetUp once per test, so the loops over cases call it again to give each row
        // a fresh pool, gate, player position and random state.
        SetUp();
        // 0xFE sets every bit except bit 0, so the row fails if the gate is tested as merely
        // non-zero.
        mem.write8(ProjectileFlightLayout::kRenderGate, c.gateOpen ? 0x01 : 0xFE);
        // A moving shot, so that a pass which ignored the gate would change its position bytes.
        if (c.withRecord) launch({.velocity = {5, 5, 5}});
        // A value the pass has to replace even when it moves nothing.
        mem.write32(layout::kTaskCursor, 0xDEAD);
        std::vector<std::uint8_t> before(mem.data, mem.data + mem.size);
        int reports = 0;
        tick(true, [&](std::uint32_t, bool) { ++reports; });

        EXPECT_EQ(mem.read32(layout::kTaskCursor), 0x310020u);
        // The cursor is the one word allowed to change, so the expected copy gets 0x00310020 in
        // little-endian order, 20 00 31 00, before the whole images are compared.
        before[layout::kTaskCursor] = 0x20;
        before[layout::kTaskCursor + 1] = 0x00;
        before[layout::kTaskCursor + 2] = 0x31;
        before[layout::kTaskCursor + 3] = 0x00;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), mem.data));
        EXPECT_EQ(reports, 0);
        EXPECT_TRUE(log.calls().empty());
    }
}

TEST_F(ProjectileFlightTest, ModeFlagMovesEveryVectorTwice) {
    const std::uint32_t live = launch({.type = 30, .at = {0, 512, 0}, .velocity = {10, 0, -6}});
    // A free record's vectors move as well.
    const std::uint32_t spare = allocProjectileRecord(mem);
    // Allocated and freed again without ever being linked: the record is not active, yet its
    // velocity stays in place and still moves its position.
    ProjectileRecordView(mem, spare).velocity().setX(7);
    freeProjectileRecord(mem, spare);

    mem.write8(layout::kNonCampaignModeFlag, 1);
    tick();
    // launchRecord stored x as -10, and two additions of 10 end at 10. The height is still 512
    // because the fall changes only the velocity of this tick, which shows in the next one.
    EXPECT_EQ(positionOf(mem, live), (Vec{10, 512, -6}));
    // From 0, two steps of 7.
    EXPECT_EQ(ProjectileRecordView(mem, spare).position().x(), 14);

    mem.write8(layout::kNonCampaignModeFlag, 0);
    tick();
    EXPECT_EQ(positionOf(mem, live), (Vec{20, 508, -12}));  // once, and falling by 4 since
}

// A swept shot tests the level and the enemies at every sub-step; the cell trigger runs at
// each sub-step and once after the loop.
TEST_F(ProjectileFlightTest, SweepSubStepsFollowTheLongestComponent) {
    // The path is cut into steps of at most 64 along its longest component: 256 / 64 is 4, while
    // 257 needs 5. In that row the whole parts of 51.4, 102.8, 154.2 and 205.6 are added to the
    // start at -257, which gives -206, -155, -103 and -52. The vertical row moves x by only 2 at a
    // time, because y sets the number of steps.
    struct Case {
        const char* name;
        Vec velocity;
        bool modeFlag;
        std::vector<std::int16_t> xs;  // x at each sub-step
    } cases[] = {
        {"256 takes 4", {256, 0, 0}, false, {-192, -128, -64, 0, 0}},
        {"257 takes 5", {257, 0, 0}, false, {-206, -155, -103, -52, 0, 0}},
        {"a vertical 256 takes 4", {8, -256, 0}, false, {-6, -4, -2, 0, 0}},
        {"zero velocity takes 1", {0, 0, 0}, false, {0, 0}},
        {"the mode flag doubles the path", {128, 0, 0}, true, {-192, -128, -64, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // SetUp leaves the log alone, so it is replaced by hand; otherwise calls and handlers of
        // the previous row would still be there.
        log = Scripted();
        mem.write8(layout::kNonCampaignModeFlag, c.modeFlag ? 1 : 0);
        // launchRecord takes off the velocity once, but the flag adds it twice. Starting the
        // flagged row at -128 stores -256, so its path also ends at 0.
        const Vec start{static_cast<std::int16_t>(c.modeFlag ? -c.velocity[0] : 0), 512, 0};
        const std::uint32_t r = launch({.type = 0, .at = start, .velocity = c.velocity});
        std::vector<std::int16_t> xs;
        log.onCall(kRoutineProjectileCellTrigger, [&](const RoutineCall& call) {
            xs.push_back(positionOf(mem, call.a0)[0]);
            return PlayerControlResult{0};
        });
        tick(true);
        EXPECT_EQ(xs, c.xs);
        EXPECT_TRUE(active(r));
        // Drawing happens once per turn, not once per sub-step.
        EXPECT_EQ(log.callsOf(kRoutineRenderProjectile).size(), 1u);
    }
}

TEST_F(ProjectileFlightTest, SweptShotStopsAtTheWallItWouldHavePassed) {
    // From x 900 to 1100 in steps of 50: 950 and 1000 lie in the raised cell, 1050 in the wall.
    const std::uint32_t r = launch({.type = 2, .at = {1100, 512, 100}, .velocity = {200, 0, 0}});
    // The address is read before the pass because the sound call is expected to carry it.
    const std::uint32_t position = ProjectileRecordView(mem, r).positionAddress();
    tick(true);
    EXPECT_FALSE(active(r));
    EXPECT_EQ(mem.read32(layout::kProjectileFreeHead), r);
    // The shot stays at the sub-step that met the wall, without a step back, and freeing the
    // record leaves its position readable.
    EXPECT_EQ(positionOf(mem, r)[0], 1050);
    // One call each for 950 and 1000. The level is tested before the trigger, so the sub-step in
    // the wall runs none, and the call after the loop is skipped as well.
    EXPECT_EQ(log.callsOf(kRoutineProjectileCellTrigger).size(), 2u);
    EXPECT_EQ(log.callsOf(kRoutineImpactMark).size(), 1u);
    EXPECT_EQ(log.callsOf(kRoutinePlaySoundAt), (std::vector<RoutineCall>{{kRoutinePlaySoundAt, 36, position, 0}}));
    EXPECT_EQ(log.callsOf(kRoutineRenderProjectile).size(), 0u);
}

// Each row: one landing of a thrown explosive on flat floor, or a steep one into a raised cell.
TEST_F(ProjectileFlightTest, ThrownExplosiveLandings) {
    // The object comes to lie 32 above the floor, so y 20 over floor 0 counts as landed and is
    // lifted to 32, while y 32 is still in the air. With bounce 9 the rebound gives 9, and the
    // fall of the same tick leaves 8 for type 12 and 7 for type 13, which falls by 2. From 5
    // upwards the bounce then drops by 2; below 5 it stays and the sideways speed is halved, -101
    // becoming -51.
    struct Case {
        const char* name;
        Vec at;          // where the turn finds it
        Vec velocity;
        std::int16_t bounce;
        bool detonates;
        Vec velocityAfter;
        std::int16_t bounceAfter;
        std::int16_t yAfter;
        // Rows that name no type use the player's explosive; 13 is the enemy grenade.
        std::uint8_t type = 12;
    } cases[] = {
        // A landing sets vy to the rebound, and the fall of that same tick takes 1 from it.
        {"flat landing rebounds and loses 2", {0, 20, 0}, {100, -20, 40}, 9, false, {100, 8, 40}, 7, 32},
        {"bounce 5 still loses 2", {0, 20, 0}, {100, -20, 40}, 5, false, {100, 4, 40}, 3, 32},
        {"below 5 the slide halves", {0, 20, 0}, {100, -20, 40}, 4, false, {50, 3, 20}, 4, 32},
        {"halving rounds down", {0, 20, 0}, {-101, -20, 3}, 3, false, {-51, 2, 1}, 3, 32},
        {"in the air it falls by 1", {0, 32, 0}, {100, -20, 40}, 9, false, {100, -21, 40}, 9, 32},
        {"an enemy grenade lands and falls by 2", {0, 20, 0}, {100, -20, 40}, 9, false, {100, 7, 40}, 7, 32, 13},
        {"an enemy grenade in the air falls by 2", {0, 40, 0}, {100, -20, 40}, 9, false, {100, -22, 40}, 9, 40, 13},
        {"64 under a raised floor still bounces", {1 * 512 + 100, 192, 0}, {0, -20, 0}, 9, false, {0, 8, 0}, 7, 288},
        {"65 under a raised floor detonates", {1 * 512 + 100, 191, 0}, {0, -20, 0}, 9, true, {}, 0, 0},
    };
    // The raised floor is at 256, so y 192 lies 64 below it and is lifted to 288, while 191 lies
    // 65 below it and counts as running into the side of the step.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        log = Scripted();
        const std::uint32_t r = launch({.type = c.type, .at = c.at, .velocity = c.velocity, .bounce = c.bounce});
        tick();
        EXPECT_EQ(active(r), !c.detonates);
        EXPECT_EQ(log.callsOf(kRoutineDetonateExplosion).size(), c.detonates ? 1u : 0u);
        if (c.detonates) {
            // stepped back first, then detonated, then the burst 512 above
            const auto bursts = log.callsOf(kRoutineExplosionEffect);
            ASSERT_EQ(bursts.size(), 1u);
            // For the detonating row this is 191 + 20 + 512 = 723: the height before the step,
            // plus the raise of the burst.
            EXPECT_EQ(bursts[0].a1, static_cast<std::uint32_t>(c.at[1] - c.velocity[1] + 512));
            // The record has ended here, so the values after the landing are left empty in that
            // row and must not be compared.
            continue;
        }
        EXPECT_EQ(velocityOf(mem, r), c.velocityAfter);
        EXPECT_EQ(ProjectileRecordView(mem, r).bounce(), c.bounceAfter);
        EXPECT_EQ(positionOf(mem, r)[1], c.yAfter);
        // A mark is expected only if the landing lifted the object. At y 32 the height before and
        // after is the same, so the row in the air expects none.
        EXPECT_EQ(log.callsOf(kRoutineImpactMark).size(), c.at[1] < c.yAfter ? 1u : 0u);
    }
}

TEST_F(ProjectileFlightTest, BouncerComesToRestAndEndsNextTickThroughItsRemovalRoutine) {
    // In the air this type takes its vertical step twice: 70 with another -20 is 50, below its
    // resting height of 64. A landing costs 8 of the bounce, so 10 leaves 2.
    const std::uint32_t r = launch({.type = 6, .at = {0, 70, 0}, .velocity = {30, -20, 30}, .bounce = 10});
    tick();
    ASSERT_TRUE(active(r));
    EXPECT_EQ(velocityOf(mem, r), (Vec{0, 0, 0}));  // bounce 2 is below 4: at rest
    EXPECT_EQ(positionOf(mem, r)[1], 64);
    // Coming to rest does not end the record yet; it is still drawn for this tick, and the next
    // turn finds it without speed.
    EXPECT_EQ(log.callsOf(kRoutineBouncingExplosiveRemoved).size(), 0u);

    tick();
    EXPECT_FALSE(active(r));
    // Called with the record itself, once, although the record is back at the head of the free
    // list when the pass returns.
    EXPECT_EQ(log.callsOf(kRoutineBouncingExplosiveRemoved), (std::vector<RoutineCall>{{kRoutineBouncingExplosiveRemoved, r, 0, 0}}));
    EXPECT_EQ(mem.read32(layout::kProjectileFreeHead), r);
}

TEST_F(ProjectileFlightTest, SoundingBouncerPlaysItsLandingSound) {
    const std::uint32_t r = launch({.type = 15, .at = {0, 70, 0}, .velocity = {0, -20, 0}, .bounce = 30});
    tick();
    // The last argument is 1 here, while the impact sounds of shots pass 0.
    EXPECT_EQ(log.callsOf(kRoutinePlaySoundAt),
              (std::vector<RoutineCall>{{kRoutinePlaySoundAt, 109, ProjectileRecordView(mem, r).positionAddress(), 1}}));
    // The bounce of 30 less the 8 lost in landing; this time enough is left to go up again.
    EXPECT_EQ(velocityOf(mem, r)[1], 22);
}

// One tick of each remaining type rule from a given state.
TEST_F(ProjectileFlightTest, TypeRulesMoveFallAndEnd) {
    // Type 7 treats a vertical speed of 0 as rest and ends, even with sideways speed left. A speed
    // of 4 less the fall of 4 would be exactly 0 at the top of its arc, so the rule puts -2 there
    // and the object keeps falling.
    struct Case {
        const char* name;
        // Life is counted down before the type rule reads it. Type 14 launched with 12 is at 11 in
        // its turn and gains 10 in vy, with 13 it is at 12 and does not. Type 16 loses 2 each
        // tick, so 21 becomes 19 and it starts to sink, while 22 becomes 20.
        Flight flight;
        bool ends;
        Vec velocityAfter;
        // The height after the turn, which differs from the launch height where a rule moves the
        // object: 1100 is pulled down to 1024, 100 is raised to 128, and type 6 adds its second
        // step of 10 to 512.
        std::int16_t yAfter;
        std::uint32_t routineRun = 0;  // a routine the rule must have run, 0 for none
    } cases[] = {
        {"7 falls by 4", {.type = 7, .at = {0, 512, 0}, .velocity = {3, -10, 0}}, false, {3, -14, 0}, 512},
        {"7 at 4 turns to -2", {.type = 7, .at = {0, 512, 0}, .velocity = {0, 4, 0}}, false, {0, -2, 0}, 512},
        {"7 below the floor stops", {.type = 7, .at = {0, -5, 0}, .velocity = {3, -10, 3}}, false, {0, 0, 0}, -5},
        {"7 at rest ends", {.type = 7, .at = {0, 512, 0}, .velocity = {3, 0, 3}}, true, {}, 0},
        {"8 falls by 4", {.type = 8, .at = {0, 512, 0}, .velocity = {0, -10, 0}}, false, {0, -14, 0}, 512},
        {"8 under the floor ends", {.type = 8, .at = {0, -1, 0}, .velocity = {0, -10, 0}}, true, {}, 0,
         kRoutineProjectileFellThrough},
        {"20 falls by 6", {.type = 20, .at = {0, 512, 0}, .velocity = {0, -10, 0}}, false, {0, -16, 0}, 512},
        {"21 falls by 6", {.type = 21, .at = {0, 512, 0}, .velocity = {0, -10, 0}}, false, {0, -16, 0}, 512},
        {"22 falls by 4", {.type = 22, .at = {0, 512, 0}, .velocity = {0, -10, 0}}, false, {0, -14, 0}, 512},
        {"6 in the air takes a second vertical step", {.type = 6, .at = {0, 512, 0}, .velocity = {0, 10, 0}}, false,
         {0, 6, 0}, 522},
        {"14 climbs from life 11", {.type = 14, .at = {0, 512, 0}, .velocity = {0, 5, 0}, .life = 12}, false,
         {0, 15, 0}, 512},
        {"14 above life 11 keeps its speed", {.type = 14, .at = {0, 512, 0}, .velocity = {0, 5, 0}, .life = 13},
         false, {0, 5, 0}, 512},
        {"16 ages twice and sinks from life 19", {.type = 16, .at = {0, 512, 0}, .velocity = {0, 5, 7}, .life = 21},
         false, {0, 3, 0}, 512},
        {"16 above life 19 keeps its speed", {.type = 16, .at = {0, 512, 0}, .velocity = {0, 5, 20}, .life = 22},
         false, {0, 5, 20}, 512},
        {"17 rebounds off the ceiling band", {.type = 17, .at = {0, 1100, 0}, .velocity = {0, 20, 0}}, false,
         {-10, -10, 15}, 1024},
        {"18 rebounds off the floor band", {.type = 18, .at = {0, 100, 0}, .velocity = {0, -21, 0}}, false,
         {10, 10, -5}, 128},
        {"18 between the bands flies on", {.type = 18, .at = {0, 600, 0}, .velocity = {1, -21, 2}}, false,
         {1, -21, 2}, 600},
        {"a flame into a wall steps back and stops", {.type = 3, .at = {1100, 512, 100}, .velocity = {100, 0, 0}},
         false, {0, 0, 0}, 512},
        {"an enemy shot into a wall ends", {.type = 5, .at = {1100, 512, 100}, .velocity = {100, 0, 0}}, true, {}, 0,
         kRoutineImpactMark},
        {"an enemy shot in the open trails", {.type = 5, .at = {0, 512, 0}, .velocity = {100, 0, 0}}, false,
         {100, 0, 0}, 512, kRoutineEnemyProjectileTrail},
        {"an unswept shot into a wall ends with a mark", {.type = 0, .at = {1100, 512, 100}, .velocity = {100, 0, 0}},
         true, {}, 0, kRoutineImpactMark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        log = Scripted();
        const std::uint32_t r = launch(c.flight);
        tick();
        EXPECT_EQ(active(r), !c.ends);
        if (c.routineRun != 0) {
            // Exactly one call, so a rule that ran its routine twice would fail as well.
            EXPECT_EQ(log.callsOf(c.routineRun).size(), 1u);
        }
        // An ended record has no state worth comparing, so those rows leave the expected velocity
        // and height empty.
        if (c.ends) continue;
        EXPECT_EQ(velocityOf(mem, r), c.velocityAfter);
        EXPECT_EQ(positionOf(mem, r)[1], c.yAfter);
        // A surviving record is drawn once and nothing else is drawn, whichever rule it went
        // through.
        EXPECT_EQ(log.callsOf(kRoutineRenderProjectile), (std::vector<RoutineCall>{{kRoutineRenderProjectile, r, 0, 0}}));
    }
}

TEST_F(ProjectileFlightTest, ShotsThatHitThePlayerEnd) {
    // Type 5 reports its hit through a routine of its own; the other types here share one.
    struct Case {
        std::uint8_t type;
        std::uint32_t damageRoutine;
    } cases[] = {{5, kRoutineApplyPlayerDamageWithKick}, {9, kRoutineApplyPlayerDamageMarked}, {10, kRoutineApplyPlayerDamageMarked}, {13, kRoutineApplyPlayerDamageMarked}, {14, kRoutineApplyPlayerDamageMarked},
                 {16, kRoutineApplyPlayerDamageMarked}, {17, kRoutineApplyPlayerDamageMarked}, {18, kRoutineApplyPlayerDamageMarked}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        SetUp();
        log = Scripted();
        // Has to follow SetUp, which moves the player away to (-2000, 0, -2000). The shot passes
        // 100 to the side in x and z, so it needs no exact match to hit.
        setPlayerPosition(mem, 100, 0, 100);
        const std::uint32_t r = launch({.type = c.type, .at = {0, 512, 0}, .velocity = {0, -1, 0}, .damage = 7});
        tick();
        EXPECT_FALSE(active(r));
        EXPECT_EQ(log.callsOf(c.damageRoutine).size(), 1u);
    }
}

// Falling objects, bouncers and type 8 have no player test: they pass through the player.
TEST_F(ProjectileFlightTest, TypesWithoutAPlayerTestPassThroughThePlayer) {
    // These types are checked against a player standing exactly under them, the position most
    // likely to show a hit.
    for (const std::uint8_t type : {6, 7, 8, 20, 22}) {
        SCOPED_TRACE(static_cast<int>(type));
        SetUp();
        log = Scripted();
        setPlayerPosition(mem, 0, 0, 0);
        // The small downward speed matters: type 7 ends by itself at vertical speed 0, and that
        // would look like a hit on the player.
        const std::uint32_t r = launch({.type = type, .at = {0, 512, 0}, .velocity = {0, -1, 0}, .damage = 7});
        tick();
        EXPECT_TRUE(active(r));
        EXPECT_TRUE(log.callsOf(kRoutineApplyPlayerDamageMarked).empty());
    }
}

TEST_F(ProjectileFlightTest, AnEmptyChainThrowsAtTheFirstRoutineItRuns) {
    const std::uint32_t r = launch({.type = 30});
    std::vector<std::pair<std::uint32_t, bool>> seen;
    // The hook is an empty std::function, which throws when called. A shot of type 30 in open air
    // needs no routine until it is drawn, so the pass gets that far.
    EXPECT_THROW(updateProjectiles(mem, kTask, OriginalHook{}, false,
                                   [&](std::uint32_t record, bool starting) { seen.emplace_back(record, starting); }),
                 std::bad_function_call);
    // The closing report arrives although the turn ended in an exception.
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, bool>>{{r, true}, {r, false}}));
    EXPECT_EQ(velocityOf(mem, r)[1], -4);  // the fall came before the drawing call that threw
}

TEST_F(ProjectileFlightTest, RecordsOutsideTheGridEnd) {
    // The room is 8 cells of 512 wide, from -2048 to 2047. At 2048 the column would be (2048 +
    // 2048) / 512 = 8, one past the last. At -2049 the sum is -1, which a division rounding
    // towards zero would put into column 0, so this row shows that the left side is tested as
    // well.
    struct Case {
        const char* name;
        std::int16_t x, z;
        bool ends;
    } cases[] = {
        {"last column stays", 2047, 0, false},
        {"x on the far edge ends", 2048, 0, true},
        {"z on the far edge ends", 0, 2048, true},
        {"first column stays", -2048, 0, false},
        {"left of the grid ends", -2049, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Without velocity the shot is tested at exactly the given position.
        const std::uint32_t r = launch({.type = 30, .at = {c.x, 512, c.z}});
        tick();
        EXPECT_EQ(active(r), !c.ends);
    }
}

// A record in flight in a combat arena (open 9 x 9 cells, world (0, 0) at the centre), with the
// flight gate open.
std::uint32_t launchInArena(const fixtures::CombatArena& arena, const Flight& f) {
    const PlayerControlMemory mem = arena.mem;
    mem.write8(ProjectileFlightLayout::kRenderGate, ProjectileFlightLayout::kObjectsMove);
    // No test that launches through here looks at the cursor, so the next pointer can be 0.
    mem.write32(kTask + TaskRecordLayout::kNext, 0);
    return launchRecord(mem, f);
}

// A shot that strikes the level plays 37 in cells of type 8 and 9, else 35 in missions 12 to 21,
// else 36; its mark names the surface of the cell.
TEST(ProjectileFlightSounds, ImpactSoundFollowsTheCellTypeAndTheMission) {
    // The cell type decides before the mission does: in mission 15 a wall would give 35, but cells
    // of type 8 and 9 give 37. Missions 11, 12, 21 and 22 stand on both sides of the two limits.
    // The surface number is 1 for type 9, 2 for type 8 and 0 for the wall.
    struct Case {
        const char* name;
        std::uint8_t cellType;
        std::uint32_t mission;
        std::uint32_t sound;
        std::uint32_t surface;
    } cases[] = {
        {"a wall in mission 0", 20, 0, 36, 0},     {"a wall in mission 11", 20, 11, 36, 0},
        {"a wall in mission 12", 20, 12, 35, 0},   {"a wall in mission 21", 20, 21, 35, 0},
        {"a wall in mission 22", 20, 22, 36, 0},   {"type 9 low down in mission 15", 9, 15, 37, 1},
        {"type 8 low down in mission 15", 8, 15, 37, 2}, {"type 8 low down in mission 0", 8, 0, 37, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Swept and unswept shots find the level by different paths through the pass, and both
        // must give the same sound and mark.
        for (const bool sweep : {false, true}) {
            SCOPED_TRACE(sweep ? "swept" : "not swept");
            fixtures::CombatArena arena;
            // The shot starts and ends its short path in the centre cell, so changing this one
            // cell is enough to make it strike.
            arena.editCell(arena.centre(), arena.centre(), [&](GridCell& cell) { cell.type = c.cellType; });
            arena.mem.write32(ProjectileFlightLayout::kMissionIndex, c.mission);
            const std::uint32_t r = launchInArena(arena, {.type = 0, .at = {0, 100, 0}, .velocity = {0, 0, 10}});
            updateProjectiles(arena.mem, kTask, arena.innermost, sweep, {});
            EXPECT_EQ(activeProjectiles(arena.mem), std::vector<std::uint32_t>{});
            const std::uint32_t position = ProjectileRecordView(arena.mem, r).positionAddress();
            EXPECT_EQ(arena.routines.callsOf(kRoutinePlaySoundAt),
                      (std::vector<RoutineCall>{{kRoutinePlaySoundAt, c.sound, position, 0}}));
            EXPECT_EQ(arena.routines.callsOf(kRoutineImpactMark), (std::vector<RoutineCall>{{kRoutineImpactMark, r, c.surface, 0}}));
        }
    }
}

// A thrown explosive that reaches its target steps back, bursts there and detonates; the enemy
// grenade, whose target is the player, detonates without the burst.
TEST(ProjectileFlightExplosives, ATargetHitStepsBackBurstsAndDetonates) {
    // Both kinds are stored at y 110, moved to 100 by the pass and found touching their target
    // there. Stepping back by the velocity returns them to 110, where the effects take place.
    struct Case {
        const char* name;
        std::uint8_t type;
        bool burst;
    } cases[] = {{"a seismic charge on a GUARD", 12, true}, {"an enemy grenade on the player", 13, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::CombatArena arena;
        if (c.type == 13) {
            arena.setPlayer(0, 0, 0);
        } else {
            arena.records.enemy({.kind = 11, .health = 40});
        }
        const std::uint32_t r =
            launchInArena(arena, {.type = c.type, .at = {0, 100, 0}, .velocity = {0, -10, 0}, .damage = 25});
        updateProjectiles(arena.mem, kTask, arena.innermost, false, {});
        EXPECT_TRUE(activeProjectiles(arena.mem).empty());
        EXPECT_EQ(positionOf(arena.mem, r), (Vec{0, 110, 0}));
        // Only these two effects are kept, in the order they ran, so the comparison also proves
        // that the burst comes before the detonation, while other calls made on a hit do not
        // disturb it.
        std::vector<RoutineCall> effects;
        for (const auto& call : arena.routines.calls()) {
            if (call.routine == kRoutineExplosionEffect || call.routine == kRoutineDetonateExplosion) effects.push_back(call);
        }
        const ProjectileRecordView view(arena.mem, r);
        std::vector<RoutineCall> expected;
        // The arguments are the position after the step back. There is no raise by 512 here,
        // unlike the burst of a steep landing.
        if (c.burst) expected.push_back({kRoutineExplosionEffect, 0, 110, 0});
        expected.push_back({kRoutineDetonateExplosion, view.positionAddress(), view.cell(), 0});
        EXPECT_EQ(effects, expected);
    }
}

// A swept shot stops at the first sub-step that reaches an enemy: no further sub-step, no last
// cell trigger, no drawing.
TEST(ProjectileFlightSweep, ShotEndsAtTheSubStepThatHitsAnEnemy) {
    // The shot flies from z 0 to 256 in four steps of 64. The trigger still runs at 192, where the
    // enemy is hit, so within a sub-step it comes before the enemy test.
    struct Case {
        const char* name;
        bool enemy;
        std::vector<std::int16_t> triggerZs;
        bool ends;
    } cases[] = {
        {"an enemy 400 ahead is hit at the third of four sub-steps", true, {64, 128, 192}, true},
        {"without it the shot flies the whole path", false, {64, 128, 192, 256, 256}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::CombatArena arena;
        const auto guard = c.enemy ? arena.records.enemy({.kind = 11, .z = 400, .health = 500})
                                   : EnemyRecord(arena.mem, 0);
        launchInArena(arena, {.type = 2, .at = {0, 100, 256}, .velocity = {0, 0, 256}, .life = 28, .damage = 96});
        std::vector<std::int16_t> zs;
        arena.routines.onCall(kRoutineProjectileCellTrigger, [&](const RoutineCall& call) {
            zs.push_back(positionOf(arena.mem, call.a0)[2]);
            return PlayerControlResult{0};
        });
        updateProjectiles(arena.mem, kTask, arena.innermost, true, {});
        EXPECT_EQ(zs, c.triggerZs);
        EXPECT_EQ(activeProjectiles(arena.mem).empty(), c.ends);
        EXPECT_EQ(arena.routines.callsOf(kRoutineRenderProjectile).size(), c.ends ? 0u : 1u);
        if (c.enemy) {
            // 500 less twice 96. A second hit in the same pass would take off another 192, so this
            // also proves that the shot struck once.
            EXPECT_EQ(guard.health(), 500 - 192);  // the full-life carbine shot deals double
        }
    }
}

TEST_F(ProjectileFlightTest, LastLifeEndsTheRecordAndDetonatesExplosives) {
    const std::uint32_t shot = launch({.type = 0, .life = 1});
    // Type 19 stands for the explosives. One detonation and one burst are expected for two ended
    // records, so the plain shot must cause neither.
    const std::uint32_t charge = launch({.type = 19, .life = 1});
    tick(true);
    EXPECT_FALSE(active(shot));
    EXPECT_FALSE(active(charge));
    EXPECT_EQ(log.callsOf(kRoutineDetonateExplosion).size(), 1u);
    EXPECT_EQ(log.callsOf(kRoutineExplosionEffect).size(), 1u);
}

TEST_F(ProjectileFlightTest, ReportsEachRecordAroundItsTurnInListOrder) {
    const std::uint32_t first = launch({.type = 30});
    // Linked last, so it comes first in the list. The pass must still reach the other record after
    // this one has been freed during its turn.
    const std::uint32_t second = launch({.type = 0, .life = 1});  // ends in its turn
    std::vector<std::pair<std::uint32_t, bool>> seen;
    tick(true, [&](std::uint32_t r, bool starting) { seen.emplace_back(r, starting); });
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, bool>>{
                        {second, true}, {second, false}, {first, true}, {first, false}}));
}

TEST_F(ProjectileFlightTest, AFailingTurnIsReportedBeforeTheErrorLeaves) {
    launch({.type = 30});
    const std::uint32_t bad = launch({.type = 30});
    // Changed only after the launch, because launching writes the position through this address.
    // The record is at the head of the list, so it fails before the other one has had its turn.
    ProjectileRecordView(mem, bad).setPositionAddress(kMappedImageSize - 2);  // its z lies outside
    std::vector<std::pair<std::uint32_t, bool>> seen;
    EXPECT_THROW(tick(false, [&](std::uint32_t r, bool starting) { seen.emplace_back(r, starting); }),
                 std::out_of_range);
    // The other record does not appear at all: the error ends the pass, but only after the failing
    // turn has been closed.
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, bool>>{{bad, true}, {bad, false}}));
}

}  // namespace
}  // namespace morvath::original

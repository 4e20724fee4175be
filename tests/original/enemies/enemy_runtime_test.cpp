/*
 * Shows that the enemy layer answers its own routine ids and hands other ids on to the function
 * beneath it. Each case arranges a room, calls one id through the whole chain and checks both the
 * result and an effect in memory. The scripted routines at the bottom record what reaches them, so
 * an id that slips through the layer is seen there even if its result happens to be right.
 */
#include "original/enemies/enemy_runtime.h"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures/enemy_room.h"
#include "original/enemies/enemy_pool.h"
#include "original/image/image_layout.h"
#include "original/level/level_header.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::EnemyRoom;
using fixtures::LevelBuilder;
using Call = fixtures::ScriptedRoutines::Call;

// Every id of the layer, reached through the chain and shown by its effect.
TEST(WithEnemyRuntime, EveryNativeIsReachedThroughTheLayer) {
    // One row per routine id. `arrange` returns the three call arguments, and `check` may be empty
    // where the result alone proves that the routine ran.
    struct Case {
        const char* name;
        std::uint32_t routine;
        // Prepares the room and returns the call's arguments.
        std::function<std::array<std::uint32_t, 3>(EnemyRoom&, EnemyRecord)> arrange;
        PlayerControlResult result;
        std::function<void(EnemyRoom&, EnemyRecord)> check;
    } cases[] = {
        {"resetEnemyPool", kRoutineResetEnemyPool,
         [](EnemyRoom&, EnemyRecord) { return std::array<std::uint32_t, 3>{}; }, 0,
         [](EnemyRoom& room, EnemyRecord) { EXPECT_EQ(room.free().size(), 128u); }},
        {"enemyHealthForDifficulty", kRoutineEnemyHealthForDifficulty,
         [](EnemyRoom& room, EnemyRecord) {
             // The room's entry has strength 2 and the difficulty is 0, so the expected result is
             // 2 * 16 = 32.
             return std::array<std::uint32_t, 3>{LevelHeaderView(room.mem).spawnTable(), 0, 0};
         },
         32, [](EnemyRoom&, EnemyRecord) {}},
        {"spawnEnemyRecord", kRoutineSpawnEnemyRecord,
         [](EnemyRoom& room, EnemyRecord) {
             // The pool and the table address are set by hand, because the spawn routine needs
             // both and no set up has run in this room. After the reset the first free record is
             // 127, which is the expected result.
             room.call(kRoutineResetEnemyPool);
             room.mem.write32(EnemyPoolLayout::kSpawnTable, LevelHeaderView(room.mem).spawnTable());
             return std::array<std::uint32_t, 3>{0, 0, 0};
         },
         enemyRecordAddress(layout::kEnemyPool, 127),
         [](EnemyRoom& room, EnemyRecord) { EXPECT_EQ(room.active().size(), 1u); }},
        {"installSpawnEntries, spawning through the layer again", kRoutineInstallSpawnEntries,
         [](EnemyRoom& room, EnemyRecord) {
             // The second argument is the number of entries to install. The entry's counter equals
             // its target, so it spawns at once.
             room.call(kRoutineResetEnemyPool);
             return std::array<std::uint32_t, 3>{LevelHeaderView(room.mem).spawnTable(), 1, 0};
         },
         0, [](EnemyRoom& room, EnemyRecord) { EXPECT_EQ(room.active().size(), 1u); }},
        {"setupLevelSpawns", kRoutineSetupLevelSpawns,
         [](EnemyRoom&, EnemyRecord) { return std::array<std::uint32_t, 3>{}; }, 0,
         [](EnemyRoom& room, EnemyRecord) {
             EXPECT_EQ(room.active().size(), 1u);
             EXPECT_EQ(room.free().size(), 127u);
         }},
        {"updateEnemyFacing", kRoutineUpdateEnemyFacing,
         [](EnemyRoom&, EnemyRecord e) {
             // 255 is no valid view, which forces the update to start a sequence.
             e.setSpriteView(255);
             return std::array<std::uint32_t, 3>{e.address(), 0, 0};
         },
         0, [](EnemyRoom& room, EnemyRecord e) { EXPECT_EQ(room.sequencesStarted(e.address()).size(), 1u); }},
        {"targetWithinStep", kRoutineTargetWithinStep,
         [](EnemyRoom&, EnemyRecord e) {
             // A step of 50 just covers the remaining 50, so this is the boundary at which the
             // target still counts as reached.
             e.setVelocityX(50);
             e.setTargetDeltaX(50);
             return std::array<std::uint32_t, 3>{e.address(), 0, 0};
         },
         0xFFFFFFFF, [](EnemyRoom&, EnemyRecord) {}},
        {"turnEnemyToward", kRoutineTurnEnemyToward,
         [](EnemyRoom&, EnemyRecord e) {
             e.setTurnRate(512);
             // The set upper half must be ignored; a routine that used all 32 bits would store or
             // compare a wrong heading.
             return std::array<std::uint32_t, 3>{e.address(), 0xFFFF0000u | 4000u, 0};
         },
         0, [](EnemyRoom&, EnemyRecord e) { EXPECT_EQ(e.wantedHeading(), 4000) << "the low 16 bits are the wanted heading"; }},
        {"targetZoneWaypoint", kRoutineTargetZoneWaypoint,
         [](EnemyRoom&, EnemyRecord e) {
             e.setZone(0);
             return std::array<std::uint32_t, 3>{e.address(), 0, 0};
         },
         0, [](EnemyRoom& room, EnemyRecord e) { EXPECT_EQ(e.targetX(), room.records.centreX(5)); }},
        {"enemySeesPlayer", kRoutineEnemySeesPlayer,
         [](EnemyRoom&, EnemyRecord e) {
             // True has two forms in this layer: seeing the player gives 1, while hearing it and
             // reaching a target give 0xFFFFFFFF. The cases compare the exact value.
             e.setViewHalfAngle(256);
             return std::array<std::uint32_t, 3>{e.address(), 0, 0};
         },
         1, [](EnemyRoom&, EnemyRecord) {}},
        {"enemyHearsPlayer", kRoutineEnemyHearsPlayer,
         [](EnemyRoom&, EnemyRecord e) {
             e.setHearingRange(2000);
             e.setPlayerDistance(999);
             return std::array<std::uint32_t, 3>{e.address(), 0, 0};
         },
         0xFFFFFFFF, [](EnemyRoom&, EnemyRecord) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(LevelBuilder().size(8, 8).waypoint({.column = 5, .row = 2, .flags = 1}).spawn(
            {.kind = 11, .column = 2, .row = 2, .strength = 2}));
        const EnemyRecord e = room.records.enemy({.kind = 11, .x = room.records.centreX(4), .z = room.records.centreZ(4)});
        const auto args = c.arrange(room, e);
        // Some `arrange` functions call routines themselves, so the record is emptied to leave
        // just the calls made by the one under test.
        room.routines.clearCalls();
        EXPECT_EQ(room.call(c.routine, args[0], args[1], args[2]), c.result);
        for (const Call& call : room.routines.calls()) {
            EXPECT_NE(call.routine, c.routine) << "an answered id never reaches the innermost function";
        }
        c.check(room, e);
    }
}

TEST(WithEnemyRuntime, AnIdItDoesNotOwnIsPassedOnUnchanged) {
    EnemyRoom room;
    // An answer no native would give by chance shows that the result comes back unaltered, and the
    // recorded call shows the same for the id and its arguments.
    room.routines.answer(kRoutineMoveEnemy, 0x1234);
    EXPECT_EQ(room.call(kRoutineMoveEnemy, 1, 2, 3), 0x1234u);
    EXPECT_EQ(room.routines.calls(), (std::vector<Call>{{kRoutineMoveEnemy, 1, 2, 3}}));
}

}  // namespace
}  // namespace morvath::original

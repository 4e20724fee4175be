/*
 * Checks how enemy records move between a free list and an active list in the game's memory image,
 * and what a level's spawn entries become when they are installed and spawned. A typical test
 * describes entries with a level builder, opens an EnemyRoom on it, runs setupSpawns and calls the
 * spawn routine with an entry index; the address it returns, 0 for a refusal, is then read through
 * a record view. The order matters, since spawning finds its entry in the table that the set up
 * recorded. Records leave the free list from index 127 downwards and join the active list at its
 * head, which the expected addresses rely on.
 */
#include "original/enemies/enemy_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fixtures/enemy_room.h"
#include "original/enemies/enemy_kinds.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/level/level_header.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath::original {
namespace {

using fixtures::CellSpec;
using fixtures::EnemyRoom;
using fixtures::LevelBuilder;
using fixtures::SpawnSpec;

// Lists and routine results hold record addresses, not indices, so expected values are turned into
// addresses here. Address 0 stands for no record.
std::uint32_t record(std::uint32_t index) { return enemyRecordAddress(layout::kEnemyPool, index); }

// Taken from the level header and not from the pool's own copy at kSpawnTable, so that the
// installation tests can compare the two. It is also the address of entry 0.
std::uint32_t spawnTable(const EnemyRoom& room) { return LevelHeaderView(room.mem).spawnTable(); }

// Returns a copy, so writes made by a later call show up as a difference between two snapshots.
std::vector<std::uint8_t> imageBytes(const EnemyRoom& room) {
    const auto bytes = room.level.image->bytes();
    return {bytes.begin(), bytes.end()};
}

// A room whose spawn entries are installed but not spawned (counter 0, target 1), so a test
// spawns them one by one.
LevelBuilder waitingSpawns(std::vector<SpawnSpec> spawns) {
    LevelBuilder level;
    // The '^' is column 2, row 3, the cell many tests spawn on. Its heights count in steps of 32:
    // floor 4 is read back from a record as 128 and ceiling 40 as 1280.
    level.size(8, 8).legend('^', {.floor = 4, .ceiling = 40, .zone = 3}).grid({
        "........", "........", "........", "..^.....", "........", "........", "........", "........",
    });
    // The spec is taken by value, so its target can be set without touching the caller's list; a
    // target the caller gave is lost. The installation spawns an entry when its counter equals its
    // target, so 0 against 1 keeps it waiting and the free list full.
    for (SpawnSpec s : spawns) {
        s.target = 1;
        level.spawn(s);
    }
    return level;
}

TEST(ResetEnemyPool, FreeListRuns127DownTo0AndNothingElseOfTheRecordsChanges) {
    EnemyRoom room;
    // Everything the reset has to clear or rewrite gets a wrong value first, and so does the
    // health, which it must leave alone. Without these values a reset that did nothing could pass.
    room.mem.write32(EnemyPoolLayout::kActiveHead, record(3));
    room.mem.write16(EnemyPoolLayout::kPoolWord, 9);
    // This is the last of the 128 words, at offset 508, so a clearing loop that stops one short is
    // caught.
    room.mem.write32(EnemyPoolLayout::kRecordWords + 4 * 127, 5);
    room.enemy(record(5)).setHealth(77);
    room.enemy(record(5)).setIndex(99);

    room.call(kRoutineResetEnemyPool);

    std::vector<std::uint32_t> expected;
    // The test compares before it decrements: 128 passes and gives 127, 1 passes and gives 0, and
    // 0 ends the loop. The body never sees the wrapped unsigned value.
    for (std::uint32_t i = 128; i-- > 0;) expected.push_back(record(i));
    EXPECT_EQ(room.free(), expected);
    EXPECT_TRUE(room.active().empty());
    EXPECT_EQ(room.enemy(record(0)).next(), 0u) << "record 0 ends the free list";
    EXPECT_EQ(room.enemy(record(5)).index(), 5);
    EXPECT_EQ(room.enemy(record(5)).health(), 77) << "other fields keep their stale values";
    EXPECT_EQ(room.mem.read16(EnemyPoolLayout::kPoolWord), 0);
    EXPECT_EQ(room.mem.read32(EnemyPoolLayout::kRecordWords + 4 * 127), 0u);
}

// The expected health is (strength + difficulty) * 16, or * 64 for kind 7, so strength 3 at
// difficulty 2 gives 80 or 320. Strength 0 is a case of its own and gives 0 at difficulty 2, where
// the sum would give 32.
TEST(EnemyHealthForDifficulty, SixteenOrSixtyFourPerPointOfStrengthAndDifficulty) {
    struct Case {
        const char* name;
        std::uint8_t kind, strength;
        std::uint16_t difficulty;
        std::uint32_t health;
    } cases[] = {
        {"strength 0 gives 0", 6, 0, 2, 0},
        {"strength 0 gives 0 for a QUEEN too", 7, 0, 2, 0},
        {"strength 3 at difficulty 2", 6, 3, 2, 80},
        {"strength 3 at difficulty 2 on a QUEEN", 7, 3, 2, 320},
        {"strength 1 at difficulty 0", 11, 1, 0, 16},
        {"strength 255 at difficulty 2 on a QUEEN", 7, 255, 2, 16448},
        {"strength 255 at difficulty 2", 6, 255, 2, 4112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(waitingSpawns({{.kind = c.kind, .column = 2, .row = 3, .strength = c.strength}}), c.difficulty);
        // The health routine takes the address of an entry, while the spawn routine below takes an
        // index into the installed table. Both are run on the same entry, so the number stored in
        // the record must agree with the one computed here.
        EXPECT_EQ(room.call(kRoutineEnemyHealthForDifficulty, spawnTable(room)), c.health);
        room.setupSpawns();
        const std::uint32_t r = room.call(kRoutineSpawnEnemyRecord, 0);
        ASSERT_NE(r, 0u);
        // Health is a signed 16-bit field. The largest case, (255 + 2) * 64 = 16448, still lies
        // below 32767, so the cast does not change it.
        EXPECT_EQ(room.enemy(r).health(), static_cast<std::int16_t>(c.health)) << "stored without overflow";
    }
}

TEST(SpawnEnemyRecord, TakesRecordsFromTheFreeListInOrderAndLinksThemAtTheHead) {
    LevelBuilder level = LevelBuilder().size(8, 8);
    for (std::uint8_t i = 0; i < 3; ++i) level.spawn({.kind = 11, .column = static_cast<std::uint8_t>(1 + i), .row = 1, .strength = 1});
    EnemyRoom room(level);
    room.setupSpawns();  // every entry has counter 0 = target 0

    // The list runs from the newest record to the oldest: entry 0 took record 127, entry 1 took
    // 126 and entry 2 took 125, and each was put in front of the one before.
    EXPECT_EQ(room.active(), (std::vector<std::uint32_t>{record(125), record(126), record(127)}));
    EXPECT_EQ(room.free().front(), record(124));
    for (std::uint8_t i = 0; i < 3; ++i) {
        const auto r = room.enemy(record(127 - i));
        EXPECT_EQ(r.spawnEntry(), i);
        // The previous link points towards the head. Record 125 (i = 2) is the head and has 0,
        // while record 127 (i = 0) points back to 126.
        EXPECT_EQ(r.previous(), i == 2 ? 0u : record(127 - i - 1));
        // Record and task refer to each other: the record holds its task's address and the task's
        // owner is the record. The AI routine finds its enemy through the owner, so a one-sided
        // link would not do.
        EXPECT_EQ(TaskRecord(room.mem, r.task()).owner(), r.address());
        EXPECT_EQ(TaskRecord(room.mem, r.task()).routine(), kRoutineRunEnemyAI);
        EXPECT_EQ(TaskRecord(room.mem, r.task()).priority(), kEnemyTaskPriority);
    }
}

// An entry whose cell lies outside the grid would mark a cell of another row, or write past the
// cell table: it is refused like a blocked spawn.
TEST(SpawnEnemyRecord, RefusedWithoutAFreeRecordWhileSpawnsAreBlockedOrOutsideTheGridChangingNothing) {
    struct Case {
        const char* name;
        bool emptyPool, blocked;
        std::uint8_t column, row;
        bool spawns;
    } cases[] = {
        {"the pool is empty", true, false, 2, 3, false},
        {"bit 1 of the player state byte is set", false, true, 2, 3, false},
        {"the column is the 8-wide grid's ninth", false, false, 8, 3, false},
        {"the row is the 8-deep grid's ninth", false, false, 2, 8, false},
        {"the last column and row still spawn", false, false, 7, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(waitingSpawns({{.kind = 6, .column = c.column, .row = c.row, .strength = 3}}));
        room.setupSpawns();
        // Written after the set up, which leaves all 128 records free with a waiting entry. A head
        // of 0 is an empty list.
        if (c.emptyPool) room.mem.write32(EnemyPoolLayout::kFreeHead, 0);
        if (c.blocked) room.mem.write8(EnemyPoolLayout::kSpawnBlockByte, 0x02);
        // The snapshot comes after the test's own writes, so any difference found later was made
        // by the spawn call.
        const auto before = imageBytes(room);
        EXPECT_EQ(room.call(kRoutineSpawnEnemyRecord, 0) != 0, c.spawns);
        if (!c.spawns) {
            // The whole image is compared, not just the record: a refusal may not have moved a
            // list head, marked a cell or taken a task on its way out.
            EXPECT_TRUE(imageBytes(room) == before);
        }
        // The grid check stands by itself and ignores the other reasons for refusal. With an empty
        // pool the entry at column 2, row 3 is still inside, so the answer is true although
        // nothing spawns.
        EXPECT_EQ(spawnEntryInsideGrid(room.mem, spawnTable(room)), c.column < 8 && c.row < 8);
    }
}

TEST(SpawnEnemyRecord, AKindWithoutTaskOrAFullTaskPoolGivesTheRecordBackAndLeavesTheCellAsItWas) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        bool fullTaskPool;
    } cases[] = {
        {"kind 0", 0, false},
        {"kind 15", 15, false},
        {"kind 20", 20, false},
        {"a WAR with the task pool full", 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(waitingSpawns({{.kind = c.kind, .column = 2, .row = 3, .strength = 3}}));
        room.setupSpawns();
        if (c.fullTaskPool) room.mem.write32(layout::kTaskFreeHead, 0);
        const std::uint32_t cell = room.cell(2, 3);
        // A mark that differs from 127, the index of the record about to be taken. If the spawn
        // left its own index in the cell, the last check would see 127 instead of 42.
        room.mem.write8(cell + GridCellLayout::kOccupantIndex, 42);

        // The failure shows up late: the record has already been taken and filled when no task can
        // be had, so the spawn has to undo its links and the cell mark. The filled fields stay,
        // which is why the kind can still be read from the freed record.
        EXPECT_EQ(room.call(kRoutineSpawnEnemyRecord, 0), 0u);
        EXPECT_EQ(room.free().size(), 128u);
        EXPECT_EQ(room.free().front(), record(127)) << "the same record heads the free list again";
        EXPECT_TRUE(room.active().empty());
        EXPECT_EQ(room.enemy(record(127)).kind(), c.kind) << "the record was filled";
        EXPECT_EQ(room.mem.read8(cell + GridCellLayout::kOccupant), 0) << "no phantom occupant stays behind";
        EXPECT_EQ(room.mem.read8(cell + GridCellLayout::kOccupantIndex), 42);
    }
}

// The upper limit of the half-angle does not clamp to itself: 2048 stays, but 2049 becomes 1792.
// The near range is raised to 1536 when it is smaller. Kinds 16 and 19 show that hazards take both
// values from the entry as they are, even a near range of 0.
TEST(SpawnEnemyRecord, ClampsViewHalfAngleAndNearRangeExceptForHazards) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::int16_t halfAngle, near, wantHalfAngle, wantNear;
    } cases[] = {
        {"3000 becomes 1792, near 1000 becomes 1536", 6, 3000, 1000, 1792, 1536},
        {"100 becomes 256", 6, 100, 2000, 256, 2000},
        {"2048 and 1536 stay", 11, 2048, 1536, 2048, 1536},
        {"2049 becomes 1792", 11, 2049, 1536, 1792, 1536},
        {"a steam hazard keeps both", 16, 3000, 1000, 3000, 1000},
        {"a flame hazard keeps both", 19, 100, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(waitingSpawns(
            {{.kind = c.kind, .column = 2, .row = 3, .strength = 1, .viewHalfAngle = c.halfAngle, .nearRange = c.near}}));
        room.setupSpawns();
        const auto r = room.enemy(room.call(kRoutineSpawnEnemyRecord, 0));
        EXPECT_EQ(r.viewHalfAngle(), c.wantHalfAngle);
        EXPECT_EQ(r.nearRange(), c.wantNear);
    }
}

TEST(SpawnEnemyRecord, FillsTheRecordFromEntryCellAndKind) {
    EnemyRoom room(waitingSpawns({{.kind = 11, .column = 2, .row = 3, .facing = 3, .strength = 2, .drop = 7,
                                   .viewHalfAngle = 700, .hearing = 1800, .speed = 90, .farRange = 4000,
                                   .nearRange = 1600}}));
    room.setupSpawns();
    const auto r = room.enemy(room.call(kRoutineSpawnEnemyRecord, 0));
    const std::uint32_t cell = room.cell(2, 3);
    EXPECT_EQ(r.x(), room.records.centreX(2));
    EXPECT_EQ(r.z(), room.records.centreZ(3));
    EXPECT_EQ(r.floorHeight(), 128);
    EXPECT_EQ(r.ceilingHeight(), 1280);
    EXPECT_EQ(r.y(), 160) << "32 above the floor";
    EXPECT_EQ(r.cell(), cell);
    EXPECT_EQ(r.zone(), 3);
    // Strength 2 at 16 a point gives 32, so the room's difficulty is 0 when the test names none.
    EXPECT_EQ(r.health(), 32);
    // The cell is marked with the kind and the record's index, so the occupant can be found from
    // the cell. A spawn that fails must put both bytes back.
    EXPECT_EQ(room.mem.read8(cell + GridCellLayout::kOccupant), 11);
    EXPECT_EQ(room.mem.read8(cell + GridCellLayout::kOccupantIndex), r.index());
    // Facing counts in steps of 512, an eighth of the 4096 circle, so 3 gives 1536. The wanted
    // heading gets the same value, which leaves the new enemy with no turn to make.
    EXPECT_EQ(r.heading(), 1536);
    EXPECT_EQ(r.wantedHeading(), 1536);
    EXPECT_EQ(r.headingOctant(), 3);
    // 255 matches none of the eight views, so the first facing update sees a change and starts a
    // sequence. Until then none is running, as the last check of this test shows.
    EXPECT_EQ(r.spriteView(), 255);
    EXPECT_EQ(r.idleTimer(), 32);
    EXPECT_EQ(r.recoveryTimer(), 64);
    EXPECT_EQ(r.dropEntry(), 7);
    EXPECT_EQ(r.hearingRange(), 1800);
    EXPECT_EQ(r.speed(), 90);
    EXPECT_EQ(r.farRange(), 4000);
    EXPECT_EQ(r.turnRate(), 512);
    EXPECT_EQ(r.sequenceTable(), 640524u);
    EXPECT_EQ(r.spriteScale(), 2048);
    EXPECT_EQ(r.bodyHeight(), 768);
    EXPECT_EQ(r.kindSlotValue(), 0x31F000u);
    EXPECT_TRUE(room.sequencesStarted(r.address()).empty()) << "the first facing update starts the view";
}

// The rows give the kind and the entry's speed, then what the record must hold; far and near are
// 4000 and 1600 in the entry throughout. Kind 1 ignores both and gets 3072 and 2048. Kind 14
// halves with an arithmetic shift, which rounds down: 101 becomes 50 and -5 becomes -3, where a
// division would give -2.
TEST(SpawnEnemyRecord, KindSetUp) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::int16_t speed;
        std::uint32_t routine;
        std::vector<std::uint32_t> sequences;
        std::int16_t wantSpeed, turnRate, far, near;
        std::uint8_t flags;
        std::uint16_t halfWidth, bodyHeight;
    } cases[] = {
        {"EGGS: own task, sequence 0, fixed ranges, no turn rate", 1, 50, kRoutineRunEggAI, {0}, 50, 0, 3072, 2048, 0, 256, 512},
        {"LEAPER: 20 faster", 2, 100, kRoutineRunEnemyAI, {}, 120, 512, 4000, 1600, 0, 256, 512},
        {"QUEEN: own task and sequence 8", 7, 80, kRoutineRunQueenAI, {8}, 80, 512, 4000, 1600, 0, 384, 1536},
        {"WARCEIL clings to the ceiling", 8, 80, kRoutineRunEnemyAI, {}, 80, 512, 4000, 1600, kEnemyFlagCeiling, 256, 256},
        {"DOGCEIL clings to the ceiling", 9, 80, kRoutineRunEnemyAI, {}, 80, 512, 4000, 1600, kEnemyFlagCeiling, 256, 256},
        {"HANDLER at half speed", 14, 101, kRoutineRunEnemyAI, {}, 50, 512, 4000, 1600, 0, 256, 768},
        {"HANDLER: a negative speed halves arithmetically", 14, -5, kRoutineRunEnemyAI, {}, -3, 512, 4000, 1600, 0, 256, 768},
        {"SYNTH outside the mode rules runs the general AI", 13, 80, kRoutineRunEnemyAI, {}, 80, 512, 4000, 1600, 0, 256, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(waitingSpawns(
            {{.kind = c.kind, .column = 2, .row = 3, .strength = 1, .speed = c.speed, .farRange = 4000, .nearRange = 1600}}));
        room.setupSpawns();
        const auto r = room.enemy(room.call(kRoutineSpawnEnemyRecord, 0));
        // An assertion that ends the test, because the lines after it read a record and a task
        // through this address.
        ASSERT_NE(r.address(), 0u);
        const TaskRecord task(room.mem, r.task());
        EXPECT_EQ(task.routine(), c.routine);
        EXPECT_EQ(task.owner(), r.address());
        EXPECT_EQ(room.sequencesStarted(r.address()), c.sequences);
        EXPECT_EQ(r.speed(), c.wantSpeed);
        EXPECT_EQ(r.turnRate(), c.turnRate);
        EXPECT_EQ(r.farRange(), c.far);
        EXPECT_EQ(r.nearRange(), c.near);
        EXPECT_EQ(r.flags(), c.flags);
        EXPECT_EQ(r.halfWidthX(), c.halfWidth);
        EXPECT_EQ(r.halfWidthZ(), c.halfWidth);
        EXPECT_EQ(r.bodyHeight(), c.bodyHeight);
        EXPECT_EQ(r.sequenceTable(), enemyKindInfo(c.kind)->sequenceTable);
        // The second address is filled for kind 7 and must be 0 for the other kinds, so that a
        // reused record does not keep a stale one.
        EXPECT_EQ(r.secondAddress(), c.kind == 7 ? 0x31F10Cu : 0u);
    }
}

// For kind 10 the entry's hearing value serves as the distance from the cell centre. Facing 1 is
// heading 512, halfway between -z and +x, and both axes move by the full 100: x goes up and z goes
// down.
TEST(SpawnEnemyRecord, ColonistStandsOffItsCellCentreAlongItsFacing) {
    EnemyRoom room(waitingSpawns({{.kind = 10, .column = 2, .row = 3, .facing = 1, .strength = 1, .hearing = 100}}));
    room.setupSpawns();
    const auto r = room.enemy(room.call(kRoutineSpawnEnemyRecord, 0));
    EXPECT_EQ(r.x(), room.records.centreX(2) + 100);
    EXPECT_EQ(r.z(), room.records.centreZ(3) - 100);
    EXPECT_EQ(r.y(), 128 + 64);
    EXPECT_EQ(r.cell(), room.cell(2, 3)) << "the cell is the spawn cell's";
    EXPECT_EQ(room.sequencesStarted(r.address()), (std::vector<std::uint32_t>{12}));
    const TaskRecord task(room.mem, r.task());
    EXPECT_EQ(task.routine(), kRoutineRunColonistAI);
    EXPECT_EQ(task.word(1), 1u) << "the first random value of the level (1) AND 5";
    EXPECT_EQ(task.word(2), 0u);
    EXPECT_EQ(task.word(3), 0u);
}

// The entry's drop byte is a signed height step of 32 for hazards. Kinds 16 and 17 start 32 above
// the floor, so step 3 gives 128 + 32 + 96 = 256, and their drop entry becomes 255. Kind 18 hangs
// from the ceiling: 0xFE is -2, so 1280 - 320 - 64 = 896. Kinds 18 and 19 keep the step in the
// drop entry.
TEST(SpawnEnemyRecord, HazardsTakeTheirHeightStepAndFaceAway) {
    struct Case {
        const char* name;
        std::uint8_t kind, step;
        std::int16_t y;
        std::uint8_t drop;
        std::uint32_t routine;
    } cases[] = {
        {"a floor hazard 3 steps up", 16, 3, 128 + 32 + 96, 255, kRoutineHazardTask16},
        {"kind 17 likewise", 17, 1, 128 + 32 + 32, 255, kRoutineHazardTask17},
        {"a hanging hazard 2 steps below 320 under the ceiling", 18, 0xFE, 1280 - 320 - 64, 0xFE, kRoutineHazardTask18},
        {"kind 19 2 steps above the floor", 19, 2, 128 + 64, 2, kRoutineHazardTask19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(waitingSpawns({{.kind = c.kind, .column = 2, .row = 3, .facing = 2, .strength = 1, .drop = c.step}}));
        room.setupSpawns();
        const auto r = room.enemy(room.call(kRoutineSpawnEnemyRecord, 0));
        EXPECT_EQ(r.y(), c.y);
        EXPECT_EQ(r.dropEntry(), c.drop);
        EXPECT_EQ(r.recoveryTimer(), 0);
        // Reversing adds half a circle: 1024 + 2048 = 3072.
        EXPECT_EQ(r.heading(), 3072) << "facing 2 (1024) reversed";
        EXPECT_EQ(r.bodyHeight(), 768);
        const TaskRecord task(room.mem, r.task());
        EXPECT_EQ(task.routine(), c.routine);
        EXPECT_EQ(task.word(1), 0u);
        EXPECT_EQ(task.word(2), 0xFFFFFFFFu);
        EXPECT_EQ(task.word(3), 0u);
        EXPECT_TRUE(room.sequencesStarted(r.address()).empty());
    }
}

TEST(SpawnEnemyRecord, AHazardWithoutATaskStillTakesItsBodyHeightAndFacing) {
    struct Case {
        const char* name;
        std::uint8_t kind, step;
        std::int16_t y;
        std::uint8_t drop;
    } cases[] = {
        {"a floor hazard", 16, 3, 128 + 32 + 96, 255},
        {"a hanging hazard", 18, 0xFE, 1280 - 320 - 64, 0xFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(waitingSpawns({{.kind = c.kind, .column = 2, .row = 3, .facing = 2, .strength = 1, .drop = c.step}}));
        room.setupSpawns();
        // With no free task the spawn fails, yet the hazard's height, facing and body size must
        // already be in the record. This pins down that these fields do not depend on getting a
        // task.
        room.mem.write32(layout::kTaskFreeHead, 0);

        EXPECT_EQ(room.call(kRoutineSpawnEnemyRecord, 0), 0u);
        EXPECT_EQ(room.free().front(), record(127)) << "the record goes back";
        // The call returned 0, so the record is reached by its index. It is on the free list
        // again, but giving it back does not wipe its fields.
        const auto r = room.enemy(record(127));
        EXPECT_EQ(r.heading(), 3072) << "facing 2 (1024) reversed";
        EXPECT_EQ(r.y(), c.y);
        EXPECT_EQ(r.dropEntry(), c.drop);
        EXPECT_EQ(r.recoveryTimer(), 0);
        EXPECT_EQ(r.halfWidthX(), 256);
        EXPECT_EQ(r.bodyHeight(), 768);
        EXPECT_EQ(r.halfWidthZ(), 256);
    }
}

TEST(SpawnEnemyRecord, SynthUnderTheModeRulesStartsItsOwnSequenceAndAnimation) {
    EnemyRoom room(waitingSpawns({{.kind = 13, .column = 2, .row = 3, .facing = 0, .strength = 1}}));
    room.setupSpawns();
    // With this byte at 0 the same kind runs the general AI, as the KindSetUp cases show, so this
    // write alone selects the other task.
    room.mem.write8(layout::kNonCampaignModeFlag, 1);
    const auto r = room.enemy(room.call(kRoutineSpawnEnemyRecord, 0));
    EXPECT_EQ(TaskRecord(room.mem, r.task()).routine(), kRoutineSynthModeTask);
    EXPECT_EQ(room.sequencesStarted(r.address()).size(), 2u) << "the view sequence, then sequence 0";
    EXPECT_EQ(room.sequencesStarted(r.address()).back(), 0u);
    // One animation step is asked for during the spawn itself, and its argument is the address of
    // the animation part inside the record, not of the record.
    EXPECT_EQ(room.routines.callsOf(kRoutineStepAnimation).size(), 1u);
    EXPECT_EQ(room.routines.callsOf(kRoutineStepAnimation).front().a0, r.address() + EnemyRecordLayout::kAnimation);
    EXPECT_EQ(room.mem.read32(EnemyPoolLayout::kModeTarget), 0xFFFFFFFFu);
    EXPECT_EQ(room.mem.read16(EnemyPoolLayout::kModeCounter), 1);
}

TEST(InstallSpawnEntries, IdentitySubstitutionOnlyCountsKindsAndSpawnsEntriesAtTheirTarget) {
    LevelBuilder level = LevelBuilder().size(8, 8);
    // Three counter and target pairs: 2 of 2 spawns, 1 of 2 waits and 0 of 0 spawns. The odd speed
    // of 77 would show an entry whose values had been refreshed although its kind stayed the same.
    level.spawn({.kind = 6, .column = 1, .row = 1, .strength = 1, .counter = 2, .target = 2, .speed = 77});
    level.spawn({.kind = 6, .column = 2, .row = 1, .strength = 1, .counter = 1, .target = 2, .speed = 77});
    level.spawn({.kind = 2, .column = 3, .row = 1, .strength = 1, .counter = 0, .target = 0, .speed = 77});
    EnemyRoom room(level);
    const std::uint32_t table = spawnTable(room);
    std::vector<std::uint8_t> before(3 * SpawnEntryLayout::kSize);
    room.mem.readBytes(table, before);
    const std::uint32_t random = RandomState(room.mem).word(1);

    room.setupSpawns();

    std::vector<std::uint8_t> after(before.size());
    room.mem.readBytes(table, after);
    EXPECT_EQ(after, before) << "no entry changes";
    EXPECT_EQ(RandomState(room.mem).word(1), random) << "no random draw";
    EXPECT_EQ(room.mem.read32(EnemyPoolLayout::kSpawnTable), table);
    EXPECT_EQ(room.mem.read16(EnemyPoolLayout::kSpawnCount), 3);
    // Waiting entries are counted too: kind 6 has a count of 2 although one of its two entries
    // spawned. The counts are 16-bit, hence the offset of 2 * kind.
    EXPECT_EQ(room.mem.read16(EnemyPoolLayout::kInstalledKindCounts + 2 * 6), 2);
    EXPECT_EQ(room.mem.read16(EnemyPoolLayout::kInstalledKindCounts + 2 * 2), 1);
    const auto spawned = room.active();
    ASSERT_EQ(spawned.size(), 2u);
    // Entries are spawned in table order and linked at the head, so entry 2 comes before entry 0.
    EXPECT_EQ(room.enemy(spawned[0]).spawnEntry(), 2);
    EXPECT_EQ(room.enemy(spawned[1]).spawnEntry(), 0);
}

TEST(InstallSpawnEntries, SubstitutedKindsGetFreshRangesAndSpeeds) {
    LevelBuilder level = LevelBuilder().size(8, 8);
    // The 1s are stale values that a refreshed entry must lose. Counter 0 against target 1 keeps
    // the entries from spawning, so the table is all there is to check.
    level.spawn({.kind = 4, .column = 1, .row = 1, .counter = 0, .target = 1, .speed = 1, .farRange = 1, .nearRange = 1});
    level.spawn({.kind = 3, .column = 2, .row = 1, .counter = 0, .target = 1, .speed = 1, .farRange = 1, .nearRange = 1});
    level.spawn({.kind = 12, .column = 3, .row = 1, .counter = 0, .target = 1, .speed = 1, .farRange = 1, .nearRange = 1});
    level.spawn({.kind = 11, .column = 4, .row = 1, .counter = 0, .target = 1, .speed = 1, .farRange = 1, .nearRange = 1});
    EnemyRoom room(level);
    room.mem.write16(EnemyPoolLayout::kKindSubstitutionTable + 2 * 4, 0xAB02);  // only the low byte counts
    room.mem.write16(EnemyPoolLayout::kKindSubstitutionTable + 2 * 3, 5);
    room.mem.write16(EnemyPoolLayout::kKindSubstitutionTable + 2 * 12, 6);
    room.mem.write16(EnemyPoolLayout::kKindSubstitutionTable + 2 * 11, 14);

    // The draws the installation makes, from the same starting state.
    MappedGameData scratch;
    // The random state is copied to the same address in a second image. Drawing there foretells
    // the values without moving the room's own state on, and it has to happen before setupSpawns
    // uses that state up.
    room.mem.readBytes(RandomState::kAddress, scratch.bytes().subspan(RandomState::kAddress, 24));
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < 4; ++i) draws.push_back(nextRandom(scratch.view()));

    room.setupSpawns();
    const std::uint32_t table = spawnTable(room);
    // The order of the draws is part of what is tested. The first entry takes two, far range
    // before speed, and the next two take one each for speed. The low bits bound the results: kind
    // 2 gets a speed of 105 to 120 and a far range of 1200 to 1455.
    struct Want {
        std::uint8_t kind;
        std::int16_t speed, far, near;
    } wants[] = {
        {2, static_cast<std::int16_t>(105 + (draws[1] & 0xF)), static_cast<std::int16_t>(1200 + (draws[0] & 0xFF)), 768},
        {5, static_cast<std::int16_t>(95 + (draws[2] & 0xF)), 1000, 768},
        {6, static_cast<std::int16_t>(100 + (draws[3] & 0xF)), 1000, 768},
        {14, 1, 1, 1},  // substituted, but not a kind that gets fresh values
    };
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const SpawnEntry e(room.mem, table + SpawnEntryLayout::kSize * i);
        EXPECT_EQ(e.kind(), wants[i].kind);
        EXPECT_EQ(e.speed(), wants[i].speed);
        EXPECT_EQ(e.farRange(), wants[i].far);
        EXPECT_EQ(e.nearRange(), wants[i].near);
        EXPECT_EQ(room.mem.read16(EnemyPoolLayout::kInstalledKindCounts + 2u * wants[i].kind), 1) << "counted as the new kind";
    }
}

TEST(InstallSpawnEntries, ACountOfZeroOnlyRecordsTheTable) {
    // This entry has counter 0 and target 0, so it would spawn if the installation looked at it at
    // all. Only the count of 0 keeps the active list empty.
    EnemyRoom room(LevelBuilder().size(8, 8).spawn({.kind = 6, .column = 1, .row = 1, .strength = 1}));
    room.call(kRoutineResetEnemyPool);
    room.call(kRoutineInstallSpawnEntries, spawnTable(room), 0x10000);  // count is the low 16 bits
    EXPECT_EQ(room.mem.read32(EnemyPoolLayout::kSpawnTable), spawnTable(room));
    EXPECT_EQ(room.mem.read16(EnemyPoolLayout::kSpawnCount), 0);
    EXPECT_EQ(room.mem.read16(EnemyPoolLayout::kInstalledKindCounts + 2 * 6), 0);
    EXPECT_TRUE(room.active().empty());
}

TEST(EnemyLists, UnlinkJoinsNeighboursAndACycleIsReported) {
    LevelBuilder level = LevelBuilder().size(8, 8);
    for (std::uint8_t i = 0; i < 3; ++i) level.spawn({.kind = 11, .column = static_cast<std::uint8_t>(1 + i), .row = 1, .strength = 1});
    EnemyRoom room(level);
    room.setupSpawns();
    // The list is 125, 126, 127. Taking out the middle tests the links on both sides; taking out
    // 125 next tests the head, where the following record must get a previous link of 0.
    unlinkActiveEnemy(room.mem, record(126));
    EXPECT_EQ(room.active(), (std::vector<std::uint32_t>{record(125), record(127)}));
    EXPECT_EQ(room.enemy(record(127)).previous(), record(125));
    unlinkActiveEnemy(room.mem, record(125));
    EXPECT_EQ(room.active(), (std::vector<std::uint32_t>{record(127)}));
    EXPECT_EQ(room.enemy(record(127)).previous(), 0u);
    // Unlinking does not free a record; putting it on the free list is a second step that the
    // caller has to make.
    pushFreeEnemy(room.mem, record(125));
    EXPECT_EQ(room.free().front(), record(125));

    // A record that follows itself would keep a plain walk going for good. The list reader has to
    // notice this and throw.
    room.enemy(record(127)).setNext(record(127));
    EXPECT_THROW(enemyList(room.mem, EnemyPoolLayout::kActiveHead), std::runtime_error);
}

}  // namespace
}  // namespace morvath::original

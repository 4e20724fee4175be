/*
 * Runs one player tick on a small room with raised and lowered cells and checks what it leaves
 * behind: the routines called, the task's routine word, the scheduler cursor and the world state.
 * The fixture holds level, scheduler and player state; run() hands them to the tick and records
 * the routines it asks for instead of executing them. The table test builds a new scheduler for
 * each row, sets the start state, calls run() and compares the results.
 */
#include "original/player/player_tick.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/level_builder.h"
#include "fixtures/sine_table.h"

namespace morvath::original {
namespace {

using fixtures::LevelBuilder;

class PlayerTickTest : public ::testing::Test {
protected:
    // A 5 × 5 room at floor 128; the cell at (2, 1) is 128 higher, the one at (2, 3) 128 lower.
    PlayerTickTest()
        : loaded(LevelBuilder()
                     .legend('h', {.floor = 8})
                     .legend('m', {.floor = 4})
                     .grid({"#####", "#mhm#", "#mmm#", "#m.m#", "#####"})
                     .load()),
          grid(loaded.grid()), sine(fixtures::sineTableValues()) {
        world.offsetX = world.offsetZ = 5 * 256;  // world (0, 0) is the centre of cell (2, 2)
    }

    std::vector<std::uint32_t> run() {
        std::vector<std::uint32_t> calls;
        // The first callback does nothing and the second only notes the routine, so neither can
        // change the state: what the assertions see was done by the tick itself.
        playerTickWithWorld(tick, world, grid, scheduler, task, sine,
                            [](std::uint32_t, std::uint32_t, std::uint32_t, WorldPlayerState&, LevelGrid&) {},
                            [&](std::uint32_t routine, PlayerTickState&, TaskScheduler&, std::uint32_t t) {
                                EXPECT_EQ(t, task);
                                calls.push_back(routine);
                            });
        return calls;
    }

    // Must stay declared before grid: members are initialised in declaration order, and the
    // constructor builds grid from loaded.
    fixtures::LoadedLevel loaded;
    LevelGrid grid;
    std::vector<std::int16_t> sine;
    TaskScheduler scheduler;
    std::uint32_t task = 0;
    PlayerTickState tick;
    WorldPlayerState world;
};

TEST_F(PlayerTickTest, RunsTheTaskRoutinesInOrder) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::uint8_t passCount;
        // Cells are 512 wide, so 400 gives (400 + 1280) / 512, row 3, and -400 gives 880 / 512,
        // row 1.
        std::int16_t forward;  // along +z with angles 0
        std::vector<std::uint32_t> calls;
        // The task's routine word after the tick; it keeps the 0x3E000 it was created with unless
        // the tick hands over.
        std::uint32_t routine;
        // Still 128 in the stepping rows, because a handover leaves the change of height to the
        // next routine.
        std::int16_t y;
    } cases[] = {
        {"standing still", 0, 1, 0,
         {kRoutinePlayerInput, kRoutinePlayerAfterMove, kRoutineUpdatePlayerStatus, kRoutineUpdateWeapon}, 0x3E000, 128},
        {"later pass skips the status routines", 0, 2, 0, {kRoutinePlayerInput, kRoutinePlayerAfterMove}, 0x3E000, 128},
        {"frozen", kPlayerTickFrozen, 1, 100, {kRoutinePlayerFrozen}, kRoutinePlayerFrozen, 128},
        {"stepping down hands over to the falling routine", 0, 1, 400,
         {kRoutinePlayerInput, kRoutinePlayerAfterMove, kRoutineUpdatePlayerStatus, kRoutineUpdateWeapon},
         kRoutinePlayerFalling, 128},
        {"stepping up hands over to the rising routine", 0, 1, -400,
         {kRoutinePlayerInput, kRoutinePlayerAfterMove, kRoutineUpdatePlayerStatus, kRoutineUpdateWeapon},
         kRoutinePlayerRising, 128},
    };
    for (const auto& c : cases) {
        scheduler = TaskScheduler();
        scheduler.init();
        task = scheduler.create(10, 0x3E000);
        // A second task, so that moving the cursor on has a visible result.
        const std::uint32_t successor = scheduler.create(20, 0x3E000);
        scheduler.passCount = c.passCount;
        tick = {c.flags, 0, 128, 3, 4, c.forward};
        world.cellIndex = 2 + 2 * 5;
        world.z = 0;
        const std::uint32_t cursorBefore = scheduler.cursor;
        EXPECT_EQ(run(), c.calls) << c.name;
        EXPECT_EQ(scheduler.word(task, TaskRecordLayout::kRoutine), c.routine) << c.name;
        EXPECT_EQ(world.y, c.y) << c.name;
        if (c.flags & kPlayerTickFrozen) {
            EXPECT_EQ(world.vz, 0) << c.name;
            EXPECT_EQ(world.vx, 0) << c.name;
            // The frozen routine it hands over to moves the cursor itself.
            EXPECT_EQ(scheduler.cursor, cursorBefore) << c.name;
        } else {
            EXPECT_EQ(scheduler.cursor, successor) << c.name;
            EXPECT_EQ(world.vz, c.forward) << c.name;
        }
        if (c.routine == kRoutinePlayerFalling) {
            EXPECT_EQ(scheduler.word(task, TaskRecordLayout::kOwner), 0u) << c.name;    // new y: the floor at (2, 3)
            EXPECT_EQ(scheduler.word(task, TaskRecordLayout::kWord1), 128u) << c.name;  // old y
        }
        if (c.routine == kRoutinePlayerRising) {
            // The new y again: the 'h' cell has floor 8, at 32 units each 256.
            EXPECT_EQ(scheduler.word(task, TaskRecordLayout::kOwner), 256u) << c.name;
        }
    }
}

}  // namespace
}  // namespace morvath::original

// The end-of-level check's exit-cell audit on levels placed in an image as the level load places
// them: which walk-on programs count as an exit, chains that loop or run out of the table, and
// the first cell whose program starts with the exit; and the report's layout.

#include "checks/modes/end_level_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "fixtures/level_builder.h"
#include "fixtures/level_program.h"
#include "original/level/level_header.h"

namespace morvath::checks {
namespace {

using fixtures::LevelBuilder;
namespace cmd = fixtures::cmd;

// A 6 x 6 room with action 0 (which never runs) holding an exit, so that only cells naming a
// later action can count.
LevelBuilder room() { return LevelBuilder().size(6, 6).actionChain({}, {cmd::extraction()}); }
LevelBuilder& trigger(LevelBuilder& level, int column, int row, std::uint8_t action) {
    return level.editCell(column, row, [&](fixtures::CellSpec& cell) { cell.trigger = action; });
}

TEST(ExitCells, CountsTheCellsWhoseWalkOnChainLeavesTheLevel) {
    struct Case {
        const char* name;
        LevelBuilder level;
        std::uint32_t exits;
        std::optional<std::uint32_t> first;  // the first cell whose chain starts with the exit
    };
    auto exitFirst = room();
    exitFirst.actionChain({}, {cmd::extraction()});
    trigger(exitFirst, 4, 3, 1);
    trigger(exitFirst, 2, 1, 1);

    auto exitLater = room();
    exitLater.actionChain({}, {cmd::light(0), cmd::nothing(), cmd::extraction()});
    trigger(exitLater, 2, 2, 1);

    // Action 1 lights a light, action 2 leaves: only the cells of action 2 count, the first of
    // them in cell order.
    auto twoActions = room();
    twoActions.actionChain({}, {cmd::light(0)}).actionChain({}, {cmd::extraction()});
    trigger(twoActions, 1, 1, 1);
    trigger(twoActions, 3, 4, 2);
    trigger(twoActions, 5, 2, 2);

    // Command 1 leads back to itself: the chain ends without an exit.
    auto loop = room();
    loop.action({.firstCommand = 1}).command(cmd::linkedTo(cmd::light(0), 1));
    trigger(loop, 2, 2, 1);

    // A loop that passes the exit on its second command still counts.
    auto loopWithExit = room();
    loopWithExit.action({.firstCommand = 1})
        .command(cmd::linkedTo(cmd::light(0), 2))
        .command(cmd::linkedTo(cmd::extraction(), 1));
    trigger(loopWithExit, 2, 2, 1);

    // The chain's next index runs past the command table.
    auto runsOut = room();
    runsOut.action({.firstCommand = 1}).command(cmd::linkedTo(cmd::light(0), 9)).command(cmd::extraction());
    trigger(runsOut, 2, 2, 1);

    // A cell naming an action past the table.
    auto noSuchAction = room();
    trigger(noSuchAction, 2, 2, 1);

    // Action 0's exit is never a cell's: trigger 0 is no trigger.
    auto actionZero = room();

    const Case cases[] = {
        {"the exit starts the chain, two cells", exitFirst, 2, 8},
        {"the exit is the chain's third command", exitLater, 1, std::nullopt},
        {"only the cells of the leaving action", twoActions, 2, 17},
        {"a chain that loops without an exit", loop, 0, std::nullopt},
        {"a loop passing the exit", loopWithExit, 1, std::nullopt},
        {"a chain running past the command table", runsOut, 0, std::nullopt},
        {"a trigger past the action table", noSuchAction, 0, std::nullopt},
        {"cells without a trigger", actionZero, 0, std::nullopt},
        {"a level without cells", LevelBuilder().size(0, 0).actionChain({}, {cmd::extraction()}), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fixtures::LoadedLevel loaded = c.level.load();
        EXPECT_EQ(countExitCells(loaded.mem()), c.exits);
        EXPECT_EQ(firstExitCell(loaded.mem()), c.first);
    }
}

TEST(ExitCells, ACommandTableOutsideTheImageEndsTheAuditWithTheImagesError) {
    auto level = room();
    level.actionChain({}, {cmd::extraction()});
    trigger(level, 2, 2, 1);
    const fixtures::LoadedLevel loaded = level.load();
    original::LevelHeaderView(loaded.mem()).setU32(original::LevelHeaderLayout::kCommandTable, 0xFFFFFF00u);
    EXPECT_THROW(countExitCells(loaded.mem()), std::out_of_range);
}

TEST(EndLevelCheck, ReportIsTheIndentedVerdictWithTheAuditsTotals) {
    EXPECT_EQ(endLevelReport({.levels = 36, .levelsWithExits = 35, .exitCells = 40}),
              "{\n  \"status\": \"passed\",\n  \"physical_maps_audited\": 36,\n  \"maps_with_exit_cells\": 35,\n"
              "  \"exit_cells\": 40,\n  \"original_percentage_rules\": true,\n  \"unique_secret_visits\": true,\n"
              "  \"original_exit_cell_trigger\": true,\n  \"fade_steps\": 25,\n  \"loot_frozen_during_fade\": true,\n"
              "  \"original_results_backdrop\": true,\n  \"animated_percentages\": true,\n"
              "  \"save_after_results_only\": true\n}\n");
}

}  // namespace
}  // namespace morvath::checks

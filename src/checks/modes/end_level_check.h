#pragma once
// --end-level-self-test: the three assessment percentages, the exit cells of every installed
// level, the first level's exit through its exit cell with the 25-step fade, the results with the
// statistics frozen at the exit, and the end-level choices.

#include <cstdint>
#include <optional>
#include <string>

#include "checks/harness/check_run.h"
#include "original/image/player_control_memory.h"

namespace morvath::checks {

// The exit cells of the level in `image`: cells whose walk-on action (non-zero, below the action
// count) runs a chain holding a level-exit command. A chain is followed from the action's first
// command along each command's next, each command at most once, until 255 or an index not below
// the command count. A level without grid width or height has none. A table address outside the
// image throws the image's std::out_of_range.
std::uint32_t countExitCells(original::PlayerControlMemory image);

// The first cell, in cell order, whose walk-on action starts with a level-exit command.
std::optional<std::uint32_t> firstExitCell(original::PlayerControlMemory image);

struct ExitCellAudit {
    std::uint32_t levels = 0;            // level files audited
    std::uint32_t levelsWithExits = 0;   // of them, those with at least one exit cell
    std::uint32_t exitCells = 0;
};

// end_level_checks.json.
std::string endLevelReport(const ExitCellAudit& audit);

int endLevelSelfTest(CheckRun& run);

}  // namespace morvath::checks

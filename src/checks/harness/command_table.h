#pragma once
// The table from a self-check option to its command. Each topic folder keeps its own rows in
// <topic>/<topic>_commands.cpp (one row per command, sorted by option), so that a new command is
// one source file and one row; this table joins them. Which option runs when several are given is
// the program's dispatch order, not this table's.

#include <optional>
#include <string_view>
#include <vector>

#include "checks/harness/check_run.h"

namespace morvath::checks {

// A command runs to its end and gives the exit code (0, or the all-levels check's verdict), or
// throws std::runtime_error with the sentence of the first fact that failed.
using CheckEntry = int (*)(CheckRun& run);

struct CheckCommand {
    std::string_view option;  // as typed, "--self-test"
    CheckEntry run;
};

std::vector<CheckCommand> harnessCommands();
std::vector<CheckCommand> worldCommands();
std::vector<CheckCommand> combatCommands();
std::vector<CheckCommand> audioCommands();
std::vector<CheckCommand> mediaCommands();
std::vector<CheckCommand> renderCommands();
std::vector<CheckCommand> devicesCommands();
std::vector<CheckCommand> photoCommands();
std::vector<CheckCommand> menusCommands();
std::vector<CheckCommand> modesCommands();
std::vector<CheckCommand> coopCommands();

// Every topic's rows.
std::vector<CheckCommand> allCheckCommands();

// The command of an option; null when this build has none.
const CheckCommand* findCheckCommand(std::string_view option);

// Runs the command of run.option after making the report folder: its exit code; nothing when
// this build has no command for the option. A failing command throws.
std::optional<int> runCheckCommand(CheckRun& run);

}  // namespace morvath::checks

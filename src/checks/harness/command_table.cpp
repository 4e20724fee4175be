/*
 * Joins the topics' rows into one table, finds an option's row in it and runs that command.
 * runCheckCommand goes through the steps in order: look up, make the report folder, call.
 */
#include "checks/harness/command_table.h"

#include <algorithm>
#include <system_error>

namespace morvath::checks {

std::vector<CheckCommand> allCheckCommands() {
    std::vector<CheckCommand> all;
    for (std::vector<CheckCommand> (*topic)() :
         {harnessCommands, worldCommands, combatCommands, audioCommands, mediaCommands, renderCommands, devicesCommands,
          photoCommands, menusCommands, modesCommands, coopCommands}) {
        // Kept in a named vector because begin and end must come from the same one.
        const std::vector<CheckCommand> rows = topic();
        all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
}

const CheckCommand* findCheckCommand(std::string_view option) {
    // Built once, on the first call; being static, it keeps the returned pointers valid
    // afterwards. If two rows had the same option, the first in topic order would win.
    static const std::vector<CheckCommand> all = allCheckCommands();
    const auto row = std::find_if(all.begin(), all.end(), [&](const CheckCommand& c) { return c.option == option; });
    return row == all.end() ? nullptr : &*row;
}

std::optional<int> runCheckCommand(CheckRun& run) {
    const CheckCommand* command = findCheckCommand(run.option);
    if (command == nullptr) return std::nullopt;
    // Reports need their folder; a check that could not write them would pass without a trace.
    std::error_code ignored;
    // The error-code overload does not throw for a filesystem error, so the command still runs.
    std::filesystem::create_directories(run.reports(), ignored);
    return command->run(run);
}

}  // namespace morvath::checks

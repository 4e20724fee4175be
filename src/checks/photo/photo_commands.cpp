// The photo checks' rows of the command table.

#include "checks/harness/command_table.h"

namespace morvath::checks {

std::vector<CheckCommand> photoCommands() {
    return {
        // One row per command, sorted by option: {"--option", entry},
    };
}

}  // namespace morvath::checks

// The coop checks' rows of the command table.

#include "checks/harness/command_table.h"

namespace morvath::checks {

std::vector<CheckCommand> coopCommands() {
    return {
        // One row per command, sorted by option: {"--option", entry},
    };
}

}  // namespace morvath::checks

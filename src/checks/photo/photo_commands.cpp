// The photo checks' rows of the command table.

#include "checks/harness/command_table.h"
#include "checks/photo/photo_checks.h"

namespace morvath::checks {

std::vector<CheckCommand> photoCommands() {
    return {
        // One row per command, sorted by option: {"--option", entry},
        {"--coop-marker-self-test", coopMarkerSelfTest},
        {"--photo-dof-self-test", photoDofSelfTest},
        {"--photo-filter-self-test", photoFilterSelfTest},
        {"--photo-mode-self-test", photoModeSelfTest},
    };
}

}  // namespace morvath::checks

// The menus checks' rows of the command table.

#include "checks/harness/command_table.h"
#include "checks/menus/continue_check.h"
#include "checks/menus/menu_check.h"

namespace morvath::checks {

std::vector<CheckCommand> menusCommands() {
    return {
        // One row per command, sorted by option: {"--option", entry},
        {"--continue-self-test", continueSelfTest},
        {"--menu-self-test", menuSelfTest},
    };
}

}  // namespace morvath::checks

// The modes checks' rows of the command table.

#include "checks/harness/command_table.h"
#include "checks/modes/death_timeout_check.h"
#include "checks/modes/end_level_check.h"
#include "checks/modes/mission_threshold_check.h"
#include "checks/modes/password_check.h"

namespace morvath::checks {

std::vector<CheckCommand> modesCommands() {
    return {
        // One row per command, sorted by option: {"--option", entry},
        {"--death-timeout-self-test", deathTimeoutSelfTest},
        {"--end-level-self-test", endLevelSelfTest},
        {"--mission-threshold-self-test", missionThresholdSelfTest},
        {"--password-self-test", passwordSelfTest},
    };
}

}  // namespace morvath::checks

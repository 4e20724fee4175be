// The devices checks' rows of the command table.

#include "checks/devices/controller_checks.h"
#include "checks/devices/monitor_display_check.h"
#include "checks/devices/msaa_settings_check.h"
#include "checks/devices/performance_check.h"
#include "checks/harness/command_table.h"

namespace morvath::checks {

std::vector<CheckCommand> devicesCommands() {
    return {
        // One row per command, sorted by option: {"--option", entry},
        {"--controller-prompts-self-test", controllerPromptsSelfTest},
        {"--controller-remap-self-test", controllerRemapSelfTest},
        {"--controller-settings-self-test", controllerSettingsSelfTest},
        {"--monitor-display-self-test", monitorDisplaySelfTest},
        {"--msaa-settings-self-test", msaaSettingsSelfTest},
        {"--performance-self-test", performanceSelfTest},
    };
}

}  // namespace morvath::checks

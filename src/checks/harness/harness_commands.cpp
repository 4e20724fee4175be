// The harness's rows of the command table: the program's built-in diagnostics.

#include "checks/harness/builtin_diagnostics.h"
#include "checks/harness/command_table.h"

namespace morvath::checks {

std::vector<CheckCommand> harnessCommands() {
    return {
        // One row per command, sorted by option: {"--option", entry},
        {"--audio-device-self-test", audioDeviceCheck},
        {"--check-replay", replayCheck},
        {"--coop-network-self-test", coopNetworkReport},
        {"--render-benchmark", renderBenchmark},
        {"--self-test", explorationCheck},
    };
}

}  // namespace morvath::checks

#include "app/shell/self_check_plugin.h"

#include "checks/harness/command_table.h"

namespace morvath::app {

std::optional<int> SelfCheckCommands::run(Scene& scene, const CommandLine& commandLine) {
    checks::CheckRun run{
        .scene = scene,
        .services = services_,
        .option = commandLine.selfCheck,
        .arguments = commandLine.arguments,
        .rendererChoice = commandLine.rendererChoice,
        .compactUi = commandLine.compactUi,
        .noViewCulling = commandLine.noViewCulling,
        .verifyViewCulling = commandLine.verifyViewCulling,
        .noFastOpaque = commandLine.noFastOpaque,
        .replayToCheck = commandLine.replayToCheck,
    };
    return checks::runCheckCommand(run);
}

}  // namespace morvath::app

/*
 * Turns the parsed command line into a CheckRun and hands it to the checks library, whose result
 * goes back unchanged.
 */
#include "app/shell/self_check_plugin.h"

#include "checks/harness/command_table.h"

namespace morvath::app {

// Only the fields copied here reach a check, so an option that a check must see needs a line here
// as well as in the parser.
checks::CheckRun checkRunOf(Scene& scene, checks::CheckServices& services, const CommandLine& commandLine) {
    return checks::CheckRun{
        .scene = scene,
        .services = services,
        .option = commandLine.selfCheck,
        .arguments = commandLine.arguments,
        .rendererChoice = commandLine.rendererChoice,
        .compactUi = commandLine.compactUi,
        .noViewCulling = commandLine.noViewCulling,
        .verifyViewCulling = commandLine.verifyViewCulling,
        .noFastOpaque = commandLine.noFastOpaque,
        .replayToCheck = commandLine.replayToCheck,
    };
}

std::optional<int> SelfCheckCommands::run(Scene& scene, const CommandLine& commandLine) {
    checks::CheckRun run = checkRunOf(scene, services_, commandLine);
    return checks::runCheckCommand(run);
}

}  // namespace morvath::app

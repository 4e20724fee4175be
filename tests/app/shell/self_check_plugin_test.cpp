/*
 * Checks the link between the command line and the self checks from both sides: each command in
 * the table can be reached by an option, and the parsed line arrives in the CheckRun a command is
 * given. The second test sends whole argument lists through parseCommandLine and checkRunOf, so it
 * covers the two together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/self_check_plugin.h"
#include "app/startup/command_line.h"
#include "checks/harness/command_table.h"

namespace morvath::app {
namespace {

// Goes one way only: an option in the dispatch order without a command in the table does not fail
// here.
TEST(SelfCheckCommands, EveryCommandOfTheTableIsAnOptionTheProgramDispatches) {
    const std::vector<std::string_view> order = selfCheckDispatchOrder();
    for (const checks::CheckCommand& command : checks::allCheckCommands()) {
        EXPECT_NE(std::find(order.begin(), order.end(), command.option), order.end())
            << command.option << " has a command but the command line never selects it";
    }
}

TEST(SelfCheckCommands, ACommandIsGivenTheCommandLinesValues) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // The back end numbers expected from gpuBackEnd and glassBackEnd.
        std::int32_t gpu, glass;
        bool compactUi;
    } cases[] = {
        {"the glass check without --renderer draws in software", {"kelvarin", "--glass-self-test"}, 99, 3, false},
        {"--renderer software", {"kelvarin", "--renderer", "software", "--glass-self-test"}, 3, 3, false},
        {"the GPU check without --renderer", {"kelvarin", "--gpu-self-test"}, 99, 3, false},
        {"--renderer vulkan", {"kelvarin", "--renderer", "vulkan", "--gpu-self-test"}, 2, 2, false},
        {"an unknown renderer is back end 0", {"kelvarin", "--gpu-self-test", "--renderer", "x"}, 0, 0, false},
        {"the compact interface", {"kelvarin", "--4k-performance-self-test", "--compact-ui"}, 99, 3, true},
    };
    Scene scene;
    checks::CheckServices services;
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments, "/home/player");
        const checks::CheckRun run = checkRunOf(scene, services, line);
        EXPECT_EQ(run.option, line.selfCheck) << c.name;
        EXPECT_EQ(run.gpuBackEnd(), c.gpu) << c.name;
        // The two differ only when no renderer is named: 99 for the GPU check but 3, the software
        // number, for glass. With vulkan both give 2.
        EXPECT_EQ(run.glassBackEnd(), c.glass) << c.name;
        EXPECT_EQ(run.compactUi, c.compactUi) << c.name;
        // The run's arguments leave out the program name, so the comparison starts at the second
        // element.
        EXPECT_EQ(std::vector<std::string>(run.arguments.begin(), run.arguments.end()),
                  std::vector<std::string>(c.arguments.begin() + 1, c.arguments.end()))
            << c.name;
    }
}

}  // namespace
}  // namespace morvath::app

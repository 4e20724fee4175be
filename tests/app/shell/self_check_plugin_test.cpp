#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/self_check_plugin.h"
#include "app/startup/command_line.h"
#include "checks/harness/command_table.h"

namespace morvath::app {
namespace {

TEST(SelfCheckCommands, EveryCommandOfTheTableIsAnOptionTheProgramDispatches) {
    const std::vector<std::string_view> order = selfCheckDispatchOrder();
    for (const checks::CheckCommand& command : checks::allCheckCommands()) {
        EXPECT_NE(std::find(order.begin(), order.end(), command.option), order.end())
            << command.option << " has a command but the command line never selects it";
    }
}

}  // namespace
}  // namespace morvath::app

/*
 * Walks the complete list of check commands and requires each option to be unique, to have a
 * function to run and to be found again by its text. It then goes through the topic lists one by
 * one and requires their rows to be in option order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "checks/harness/command_table.h"

namespace morvath::checks {
namespace {

TEST(CommandTable, EachOptionHasOneCommandAndEachTopicKeepsItsRowsSorted) {
    std::set<std::string_view> seen;
    for (const CheckCommand& command : allCheckCommands()) {
        EXPECT_TRUE(seen.insert(command.option).second) << command.option << " twice";
        EXPECT_NE(command.run, nullptr) << command.option;
        // The second lookup uses a temporary string with its own storage, so the match must
        // compare characters, and both must return the same entry.
        EXPECT_EQ(findCheckCommand(command.option), findCheckCommand(std::string(command.option)));
        EXPECT_EQ(findCheckCommand(command.option)->run, command.run);
    }
    for (std::vector<CheckCommand> (*topic)() :
         {harnessCommands, worldCommands, combatCommands, audioCommands, mediaCommands, renderCommands, devicesCommands,
          photoCommands, menusCommands, modesCommands, coopCommands}) {
        const std::vector<CheckCommand> rows = topic();
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                                   [](const CheckCommand& a, const CheckCommand& b) { return a.option < b.option; }));
    }
    EXPECT_EQ(findCheckCommand("--no-such-check"), nullptr);
    EXPECT_EQ(findCheckCommand("--self-test-x"), nullptr);
}

}  // namespace
}  // namespace morvath::checks

/*
 * Checks how run folder names are ordered and how the newest one is picked from a real temporary
 * directory. The ordering is tested pairwise, in both directions, and as the comparator of
 * std::sort; the search is then tested on names where number order and text order differ.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/temp_root.h"
#include "launcher/failed_run_report.h"

namespace morvath::launcher {
namespace {

TEST(FailedRunReport, RunFoldersAreOrderedByStartTimeThenByTheirNumber) {
    // Each list is in run order, earliest first.
    const std::vector<std::vector<std::string>> runs = {
        {"2024-05-01_10-00-00", "2024-05-01_10-00-00_2", "2024-05-01_10-00-00_9", "2024-05-01_10-00-00_10",
         "2024-05-01_10-00-01"},
        {"2023-12-31_23-59-59_99", "2024-01-01_00-00-00"},
        {"a-folder-of-the-players", "z-notes", "2020-01-01_00-00-00"},
        {"2024-05-01_10-00-00_x", "2024-05-01_10-00-00"},  // no run's name sorts after every run's
    };
    for (const std::vector<std::string>& order : runs) {
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            EXPECT_TRUE(earlierRunFolder(order[i], order[i + 1])) << order[i] << " < " << order[i + 1];
            EXPECT_FALSE(earlierRunFolder(order[i + 1], order[i])) << order[i + 1] << " !< " << order[i];
        }
        // Sorting the reversed list can also compare names that are not neighbours in it, so the
        // order has to hold across the list.
        std::vector<std::string> shuffled(order.rbegin(), order.rend());
        std::sort(shuffled.begin(), shuffled.end(), earlierRunFolder);
        EXPECT_EQ(shuffled, order);
    }
}

TEST(FailedRunReport, TheNewestFolderIsFoundAmongFoldersOnly) {
    fixtures::TempRoot root;
    EXPECT_FALSE(newestLogFolder(root.path() / "logs").has_value()) << "no logs folder";
    std::filesystem::create_directories(root.path() / "logs");
    EXPECT_FALSE(newestLogFolder(root.path() / "logs").has_value()) << "an empty one";

    // Plain text order would put notes last and _9 after _10.
    for (const char* folder : {"2024-05-01_10-00-00_9", "2024-05-01_10-00-00_10", "2024-04-30_23-00-00", "notes"})
        std::filesystem::create_directories(root.path() / "logs" / folder);
    // The number 11 would beat folder _10 if plain files counted.
    root.writeText("logs/2024-05-01_10-00-00_11", "a file, not a run's folder");
    EXPECT_EQ(newestLogFolder(root.path() / "logs"), root.path() / "logs" / "2024-05-01_10-00-00_10");
}

}  // namespace
}  // namespace morvath::launcher

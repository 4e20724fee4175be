/*
 * Checks the lists a player browses: the replay files found on disk, the statistics screen with
 * its runs and achievements, and the text that adds them up. The first two tests work on a
 * MenuUnderTest and set positions that are already out of date, so a reset to the first entry
 * shows. The last test passes a plain Menu straight to the text function, with no folder and no
 * opened screen.
 */
#include "frontend/screens/browse_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/replay_bytes.h"
#include "frontend/menu_under_test.h"

namespace morvath {
namespace {

using testing::MenuUnderTest;

// Keeps the order of the paths, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::string> names(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.filename().string());
    return out;
}

TEST(BrowseLists, ReplaysListPlausibleQxrFilesGreatestNameFirst) {
    MenuUnderTest t;
    const fixtures::Bytes frame(24, 7);
    // Three frames make two steps. The file named 2022-01-01 gets two frames, which is one step
    // and too short to be listed.
    const fixtures::Bytes plausible = fixtures::replayFileBytes({frame, frame, frame});
    t.root.write("replays/2024-01-02.qxr", plausible);
    t.root.write("replays/2025-06-30.qxr", plausible);
    t.root.write("replays/2023-11-11.QXR", plausible);
    t.root.write("replays/2022-01-01.qxr", fixtures::replayFileBytes({frame, frame}));
    t.root.write("replays/notes.txt", plausible);
    t.root.write("replays/folder.qxr/inside", plausible);
    // Index 3 lies past the two replays that remain, so the rescan has to move it.
    t.menu.selectedReplay = 3;

    rescanReplays(t.menu);
    EXPECT_EQ(names(t.menu.replays), (std::vector<std::string>{"2025-06-30.qxr", "2024-01-02.qxr"}))
        << "capitals, a file with one step, other files and folders are left out";
    EXPECT_EQ(t.menu.selectedReplay, 0u);
    EXPECT_EQ(t.menu.replays.front(), t.root.path() / "replays" / "2025-06-30.qxr");

    // The list is still full from the first scan, so an empty one proves that old results are
    // dropped.
    t.menu.userRoot = t.root.path() / "elsewhere";
    rescanReplays(t.menu);
    EXPECT_TRUE(t.menu.replays.empty()) << "a missing folder lists nothing";
}

TEST(BrowseLists, StatsReadTheRunsAndTheUnlockedAchievementsAndStartAtTheFirst) {
    MenuUnderTest t;
    SurvivalRun run;
    run.name = L"Colony Hive";
    run.result = L"Victory";
    t.history = {run};
    // The array is indexed by the achievement id itself; 1 and 101 are the two ends.
    t.menu.achievements.unlocked[1] = t.menu.achievements.unlocked[22] = t.menu.achievements.unlocked[101] = true;
    t.menu.historyPosition = 4;
    t.menu.achievementPosition = 2;
    t.menu.selectedRow = 4;

    openStats(t.menu);
    EXPECT_EQ(t.menu.screen, "stats");
    EXPECT_EQ(t.menu.selectedRow, 0u);
    // The row being left goes onto the stack before the new screen starts at row 0.
    EXPECT_EQ(t.menu.screenStack.back().selectedRow, 4u);
    EXPECT_EQ(t.menu.survivalHistory, t.history);
    EXPECT_EQ(t.menu.unlockedAchievementIds, (std::vector<std::uint32_t>{1, 22, 101}));
    EXPECT_EQ(t.menu.historyPosition, 0u);
    EXPECT_EQ(t.menu.achievementPosition, 0u);

    MenuUnderTest bare;
    bare.menu.services.readSurvivalHistory = nullptr;
    bare.menu.survivalHistory = {run};
    openStats(bare.menu);
    EXPECT_TRUE(bare.menu.survivalHistory.empty()) << "without the game modes' reader there are no runs";
}

TEST(BrowseLists, StatsTextCountsTheRunsTheAchievementsAndTheReplays) {
    Menu menu;
    EXPECT_EQ(statsText(menu),
              L"Campaign missions cleared  0 / 22   Perfect  0\nSurvival runs  0   Wins  0\nSurvival kills  0   Deaths  0"
              L"\nAmmo used  0   Minutes played  0\nBest score  0   Best waves  0\nAchievements  0 / 101   Points  0"
              L"\nSaved replays  0")
        << "nothing recorded yet";

    // Three runs with 4000000000 twice and a 3 give 12000000000 kills, 12000000000 ammo and 9
    // deaths.
    auto run = [](std::uint32_t seconds, std::uint64_t score, std::uint32_t waves, const wchar_t* result) {
        return SurvivalRun{L"Colony Hive", 4000000000u, 3, seconds, 4000000000u, 50, waves, 0, score, result};
    };
    // Seconds are added before dividing: 59 + 61 + 0 = 120 gives 2, while whole minutes per run
    // would give 0 + 1. Best score and best waves come from different runs.
    menu.survivalHistory = {run(59, 18446744073709551615u, 3, L"Victory"), run(61, 7, 10, L"victory"),
                            run(0, 0, 0, L"Overrun")};
    for (const std::uint32_t id : {1u, 8u, 22u, 30u, 45u, 101u}) menu.achievements.unlocked[id] = true;
    menu.replays = {"b.qxr", "a.qxr"};
    EXPECT_EQ(statsText(menu),
              L"Campaign missions cleared  3 / 22   Perfect  1\nSurvival runs  3   Wins  1"
              L"\nSurvival kills  12000000000   Deaths  9\nAmmo used  12000000000   Minutes played  2"
              L"\nBest score  18446744073709551615   Best waves  10\nAchievements  6 / 101   Points  110"
              L"\nSaved replays  2")
        << "59 and 61 seconds are two minutes; only \"Victory\" in its own case wins; the sums need 64 bits";
}

}  // namespace
}  // namespace morvath

/*
 * Checks the mission rules that work on a game image once a mission is known: completion and
 * passing, the choice of the next mission, labels, the countdown, secrets and the closing
 * statistics. The fixture sets view by hand instead of calling load, and the tests fill in fields
 * such as missionIndex and objectiveKinds themselves. Objective counters live in the image;
 * percentage, pass and next mission follow from them, and a missed threshold keeps the index where
 * it is.
 */
#include "world/mission/mission.h"

#include <gtest/gtest.h>

#include "fixtures/mission_image.h"
#include "original/image/image_layout.h"
#include "original/level/level_header.h"

namespace morvath {
namespace {

namespace layout = original::layout;
using fixtures::MissionImage;

// Entry i holds the code 100 + i, so an index can be read back from the code: index 5 gives "105".
std::vector<std::string> campaignCodes() {
    std::vector<std::string> codes;
    for (int i = 0; i < 35; ++i) codes.push_back(std::to_string(100 + i));
    return codes;
}

class MissionRules : public ::testing::Test {
protected:
    void SetUp() override {
        MissionImage(campaignCodes()).write(image.view());
        mission.view = image.view();
    }
    original::MappedGameData image;
    Mission mission;
};

TEST_F(MissionRules, PassThresholdAndNextMission) {
    struct Case {
        const char* name;
        std::uint32_t index;
        std::vector<std::uint32_t> kinds;
        std::uint16_t done, total;
        int percent;
        bool met;
        std::uint32_t next;
    } cases[] = {
        {"not in the table, no objectives", 255, {}, 0, 0, 100, true, 256},
        {"exactly 16 % at mission 11 passes", 11, {5}, 16, 100, 16, true, 12},
        {"15 % at mission 11 replays it", 11, {5}, 15, 100, 15, false, 11},
        {"25 % at mission 12 fails the 26 % bar", 12, {5}, 25, 100, 25, false, 12},
        {"26 % at mission 21 passes", 21, {5}, 26, 100, 26, true, 22},
        {"45 % at mission 22 fails the 46 % bar", 22, {5}, 45, 100, 45, false, 22},
        {"85 % leads to the bonus mission", 8, {5}, 85, 100, 85, true, 9},
        {"84 % skips the bonus mission", 8, {5}, 84, 100, 84, true, 10},
        {"84 % before an ordinary mission goes on", 9, {5}, 84, 100, 84, true, 10},
        {"total 0 counts as done and keeps the bonus", 8, {5}, 0, 0, 100, true, 9},
        {"no objectives keeps the bonus", 1, {}, 0, 0, 100, true, 2},
        {"done above total is capped at 100 %", 3, {5}, 300, 100, 100, true, 4},
        {"ID tags count from their own counter", 11, {35}, 1, 4, 25, true, 12},
    };
    // The cases sit on the edges of each step: 16 % is enough at mission 11, 26 % is needed from
    // 12 to 21 and 46 % at 22. Mission 9 is a bonus mission, entered from 8 only at 85 % or more;
    // 84 % passes mission 8 but leads straight to 10. Index 255 is simply counted on to 256.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mission.missionIndex = c.index;
        mission.objectiveKinds = c.kinds;
        for (auto kind : c.kinds) MissionImage::setObjective(image.view(), kind, c.done, c.total);
        EXPECT_EQ(mission.objectivePercent(), c.percent);
        EXPECT_EQ(mission.objectivesMet(), c.met);
        EXPECT_EQ(mission.nextMissionIndex(), c.next);
    }
}

TEST_F(MissionRules, CompletionSumsEveryObjectiveKind) {
    mission.missionIndex = 30;
    mission.objectiveKinds = {3, 35, 22};
    MissionImage::setObjective(image.view(), 3, 1, 4);
    MissionImage::setObjective(image.view(), 35, 2, 3);
    MissionImage::setObjective(image.view(), 22, 0, 5);
    // The kinds are pooled before dividing: 1 + 2 + 0 done of 4 + 3 + 5. Averaging their separate
    // percentages would give a different figure.
    EXPECT_EQ(mission.objectivePercent(), 25);  // 3 of 12
    EXPECT_EQ(mission.objectiveText(), L"Hatchlings: 1 / 4\nID tags: 2 / 3\nControl panels: 0 / 5\n");
    mission.objectiveKinds.push_back(40);  // total 0: left out of the text
    EXPECT_EQ(mission.objectiveText(), L"Hatchlings: 1 / 4\nID tags: 2 / 3\nControl panels: 0 / 5\n");
}

TEST_F(MissionRules, NextMissionCode) {
    struct Case {
        const char* name;
        std::uint32_t index;
        std::uint16_t done;
        std::string expected;
    } cases[] = {
        {"replayed mission keeps its own code", 4, 0, "abc"},
        {"passed: the next mission's code from the table", 4, 100, "105"},
        {"the last mission has no next code", 34, 100, ""},
        {"not in the table", 255, 100, ""},
    };
    mission.levelCode = "abc";
    mission.objectiveKinds = {5};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mission.missionIndex = c.index;
        MissionImage::setObjective(image.view(), 5, c.done, 100);
        EXPECT_EQ(mission.nextMissionCode(), c.expected);
    }
    // A failed mission 5 would return "abc"; the empty result therefore comes from entry 6, where
    // LEV cannot be found. Entry 7 has one character after LEV, and fewer than three are accepted.
    MissionImage(campaignCodes()).name(6, "L06.PAL").name(7, "XXLEV3").write(image.view());
    mission.missionIndex = 5;
    EXPECT_EQ(mission.nextMissionCode(), "") << "a name without LEV";
    mission.missionIndex = 6;
    EXPECT_EQ(mission.nextMissionCode(), "3") << "up to three characters after LEV";
}

TEST(MissionLabels, ObjectiveLabels) {
    struct Case {
        std::uint32_t kind;
        std::wstring label;
    } cases[] = {{0, L""},        {1, L"Eggs"},      {7, L"Queen"},
                 {9, L"Ceiling creatures"},           {14, L"Handlers"},
                 {15, L"Objective type 15"},          {20, L"Crates"},
                 {21, L"Reinforced barricades"},      {23, L"Explosive barrels"},
                 {29, L"Crates"},     {30, L"Objective type 30"},
                 {33, L"Doors unlocked"},             {34, L"Lifts activated"},
                 {35, L"ID tags"},    {254, L"Objective type 254"}};
    // Kinds 20 and 29 share one label, kind 0 has an empty one, and kinds without a label of their
    // own fall back to their number.
    for (const auto& c : cases) EXPECT_EQ(Mission::objectiveLabel(c.kind), c.label) << c.kind;
}

TEST_F(MissionRules, CountdownRunsOutOnce) {
    mission.countdown = 2;
    // Each call outside the brief uses up one tick: 2 becomes 1, the paused call leaves 1, and the
    // next reaches 0 and reports it.
    EXPECT_FALSE(mission.countdownElapsed());
    mission.briefShowing = 1;
    EXPECT_FALSE(mission.countdownElapsed()) << "the brief stops the countdown";
    EXPECT_EQ(mission.countdown, 1);
    mission.briefShowing = 0;
    EXPECT_TRUE(mission.countdownElapsed());
    EXPECT_EQ(mission.levelFinished, 1);
    // levelFinished is set by now and the count is used up, so the end is not reported twice.
    EXPECT_FALSE(mission.countdownElapsed());
    mission.countdown = 0;
    mission.levelFinished = 0;
    EXPECT_FALSE(mission.countdownElapsed()) << "no countdown in an untimed mission";
}

TEST_F(MissionRules, VisitCellMarksOnlyWholeCellsOfTheTable) {
    const std::uint32_t table = 0x101000;
    auto mem = image.view();
    mem.write32(layout::kGridCellTable, table);
    mem.write16(layout::kGridWidth, 3);
    mem.write16(layout::kGridHeight, 2);
    // A 3 by 2 grid has cells 0 to 5 of 16 bytes each. Byte 5 of a cell names its secret, and bit
    // 0 of byte 7 marks the cell visited.
    mem.write8(table + 16 * 5 + 5, 9);  // cell 5 holds secret 9
    struct Case {
        const char* name;
        std::uint32_t address;
        bool marks;
    } cases[] = {
        {"below the table", table - 16, false},
        {"inside a cell, not its start", table + 16 * 5 + 4, false},
        {"past the last cell", table + 16 * 6, false},
        {"the last cell", table + 16 * 5, true},
    };
    // The marking case has to come last, as its bits stay in the image and the refused cases
    // expect zeros.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mission.visitCell(c.address);
        EXPECT_EQ(mem.read8(table + 16 * 5 + 7) & 1, c.marks ? 1 : 0);
        EXPECT_EQ(mem.read8(layout::kSecretsFound + 9), c.marks ? 255 : 0);
        EXPECT_EQ(mem.read8(table - 16 + 7), 0);
    }
}

TEST_F(MissionRules, LevelStatistics) {
    auto mem = image.view();
    struct Case {
        const char* name;
        std::uint16_t kills, killTotal, secretTotal;
        int secretsFound;
        std::vector<std::uint32_t> kinds;
        MissionStats expected;
    } cases[] = {
        {"no secrets counts 100 %, no enemies 0 %", 0, 0, 0, 0, {}, {0, 100, 100, 0, 1, 1, 0, 1, 1}},
        {"counted level", 3, 4, 4, 1, {22}, {75, 25, 50, 3, 1, 2, 4, 4, 4}},
        {"percentages capped at 100", 9, 4, 1, 3, {22}, {100, 100, 50, 9, 3, 2, 4, 1, 4}},
    };
    mission.missionIndex = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case because all cases share one image.
        mem.fill(layout::kTallies, 2 * 36, 0);
        mem.fill(layout::kLevelHeader, 2 * 37, 0);
        mem.fill(layout::kSecretsFound, 256, 0);
        mem.write8(layout::kSecretsFound, 255);  // entry 0 is never counted
        mem.write16(layout::kTallies + 2 * 14, c.kills);
        mem.write16(layout::kLevelHeader + 2 * 1, c.killTotal);
        mem.write16(layout::kLevelHeader + original::LevelHeaderLayout::kSecretCount, c.secretTotal);
        // Entries 1, 101 and 201 are marked, so counting has to run over the table and not stop at
        // the header's secret total.
        for (int s = 0; s < c.secretsFound; ++s) mem.write8(layout::kSecretsFound + 1 + 100 * s, 255);
        mission.objectiveKinds = c.kinds;
        if (!c.kinds.empty()) MissionImage::setObjective(mem, 22, 2, 4);
        // Totals of zero turn into 1 of 1 for secrets and objectives but stay 0 for kills.
        // Percentages are capped, counts are not: 9 kills of 4 give 100 % and still report 9.
        const MissionStats s = mission.levelStats();
        const MissionStats& e = c.expected;
        EXPECT_EQ(s.killPercent, e.killPercent);
        EXPECT_EQ(s.secretPercent, e.secretPercent);
        EXPECT_EQ(s.objectivePercent, e.objectivePercent);
        EXPECT_EQ(s.kills, e.kills);
        EXPECT_EQ(s.secretsFound, e.secretsFound);
        EXPECT_EQ(s.objectivesDone, e.objectivesDone);
        EXPECT_EQ(s.killTotal, e.killTotal);
        EXPECT_EQ(s.secretTotal, e.secretTotal);
        EXPECT_EQ(s.objectiveTotal, e.objectiveTotal);
    }
}

}  // namespace
}  // namespace morvath

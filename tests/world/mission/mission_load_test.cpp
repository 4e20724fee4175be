/*
 * Runs a whole mission load against a small made-up installation: a game image with 35 level
 * codes, a language text and three decoded stills in a temporary folder. The level code is looked
 * up in the image, and the index found decides objectives, countdown and still, while the briefing
 * comes from the text file. The fixture writes all of it before each test; several tests then load
 * more than once into the same Mission, so leftovers of an earlier load would show.
 */
#include <gtest/gtest.h>

#include "fixtures/decoded_still_writer.h"
#include "fixtures/error_of.h"
#include "fixtures/mission_image.h"
#include "fixtures/mission_text_builder.h"
#include "fixtures/temp_root.h"
#include "world/mission/mission.h"

namespace morvath {
namespace {

using fixtures::MissionImage;
using fixtures::MissionTextBuilder;

// Turns "1.1.2" into "112"; at throws on a shorter string instead of reading past its end.
std::string digits(const std::string& dotted) { return {dotted.at(0), dotted.at(2), dotted.at(4)}; }

class MissionLoad : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < 35; ++i) codes.push_back(digits(MissionTextBuilder::defaultCode(i)));
        // 255 stands between the two real kinds and is skipped, so mission 0 ends up with
        // objectives 5 and 22.
        MissionImage(codes).objectives(0, {5, 255, 22}).write(image.view());
        root.writeText("GameData/PS1/CD/LANGUAGE/MISSIONU.TXT", MissionTextBuilder().build());
        writeStill("COLONY", 1);
        writeStill("PRISHOLD", 2);
        writeStill("BONESHIP", 3);
    }
    // The width serves as the still's label: every still is one row of the same pixel, so only the
    // width tells which file a load picked.
    void writeStill(const std::string& name, std::uint32_t width) {
        root.write("GameData/PS1/Decoded/" + name + ".rgba",
                   fixtures::decodedStill(width, 1, std::vector<std::uint32_t>(width, 0xFF112233u)));
    }
    fixtures::TempRoot root;
    original::MappedGameData image;
    std::vector<std::string> codes;
    Mission mission;
};

TEST_F(MissionLoad, FindsTheMissionItsObjectivesAndBriefing) {
    mission.load(image.view(), root.path(), "111");
    EXPECT_EQ(mission.missionIndex, 0u);
    EXPECT_EQ(mission.objectiveKinds, (std::vector<std::uint32_t>{5, 22}));
    EXPECT_EQ(mission.countdown, 0);
    EXPECT_EQ(mission.levelCode, "111");
    EXPECT_EQ(mission.name, L"Mission 1");
    EXPECT_EQ(mission.markedBriefing, L"Objectives of mission 1:\n\n\x02Reach\x01 the extraction point.\n");
    EXPECT_EQ(mission.plainBriefing, L"Objectives of mission 1:\n\nReach the extraction point.\n");
    EXPECT_EQ(mission.still.width, 1u);
    EXPECT_EQ(mission.still.pixels, std::vector<std::uint32_t>{0xFF112233u});
}

TEST_F(MissionLoad, BonusCountdownsAndStills) {
    struct Case {
        std::size_t missionIndex;
        std::int32_t countdown;
        std::uint32_t stillWidth;  // 1 COLONY, 2 PRISHOLD, 3 BONESHIP
    } cases[] = {{2, 1800, 1}, {9, 900, 1}, {10, 0, 1}, {16, 1800, 2}, {27, 1350, 3}, {30, 1350, 3}, {34, 0, 3}};
    // The same Mission is loaded for every case, so the untimed mission 10 also shows that the 900
    // ticks set by mission 9 before it are cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missionIndex);
        mission.load(image.view(), root.path(), codes[c.missionIndex]);
        EXPECT_EQ(mission.missionIndex, c.missionIndex);
        EXPECT_EQ(mission.countdown, c.countdown);
        EXPECT_EQ(mission.still.width, c.stillWidth);
    }
}

TEST_F(MissionLoad, LevelOutsideTheTableKeepsIndex255AndPasses) {
    // Both flags are raised beforehand because load has to clear them even for a level it cannot
    // find.
    mission.briefShowing = 1;
    mission.levelFinished = 1;
    mission.load(image.view(), root.path(), "999");
    EXPECT_EQ(mission.missionIndex, Mission::kNoMission);
    EXPECT_TRUE(mission.objectiveKinds.empty());
    EXPECT_EQ(mission.countdown, 0);
    EXPECT_EQ(mission.briefShowing, 0);
    EXPECT_EQ(mission.levelFinished, 0);
    EXPECT_EQ(mission.objectivePercent(), 100);
    EXPECT_TRUE(mission.objectivesMet());
    EXPECT_EQ(mission.name, L"999");
    EXPECT_EQ(mission.plainBriefing, L"Complete the mission objectives and reach the extraction point.");
    EXPECT_EQ(mission.markedBriefing, mission.plainBriefing);
}

TEST_F(MissionLoad, TableNamesMatchBySubstringFirstMatchWins) {
    // Both entries contain the code 777; the lower index has to win although the entry at 5 is the
    // plainer name.
    MissionImage(codes).name(3, "XXLEV777.PALYY").name(5, "LEV777.PAL").write(image.view());
    mission.load(image.view(), root.path(), "777");
    EXPECT_EQ(mission.missionIndex, 3u);
}

TEST_F(MissionLoad, MissingLanguageFileFallsBackToTheCode) {
    std::filesystem::remove(root.path() / "GameData/PS1/CD/LANGUAGE/MISSIONU.TXT");
    mission.load(image.view(), root.path(), "111");
    EXPECT_EQ(mission.missionIndex, 0u);
    EXPECT_EQ(mission.name, L"111");
    EXPECT_EQ(mission.plainBriefing, L"Complete the mission objectives and reach the extraction point.");
}

// A disc import cannot make the stills: a missing one leaves the brief without a picture, while a
// damaged one is still an error.
TEST_F(MissionLoad, AMissingBriefingStillLeavesItEmptyAndADamagedOneThrows) {
    mission.load(image.view(), root.path(), codes[16]);
    ASSERT_FALSE(mission.still.pixels.empty());
    std::filesystem::remove(root.path() / "GameData/PS1/Decoded/PRISHOLD.rgba");
    // Loaded a second time with the file gone, so an empty still must come from load clearing the
    // picture of the first pass.
    mission.load(image.view(), root.path(), codes[16]);
    EXPECT_EQ(mission.still.width, 0u);
    EXPECT_EQ(mission.still.height, 0u);
    EXPECT_TRUE(mission.still.pixels.empty()) << "the last level's still is not kept";
    EXPECT_EQ(mission.missionIndex, 16u) << "the rest of the record is filled";
    mission.load(image.view(), root.path(), "111");
    EXPECT_FALSE(mission.still.pixels.empty()) << "other stills are still there";
    // Three bytes are enough for a file that exists but cannot be decoded, which must be told
    // apart from one that is absent.
    root.write("GameData/PS1/Decoded/COLONY.rgba", fixtures::Bytes{'R', 'G', 'B'});
    EXPECT_EQ(testing::errorOf([&] { mission.load(image.view(), root.path(), "111"); }), "Invalid decoded PS1 still")
        << "a malformed still keeps its own error";
}

}  // namespace
}  // namespace morvath

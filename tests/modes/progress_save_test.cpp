/*
 * Checks the native progress save from its text form up to saving and loading slots in a running
 * Scene. progressSaveText and parseProgressSave are each other's reverse, and readProgressSave
 * adds the file around the parser. saveOrLoadSlot sits on top: a save needs a passed mission and a
 * living player and replaces the slot file only after a full write, while a load starts the saved
 * level and, if it fails, leaves the difficulty and settings as they were. The slot tests share
 * one fixture with level 111 loaded, and most failures are compared by their message text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "campaign_scene.h"
#include "fixtures/error_of.h"
#include "fixtures/file_contents.h"
#include "fixtures/mission_image.h"
#include "fixtures/temp_root.h"
#include "modes/progress_save.h"
#include "original/player/carried_loot.h"

namespace morvath {
namespace {

using testing::errorOf;

// Builds count numbers, each followed by a space: the first is first and the others are rest, so
// lootLine(4, 49) is a 4 and 48 zeros, one byte short of a full block.
std::string lootLine(int first, int count = 50, int rest = 0) {
    std::string line;
    for (int i = 0; i < count; ++i) line += std::to_string(i == 0 ? first : rest) + " ";
    return line + "\n";
}

std::string slotText(const std::string& head, const std::string& loot = lootLine(4)) { return head + "\n" + loot; }

// A value cut to its type would pass as valid in two of these cases: 256 would become 0 in a byte,
// and 4294967296 is 2 to the 32nd, which would become difficulty 0. The accepted one-line case
// shows that a tab or a blank separates fields as well as a line end does, and that text after the
// 50th byte is ignored.
TEST(ProgressSave, TheReaderAcceptsExactlyTheStatedRanges) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    } cases[] = {
        {"a save", slotText("MORVATH_NATIVE_PROGRESS 2 211 2 4 1"), true},
        {"one line, tabs, trailing text after the 50th byte",
         "MORVATH_NATIVE_PROGRESS\t2 211 0 0 0 " + lootLine(255, 50, 255) + "anything 999 -1", true},
        {"49 loot bytes", slotText("MORVATH_NATIVE_PROGRESS 2 211 0 0 0", lootLine(4, 49)), false},
        {"a loot byte of 256", slotText("MORVATH_NATIVE_PROGRESS 2 211 0 0 0", lootLine(256)), false},
        {"a negative loot byte", slotText("MORVATH_NATIVE_PROGRESS 2 211 0 0 0", lootLine(-1)), false},
        {"a loot byte with a plus sign", slotText("MORVATH_NATIVE_PROGRESS 2 211 0 0 0", "+" + lootLine(4)), false},
        {"a letter in the mission", slotText("MORVATH_NATIVE_PROGRESS 2 21a 0 0 0"), false},
        {"a four-digit mission", slotText("MORVATH_NATIVE_PROGRESS 2 2111 0 0 0"), false},
        {"a two-digit mission", slotText("MORVATH_NATIVE_PROGRESS 2 21 0 0 0"), false},
        {"version 1", slotText("MORVATH_NATIVE_PROGRESS 1 211 0 0 0"), false},
        {"version 2 written with a sign", slotText("MORVATH_NATIVE_PROGRESS +2 211 0 0 0"), false},
        {"another token", slotText("MORVATH_NATIVE_PROGRES 2 211 0 0 0"), false},
        {"difficulty 3", slotText("MORVATH_NATIVE_PROGRESS 2 211 3 0 0"), false},
        {"weapon 5", slotText("MORVATH_NATIVE_PROGRESS 2 211 0 5 0"), false},
        {"stay 2", slotText("MORVATH_NATIVE_PROGRESS 2 211 0 0 2"), false},
        {"a number run into a word", slotText("MORVATH_NATIVE_PROGRESS 2 211 1x 0 0"), false},
        {"a difficulty beyond 32 bits", slotText("MORVATH_NATIVE_PROGRESS 2 211 4294967296 0 0"), false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgressSave save = parseProgressSave(c.text);
        EXPECT_EQ(save.valid, c.valid);
        if (!c.valid) {
            EXPECT_EQ(save, ProgressSave{}) << "an invalid save carries nothing";
        }
    }

    const ProgressSave save = parseProgressSave(slotText("MORVATH_NATIVE_PROGRESS 2 211 2 4 1", lootLine(7, 50, 9)));
    EXPECT_EQ(save.mission, "211");
    EXPECT_EQ(save.difficulty, 2u);
    EXPECT_EQ(save.weapon, 4u);
    EXPECT_EQ(save.stay, 1u);
    EXPECT_EQ(save.loot[0], 7);
    EXPECT_EQ(save.loot[49], 9);
}

TEST(ProgressSave, TheWriterWritesTheTwoLinesTheReaderReads) {
    ProgressSave save;
    save.mission = "121";
    save.difficulty = 1;
    save.weapon = 3;
    save.loot[0] = 4;
    save.loot[4] = 100;
    // The text has no field for this flag; the parser sets it, so it is set here for the
    // comparison with the parsed save.
    save.valid = true;
    const std::string text = progressSaveText(save);
    // The first five loot bytes are written out and lootLine adds the other 45, which makes 50.
    EXPECT_EQ(text, "MORVATH_NATIVE_PROGRESS 2 121 1 3 0\n4 0 0 0 100 " + lootLine(0, 45));
    EXPECT_EQ(parseProgressSave(text), save);

    fixtures::TempRoot root;
    EXPECT_EQ(readProgressSave(root.writeText("slot1.sav", text)), save);
    EXPECT_FALSE(readProgressSave(root.path() / "slot2.sav").valid) << "no file";
    EXPECT_FALSE(readProgressSave(root.path()).valid) << "a folder";
    // The text itself would parse, since what follows the 50th byte is ignored, so the refusal
    // comes from the size alone.
    EXPECT_FALSE(readProgressSave(root.writeText("big.sav", text + std::string(70000, ' '))).valid)
        << "a slot is a few hundred bytes; a file past the reader's limit is no slot";
}

// Gives each test its own campaign folder and Scene with level 111 loaded, and turns a save or
// load into the text of its error, "(no error)" when it succeeds. Slot indexes start at 0 but file
// names at 1, so saveError(1) writes slot(2), which is slot2.sav.
class SlotSaves : public ::testing::Test {
protected:
    SlotSaves() { campaign.load("111"); }
    std::filesystem::path slot(int n) const { return campaign.root.path() / "decompilation/user/saves" / ("slot" + std::to_string(n) + ".sav"); }
    std::string saveError(std::uint32_t index = 0, const plat::FileWriter& writer = plat::writeAndFlushAll) {
        return errorOf([&] { saveOrLoadSlot(campaign.scene, index, true, writer); });
    }
    std::string loadError(std::uint32_t index = 0) {
        return errorOf([&] { saveOrLoadSlot(campaign.scene, index, false); });
    }

    CampaignScene campaign;
    // Bound to a member of campaign, so campaign has to stay declared above it: members are
    // initialised in the order of declaration.
    Scene& scene = campaign.scene;
};

TEST_F(SlotSaves, ASaveTakesTheNextMissionTheDifficultyTheWeaponAndTheCarriedLoot) {
    campaign.passMission();
    scene.difficulty = 2;
    original::CarriedLoot(scene.image()).setHealth(77);
    EXPECT_EQ(saveError(1), "(no error)");
    EXPECT_EQ(scene.menu.statusText, L"Progress and carried loot saved.");

    const ProgressSave save = readProgressSave(slot(2));
    ASSERT_TRUE(save.valid);
    EXPECT_EQ(save.mission, "112") << "mission 0 is 111; the next one is 112";
    EXPECT_EQ(save.difficulty, 2u);
    EXPECT_EQ(save.weapon, scene.weapons.weapon);
    EXPECT_EQ(save.stay, 0u);
    EXPECT_EQ(save.loot, scene.carriedLoot());
    EXPECT_EQ(save.loot[original::CarriedLootLayout::kHealth], 77);
    // The slot file is alone in the folder, so the temporary file used for the write is gone.
    EXPECT_EQ(fixtures::folderEntries(slot(2).parent_path()), std::vector<std::string>{"slot2.sav"});

    // After the last mission there is no next one: the save stays on the passed mission.
    scene.mission.missionIndex = 34;
    EXPECT_EQ(saveError(2), "(no error)");
    const ProgressSave last = readProgressSave(slot(3));
    // The level code is still 111, as only the index was changed; stay 1 tells the loader that
    // this mission is already passed.
    EXPECT_EQ(last.mission, "111");
    EXPECT_EQ(last.stay, 1u);

    scene.saveFolderOverride = campaign.root.path() / "checks" / "saves";
    EXPECT_EQ(saveError(0), "(no error)");
    EXPECT_TRUE(readProgressSave(scene.saveFolderOverride / "slot1.sav").valid) << "the self-checks' folder";
}

// Each round first makes a good save, so a refused one has an old file that it must leave
// untouched byte for byte. Two cases share a message because a finished level with unmet
// objectives does not count as passed.
TEST_F(SlotSaves, ASaveThatIsNotAllowedWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> state;
        const char* error;
    } cases[] = {
        {"a co-op run", [](Scene& s) { s.coopSessionActive = true; }, "Co-op runs do not use solo save slots."},
        {"the mission not yet passed", [](Scene& s) { s.mission.levelFinished = 0; },
         "Progress can only be saved after passing a mission."},
        {"objectives unmet",
         [](Scene& s) {
             s.mission.objectiveKinds = {1};
             fixtures::MissionImage::setObjective(s.image(), 1, 0, 5);
         },
         "Progress can only be saved after passing a mission."},
        {"a dead player", [](Scene& s) { s.player.health = 0; }, "Restart the mission before saving a checkpoint."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        campaign.load("111");
        campaign.passMission();
        EXPECT_EQ(saveError(), "(no error)");
        const std::string old = fixtures::fileText(slot(1));
        scene.difficulty = 0;
        c.state(scene);
        EXPECT_EQ(saveError(), c.error);
        EXPECT_EQ(fixtures::fileText(slot(1)), old);
        EXPECT_EQ(fixtures::folderEntries(slot(1).parent_path()), std::vector<std::string>{"slot1.sav"});
        // The same Scene serves the next round, whose first save has to succeed.
        scene.coopSessionActive = false;
    }
}

TEST_F(SlotSaves, ASaveInterruptedAfterAnyByteLeavesTheOldSave) {
    campaign.passMission();
    scene.difficulty = 0;
    ASSERT_EQ(saveError(), "(no error)");
    const std::string oldText = fixtures::fileText(slot(1));
    const ProgressSave oldSave = readProgressSave(slot(1));
    ASSERT_TRUE(oldSave.valid);

    // The new save differs in every field the player would notice.
    scene.difficulty = 2;
    original::CarriedLoot(scene.image()).setHealth(31);
    original::CarriedLoot(scene.image()).setArmour(250);
    // Clears the message of the first save, so that a text appearing in the loop would mean a
    // failed save reported success.
    scene.menu.statusText.clear();
    // Built by hand from the old save, as the mission, weapon and stay do not change, to know the
    // exact bytes the interrupted writer would put down.
    ProgressSave newSave = oldSave;
    newSave.difficulty = 2;
    newSave.loot = scene.carriedLoot();
    const std::string newText = progressSaveText(newSave);
    ASSERT_NE(newText, oldText);

    // Runs up to and including the full length: in the last round every byte is written and only
    // the result says failure.
    for (std::size_t n = 0; n <= newText.size(); ++n) {
        SCOPED_TRACE(n);
        // n bytes reach the disk, then the write fails (at the full length, the flush).
        const plat::FileWriter failsAfterN = [n](int fd, std::string_view bytes) {
            // The shortened text really goes to the file; && false then turns the result into a
            // failure.
            return plat::writeAndFlushAll(fd, bytes.substr(0, n)) && false;
        };
        ASSERT_EQ(saveError(0, failsAfterN), "Cannot finish checkpoint save");
        ASSERT_EQ(fixtures::fileText(slot(1)), oldText);
        ASSERT_EQ(readProgressSave(slot(1)), oldSave);
        ASSERT_EQ(fixtures::folderEntries(slot(1).parent_path()), std::vector<std::string>{"slot1.sav"});
        ASSERT_TRUE(scene.menu.statusText.empty()) << "nothing was saved";
    }
    EXPECT_EQ(saveError(), "(no error)");
    EXPECT_EQ(fixtures::fileText(slot(1)), newText);
}

TEST_F(SlotSaves, ATemporaryFileThatCannotBeMadeFailsBeforeWriting) {
    campaign.passMission();
    ASSERT_EQ(saveError(), "(no error)");
    const std::string old = fixtures::fileText(slot(1));
    // A folder standing at the temporary file's path keeps that file from being opened.
    std::filesystem::create_directory(plat::replacementPath(slot(1)));
    EXPECT_EQ(saveError(), "Cannot write checkpoint");
    EXPECT_EQ(fixtures::fileText(slot(1)), old);

    campaign.root.writeText("blocked/saves", "a file where the slot folder should be");
    scene.saveFolderOverride = campaign.root.path() / "blocked" / "saves";
    EXPECT_NE(saveError().find("filesystem"), std::string::npos) << "the file system's own error: " << saveError();
}

TEST_F(SlotSaves, LoadingASaveStartsItsMissionWithItsLootAndDifficulty) {
    std::vector<std::string> settingsWrites;
    // Notes the difficulty at the moment of the call, so the check below also shows that the menu
    // had its new value before the settings were written.
    scene.menu.services.saveSettings = [&](const Menu& m) { settingsWrites.push_back(std::to_string(m.difficulty)); };
    scene.moviesEnabled = true;
    scene.menu.menuOpen = true;
    ProgressSave save;
    save.mission = "211";
    save.difficulty = 2;
    save.weapon = 0;
    save.loot[original::CarriedLootLayout::kFlags] = 4;  // the pistol
    save.loot[original::CarriedLootLayout::kHealth] = 55;
    save.loot[original::CarriedLootLayout::kPistolRounds] = 9;
    campaign.root.writeText("decompilation/user/saves/slot2.sav", progressSaveText(save));

    EXPECT_EQ(loadError(1), "(no error)");
    EXPECT_EQ(scene.levelPath, campaign.level("211"));
    EXPECT_EQ(scene.mission.levelCode, "211");
    EXPECT_EQ(scene.difficulty, 2u);
    EXPECT_EQ(scene.menu.difficulty, 2u);
    EXPECT_TRUE(scene.menu.difficultyLocked);
    EXPECT_EQ(settingsWrites, std::vector<std::string>{"2"});
    EXPECT_EQ(original::CarriedLoot(scene.image()).health(), 55);
    EXPECT_EQ(scene.player.health, 55);
    // A mission restart hands back levelStartLoot, so it has to be the saved loot and not what the
    // Scene held before the load.
    EXPECT_EQ(scene.levelStartLoot, scene.carriedLoot());
    EXPECT_EQ(scene.mission.briefShowing, 1);
    EXPECT_EQ(scene.mission.levelFinished, 0);
    EXPECT_FALSE(scene.menu.menuOpen);
    EXPECT_TRUE(scene.menu.gameInProgress);
    EXPECT_EQ(std::vector<std::string>(scene.movieQueue.begin(), scene.movieQueue.end()),
              std::vector<std::string>{"S1_2"});
}

TEST_F(SlotSaves, AStaySaveLoadsPassedAndMaySaveAgainAtOnce) {
    // Movies are on, so the empty queue below is due to the save's stay flag.
    scene.moviesEnabled = true;
    ProgressSave save;
    save.mission = "211";
    save.stay = 1;
    save.loot[original::CarriedLootLayout::kHealth] = 100;
    campaign.root.writeText("decompilation/user/saves/slot1.sav", progressSaveText(save));
    EXPECT_EQ(loadError(0), "(no error)");
    EXPECT_EQ(scene.mission.briefShowing, 0);
    EXPECT_EQ(scene.mission.levelFinished, 1);
    EXPECT_TRUE(scene.movieQueue.empty()) << "no story movie before a mission already passed";
    EXPECT_EQ(saveError(0), "(no error)");
}

TEST_F(SlotSaves, ALoadThatFailsLeavesTheSettingsAndTheSceneLoadable) {
    int settingsWrites = 0;
    scene.menu.services.saveSettings = [&](const Menu&) { ++settingsWrites; };
    // Both start at 1 while the slots ask for 2 or 0, so a value that slipped through from a
    // failed load would show.
    scene.difficulty = 1;
    scene.menu.difficulty = 1;

    ProgressSave save;
    save.mission = "134";  // three digits, but no such level is installed
    save.difficulty = 2;
    campaign.root.writeText("decompilation/user/saves/slot1.sav", progressSaveText(save));
    campaign.root.writeText("decompilation/user/saves/slot2.sav", "MORVATH_NATIVE_PROGRESS 2 121 0 0 0\n1 2 3\n");
    EXPECT_EQ(loadError(0), "The saved mission is not installed.");
    EXPECT_EQ(loadError(1), "This slot has no valid native progress save.");
    EXPECT_EQ(loadError(2), "This slot has no valid native progress save.") << "no file";

    // A level that breaks while loading: the Scene keeps the level path and difficulty it had.
    save.mission = "122";
    campaign.root.writeText("decompilation/user/saves/slot3.sav", progressSaveText(save));
    // The file is there, so the load passes the installed check and fails only while reading the
    // level.
    campaign.root.writeText(campaign.level("122").lexically_relative(campaign.root.path()), "not a level");
    EXPECT_NE(loadError(2), "(no error)");
    EXPECT_EQ(scene.levelPath, campaign.level("111"));
    EXPECT_EQ(scene.difficulty, 1u);
    EXPECT_EQ(scene.menu.difficulty, 1u);
    EXPECT_FALSE(scene.menu.difficultyLocked);
    EXPECT_EQ(settingsWrites, 0);
    EXPECT_NO_THROW(scene.load(false)) << "the old level loads again";
}

}  // namespace
}  // namespace morvath

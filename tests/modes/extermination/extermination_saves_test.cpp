/*
 * Progress files are written into a temporary user folder, and their exact bytes, what the readers
 * make of them and what a failed write leaves behind are checked. Two formats are covered: one
 * continue file with the level to resume at, and numbered slot files with the level being played.
 * The fixture points a Scene's menu at a fresh root, so a test starts without saves. Failures come
 * from a writer that stops part-way and returns false, or from a folder or file standing in the
 * way. The last test needs no disk and holds both texts against both parsers.
 */
#include "modes/extermination/extermination_saves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/file_contents.h"
#include "fixtures/temp_root.h"
#include "modes/save_slot_list.h"

namespace morvath {
namespace {

// n bytes reach the disk, then the write fails (at the full length, the flush).
plat::FileWriter failsAfter(std::size_t n) {
    // The write is the left operand of &&, so it runs before the result is forced to false. substr
    // returns the whole text once n reaches its length.
    return [n](int fd, std::string_view bytes) { return plat::writeAndFlushAll(fd, bytes.substr(0, n)) && false; };
}

class ExterminationSaves : public ::testing::Test {
protected:
    ExterminationSaves() { scene.menu.userRoot = root.path(); }
    std::filesystem::path saves() const { return root.path() / "decompilation/user/saves"; }
    std::filesystem::path continueFile() const { return saves() / "extermination.sav"; }
    // n counts from one, as in the file name, while the save functions take an index from zero:
    // index 0 ends up in slotFile(1).
    std::filesystem::path slotFile(int n) const { return saves() / ("extermination_slot" + std::to_string(n) + ".sav"); }

    // Declared before scene, so the folder exists first and outlives it.
    fixtures::TempRoot root;
    Scene scene;
};

TEST_F(ExterminationSaves, ClearingALevelWritesTheNextAndTheLastOneRemovesTheFile) {
    EXPECT_TRUE(writeExterminationSave(scene, 2));
    EXPECT_EQ(fixtures::fileText(continueFile()), "QXEXTERM 1 2\n");
    EXPECT_EQ(progressSlotReader().exterminationContinueLevel(scene.menu), 2u);
    EXPECT_TRUE(writeExterminationSave(scene, 4));
    EXPECT_EQ(fixtures::fileText(continueFile()), "QXEXTERM 1 4\n");
    EXPECT_EQ(fixtures::folderEntries(saves()), std::vector<std::string>{"extermination.sav"}) << "no .tmp left";

    // Level 0 stands for nothing left to continue: it removes the file instead of writing a 0 into
    // it.
    EXPECT_TRUE(writeExterminationSave(scene, 0));
    EXPECT_FALSE(std::filesystem::exists(continueFile()));
    EXPECT_TRUE(writeExterminationSave(scene, 0)) << "nothing to remove is no failure";
}

TEST_F(ExterminationSaves, TheContinueFileGoesToTheSaveFolderOverride) {
    // The override is the save folder itself, so the file lands directly in it with no further
    // folders below.
    scene.saveFolderOverride = root.path() / "profile" / "saves";
    EXPECT_TRUE(writeExterminationSave(scene, 3));
    EXPECT_EQ(fixtures::fileText(scene.saveFolderOverride / "extermination.sav"), "QXEXTERM 1 3\n");
    EXPECT_FALSE(std::filesystem::exists(continueFile()));
    EXPECT_TRUE(writeExterminationSave(scene, 0));
    EXPECT_FALSE(std::filesystem::exists(scene.saveFolderOverride / "extermination.sav"));
}

// A continue file that cannot be written is reported and the old one stays whole.
TEST_F(ExterminationSaves, AFailedContinueWriteKeepsTheOldFileAndSaysSo) {
    ASSERT_TRUE(writeExterminationSave(scene, 2));
    const std::string text = exterminationSaveText(3);
    // The bound is inclusive. The text "QXEXTERM 1 3\n" has 13 bytes, so there are 14 rounds, from
    // nothing written to everything written but reported as failed.
    for (std::size_t n = 0; n <= text.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(writeExterminationSave(scene, 3, failsAfter(n)));
        EXPECT_EQ(fixtures::fileText(continueFile()), "QXEXTERM 1 2\n");
        EXPECT_EQ(fixtures::folderEntries(saves()), std::vector<std::string>{"extermination.sav"});
    }
    // The rename fails: a folder stands where the file goes.
    std::filesystem::remove(continueFile());
    // The folder needs a child, because an empty one could simply be removed and the last check
    // would then see a success.
    std::filesystem::create_directories(continueFile() / "inside");
    EXPECT_FALSE(writeExterminationSave(scene, 3));
    EXPECT_TRUE(std::filesystem::is_directory(continueFile()));
    EXPECT_FALSE(writeExterminationSave(scene, 0)) << "a continue file that cannot be removed is reported";
}

TEST_F(ExterminationSaves, AMarrowfenSlotHoldsTheLevelBeingPlayed) {
    struct Case {
        std::uint32_t level;
        // Counted from zero, while the status text and the file name count from one: 1 is reported
        // as slot 2.
        std::uint32_t slot;
        std::string line;
        std::wstring status;
    } cases[] = {
        {3, 1, "QXEXTERM_SLOT 1 3\n", L"Extermination level 3 saved to slot 2."},
        {4, 2, "QXEXTERM_SLOT 1 4\n", L"Extermination level 4 saved to slot 3."},
        {1, 0, "QXEXTERM_SLOT 1 1\n", L"Extermination level 1 saved to slot 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        scene.exterminationStage = c.level;
        saveMarrowfenSlot(scene, c.slot);
        EXPECT_EQ(fixtures::fileText(marrowfenSlotPath(scene.menu, c.slot)), c.line);
        EXPECT_EQ(scene.menu.statusText, c.status);
        EXPECT_EQ(progressSlotReader().readMarrowfenSlotLevel(scene.menu, c.slot), c.level);
    }
    EXPECT_EQ(marrowfenSlotPath(scene.menu, 1), slotFile(2));

    // Stage 0 means no Extermination level is being played. Slot 1 still holds level 1 from the
    // third case, so an unwanted write would show in the file or in the status text.
    scene.exterminationStage = 0;
    scene.menu.statusText = L"before";
    saveMarrowfenSlot(scene, 0);
    EXPECT_EQ(fixtures::fileText(slotFile(1)), "QXEXTERM_SLOT 1 1\n") << "nothing to save outside Extermination";
    EXPECT_EQ(scene.menu.statusText, L"before");
}

// A slot that cannot be written keeps its old level and is never reported as saved.
TEST_F(ExterminationSaves, AFailedSlotWriteKeepsTheOldSlot) {
    scene.exterminationStage = 2;
    saveMarrowfenSlot(scene, 0);
    scene.exterminationStage = 4;
    const std::string text = marrowfenSlotText(4);
    for (std::size_t n = 0; n <= text.size(); ++n) {
        SCOPED_TRACE(n);
        // Cleared in each round, so that the message of an earlier round cannot satisfy the check.
        scene.menu.statusText.clear();
        saveMarrowfenSlot(scene, 0, failsAfter(n));
        EXPECT_EQ(scene.menu.statusText, L"Could not save to this slot.");
        EXPECT_EQ(fixtures::fileText(slotFile(1)), "QXEXTERM_SLOT 1 2\n");
        EXPECT_EQ(fixtures::folderEntries(saves()), std::vector<std::string>{"extermination_slot1.sav"});
    }

    // The save folder cannot be made: a file stands where it goes.
    fixtures::TempRoot other;
    other.writeText("decompilation/user/saves", "not a folder");
    scene.menu.userRoot = other.path();
    saveMarrowfenSlot(scene, 0);
    EXPECT_EQ(scene.menu.statusText, L"Could not save to this slot.");
}

TEST(ExterminationSaveText, TheReadersTakeExactlyWhatTheWritersWrite) {
    for (std::uint32_t level = 0; level <= 6; ++level) {
        SCOPED_TRACE(level);
        // A parser answers 0 for a level outside its range. Level 1 reads as 0 from the continue
        // text but as 1 from the slot text; 0, 5 and 6 read as 0 from both.
        EXPECT_EQ(parseExterminationSave(exterminationSaveText(level)), level >= 2 && level <= 4 ? level : 0);
        EXPECT_EQ(parseMarrowfenSlot(marrowfenSlotText(level)), level >= 1 && level <= 4 ? level : 0);
        EXPECT_EQ(parseExterminationSave(marrowfenSlotText(level)), 0u);
        EXPECT_EQ(parseMarrowfenSlot(exterminationSaveText(level)), 0u);
    }
    // 4294967299 is 2^32 + 3, which would pass as level 3 if the number wrapped to 32 bits.
    const char* foreign[] = {"QXEXTERM 1 +3", "QXEXTERM 1 3x", "qxexterm 1 3", "QXEXTERM 1 -3", "QXEXTERM 1 4294967299",
                             "QXEXTERM1 3"};
    for (const char* text : foreign) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseExterminationSave(text), 0u);
    }
}

}  // namespace
}  // namespace morvath

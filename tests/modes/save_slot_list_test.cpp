/*
 * Checks what the menu learns from the save files on disk: the slot that Continue resumes, the
 * labels of the campaign and Marrowfen slots, and the Extermination level to go on with.
 * progressSlotReader does the reading; saves come from menu.userRoot, installed levels and titles
 * from menu.dataRoot. rescanSaveSlots wants a complete save whose level is installed, while the
 * labels settle for the first few fields. A missing or malformed file gives -1, 0 or an Empty
 * label, depending on the question.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/temp_root.h"
#include "modes/progress_save.h"
#include "modes/save_slot_list.h"

namespace morvath {
namespace {

// Mission aside, the fields keep their defaults, so the saves differ just by level and by the time
// slot gives them.
std::string validSave(const std::string& mission) {
    ProgressSave save;
    save.mission = mission;
    return progressSaveText(save);
}

// A user folder with up to three slots and an installation holding levels 111 and 121, one of
// them deep below the disc folder.
class SlotList : public ::testing::Test {
protected:
    // Empty files count as installed levels here, so the scan needs no content in them.
    SlotList() {
        root.writeText("GameData/PS1/CD/SECT11/L111LEV.MAP", "");
        root.writeText("GameData/PS1/CD/SECT12/EXTRA/L121LEV.MAP", "");
        menu.userRoot = root.path() / "user";
        menu.dataRoot = root.path();
    }
    // Writes slot n (1..3) with `text`, last written `age` seconds before now.
    void slot(int n, const std::string& text, int age) {
        const auto path = root.writeText("user/decompilation/user/saves/slot" + std::to_string(n) + ".sav", text);
        // A larger age means an older file: with ages 20 and 10, the second is the newer save.
        std::filesystem::last_write_time(path, base - std::chrono::seconds(age));
    }

    fixtures::TempRoot root;
    Menu menu;
    // Read once for each test, so that two slots with the same age get exactly the same time.
    const std::filesystem::file_time_type base = std::filesystem::file_time_type::clock::now();
};

// A slot here is numbered from 1 and continueSlot from 0, so slot 3 gives 2, and -1 means nothing
// to resume. A newer save that is damaged or whose level is missing is passed over for the next
// older one, and equal times go to the lowest slot.
TEST_F(SlotList, ContinueResumesTheNewestValidSaveWhoseLevelIsInstalled) {
    struct Slot {
        int n;
        std::string text;
        int age;
    };
    struct Case {
        const char* name;
        std::vector<Slot> slots;
        std::int32_t continueSlot;
        const char* continueLevel;
    } cases[] = {
        {"no saves", {}, -1, ""},
        {"slots 1 and 3, slot 3 newer", {{1, validSave("111"), 20}, {3, validSave("121"), 10}}, 2, "121"},
        {"slots 1 and 3, slot 1 newer", {{1, validSave("111"), 5}, {3, validSave("121"), 10}}, 0, "111"},
        {"written at the same time: the lowest slot", {{2, validSave("121"), 7}, {3, validSave("111"), 7}}, 1, "121"},
        {"the newest save's level is not installed", {{1, validSave("111"), 20}, {2, validSave("131"), 1}}, 0, "111"},
        {"the newest slot is damaged", {{1, validSave("121"), 20}, {2, "MORVATH_NATIVE_PROGRESS 2 111 0 0 0\n", 1}},
         0, "121"},
        {"only saves of missing levels", {{3, validSave("999"), 1}}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root.path() / "user");
        for (const Slot& s : c.slots) slot(s.n, s.text, s.age);
        // Leftover values that match no expected result: they show that the rescan writes both
        // fields even when it finds nothing.
        menu.continueSlot = 7;
        menu.continueLevel = "old";
        progressSlotReader().rescanSaveSlots(menu);
        EXPECT_EQ(menu.continueSlot, c.continueSlot);
        EXPECT_EQ(menu.continueLevel, c.continueLevel);
    }

    slot(1, validSave("111"), 1);
    menu.dataRoot = root.path() / "elsewhere";
    progressSlotReader().rescanSaveSlots(menu);
    EXPECT_EQ(menu.continueSlot, -1) << "no installation: nothing can be continued";
}

TEST_F(SlotList, LabelsNameTheSavedMissionOrSayEmpty) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: no file
        std::wstring label;
    } cases[] = {
        {"no file", std::nullopt, L"Slot 2 - Empty"},
        {"a save", validSave("211"), L"Slot 2 - 211"},
        {"only the first four fields count", "MORVATH_NATIVE_PROGRESS 2 abcd 7", L"Slot 2 - abcd"},
        {"mission bytes are shown one a character", "MORVATH_NATIVE_PROGRESS 2 \xe9\x31 0", L"Slot 2 - \u00e91"},
        {"three readable fields", "MORVATH_NATIVE_PROGRESS 2 211", L"Slot 2 - Empty"},
        {"a word where the fourth number stands", "MORVATH_NATIVE_PROGRESS 2 211 easy", L"Slot 2 - Empty"},
        {"another first token", "MORVATH_PROGRESS 2 211 0", L"Slot 2 - Empty"},
        {"version 1", "MORVATH_NATIVE_PROGRESS 1 211 0", L"Slot 2 - Empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root.path() / "user");
        if (c.text) slot(2, *c.text, 0);
        EXPECT_EQ(progressSlotReader().campaignSlotLabel(menu, 1), c.label);
    }
    // Only slot 2 was ever written, so index 2 has no file, and the label shows the index plus
    // one.
    EXPECT_EQ(progressSlotReader().campaignSlotLabel(menu, 2), L"Slot 3 - Empty");
}

}  // namespace
}  // namespace morvath

namespace morvath {
namespace {

// Marrowfen slots and the continue file under the same user folder, the level titles under the
// installation's Marrowfen folders.
TEST_F(SlotList, MarrowfenSlotsShowTheirLevelAndItsTitle) {
    root.writeText("GameData/Marrowfen/2/objectives.txt", "Cargo Deck\r\n255 0 4 4\n");
    root.writeText("GameData/Marrowfen/4/objectives.txt", "Queen's Lair\n255 0 255 0\n");
    const std::string longTitle(300, 'x');
    root.writeText("GameData/Marrowfen/1/objectives.txt", longTitle + "\n");
    // Level 4 is shown as 3 but keeps the title of folder 4. Folder 3 has no objectives file, so
    // the true level 3 gets a label without a title.
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: no slot file
        std::uint32_t level;
        std::wstring label;
    } cases[] = {
        {"no file", std::nullopt, 0, L"Slot 2 - Empty"},
        {"level 2 with a CRLF title", "QXEXTERM_SLOT 1 2\n", 2, L"Slot 2 - Level 2: Cargo Deck"},
        {"level 4 shows as level 3 with level 4's title", "QXEXTERM_SLOT 1 4\n", 4,
         L"Slot 2 - Level 3: Queen's Lair"},
        {"level 3 without an objectives file", "QXEXTERM_SLOT 1 3\n", 3, L"Slot 2 - Level 3"},
        {"a title cut at 256 bytes", "QXEXTERM_SLOT 1 1", 1, L"Slot 2 - Level 1: " + std::wstring(256, L'x')},
        {"level 5", "QXEXTERM_SLOT 1 5\n", 0, L"Slot 2 - Empty"},
        {"level 0", "QXEXTERM_SLOT 1 0\n", 0, L"Slot 2 - Empty"},
        {"version 2", "QXEXTERM_SLOT 2 3\n", 0, L"Slot 2 - Empty"},
        {"the continue file's token", "QXEXTERM 1 3\n", 0, L"Slot 2 - Empty"},
        {"two fields only", "QXEXTERM_SLOT 1\n", 0, L"Slot 2 - Empty"},
    };
    const auto path = menu.userRoot / "decompilation/user/saves/extermination_slot2.sav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        if (c.text) root.writeText(path.lexically_relative(root.path()), *c.text);
        EXPECT_EQ(progressSlotReader().readMarrowfenSlotLevel(menu, 1), c.level);
        EXPECT_EQ(progressSlotReader().marrowfenSlotLabel(menu, 1), c.label);
        EXPECT_EQ(progressSlotReader().readMarrowfenSlotLevel(menu, 0), 0u) << "slot 1 is another file";
    }
}

// Level 1 gives 0 here although a slot file may hold it. Tabs and CRLF line ends separate fields
// as well as blanks do, and the slot files' token is refused.
TEST_F(SlotList, ExterminationContinuesFromLevelTwoToFour) {
    struct Case {
        const char* text;
        std::uint32_t level;
    } cases[] = {
        {"QXEXTERM 1 2\n", 2}, {"QXEXTERM 1 4", 4},     {"QXEXTERM 1 1\n", 0},       {"QXEXTERM 1 5\n", 0},
        {"QXEXTERM 2 3\n", 0}, {"QXEXTERM_SLOT 1 3", 0}, {"QXEXTERM\t1\r\n3\r\n", 3}, {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        root.writeText("user/decompilation/user/saves/extermination.sav", c.text);
        EXPECT_EQ(progressSlotReader().exterminationContinueLevel(menu), c.level);
    }
    std::filesystem::remove(root.path() / "user/decompilation/user/saves/extermination.sav");
    EXPECT_EQ(progressSlotReader().exterminationContinueLevel(menu), 0u);
}

}  // namespace
}  // namespace morvath

// --continue-self-test on the synthetic installation, and the Continue rule it proves, as a table
// of slot contents, file times, installed missions and a game in progress or not.

#include "checks/menus/continue_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "checks/harness/private_folder.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_navigation.h"
#include "frontend/screens/screen_entries.h"
#include "menu_check_rig.h"
#include "modes/progress_save.h"
#include "modes/save_slot_list.h"

namespace morvath::checks {
namespace {

TEST(ContinueCheck, PassesWithItsReportOnAProfileEmptiedFirstAndLeavesThePlayersFilesAlone) {
    MenuCheckRig rig;
    // A valid slot an earlier process with this id left: kept, it would offer Continue on what
    // must be an empty profile.
    const std::filesystem::path profile = rig.reports() / perProcessFolderName(kContinueProfilePrefix);
    rig.root.writeText(profile.lexically_relative(rig.root.path()) / "decompilation/user/saves/slot1.sav",
                       kPlayerFiles.at("saves/slot1.sav"));

    ASSERT_EQ(rig.run(continueSelfTest), "(no error)");

    EXPECT_EQ(fixtures::readTextFile(rig.reports() / "continue_checks.json"),
              "{\"status\":\"passed\",\"latest_valid_save\":true,\"corruption_fallback\":true,"
              "\"missing_mission_skipped\":true,\"inventory_difficulty_briefing_restored\":true,"
              "\"live_resume_preserved\":true,\"equal_time_order\":true}");
    EXPECT_EQ(continueChecksReport().size(), 201u);
    EXPECT_EQ(std::filesystem::file_size(rig.reports() / "continue-menu-preview.bmp"), 3'080'054u);

    // Slots 1 and 2 hold the game's save of mission 131, slot 3 the same naming mission 999.
    const std::filesystem::path saves = profile / "decompilation" / "user" / "saves";
    const std::string saved = fixtures::readTextFile(saves / "slot1.sav");
    EXPECT_EQ(saved.rfind("MORVATH_NATIVE_PROGRESS 2 131 2 0 0\n", 0), 0u) << saved;
    EXPECT_EQ(fixtures::readTextFile(saves / "slot2.sav"), saved);
    EXPECT_EQ(fixtures::readTextFile(saves / "slot3.sav").rfind("MORVATH_NATIVE_PROGRESS 2 999 ", 0), 0u);
    EXPECT_EQ(rig.playerFiles(), kPlayerFiles);
}

// The main menu's first entry and what Enter on it does, over the slots of a profile, their file
// times and the missions installed (levels 111 and 121, one of them in a deeper folder).
TEST(ContinueRule, TheMenuContinuesTheNewestValidInstalledSlotOrResumesARunningGame) {
    struct Slot {
        std::uint32_t number;
        std::string text;
        int age;  // seconds before now
    };
    struct Case {
        const char* name;
        std::vector<Slot> slots;
        bool gameInProgress;
        const wchar_t* first;  // the first entry
        MenuCommand command;   // of Enter on it
    };
    const auto save = [](const std::string& mission) {
        ProgressSave s;
        s.mission = mission;
        s.difficulty = 2;
        return progressSaveText(s);
    };
    const std::string truncated = "MORVATH_NATIVE_PROGRESS 2 121 2 0 0\n1 2";
    const Case cases[] = {
        {"empty profile", {}, false, L"Start", 0},
        {"one valid slot", {{2, save("111"), 5}}, false, L"Continue", 4},
        {"the newest of three", {{1, save("111"), 30}, {2, save("121"), 20}, {3, save("111"), 10}}, false,
         L"Continue", 5},
        {"a truncated newest slot is skipped", {{1, save("111"), 30}, {3, truncated, 1}}, false, L"Continue", 3},
        {"a corrupt newest slot is skipped", {{1, save("111"), 30}, {2, "corrupt", 1}}, false, L"Continue", 3},
        {"a newest slot of a mission not installed is skipped", {{2, save("121"), 30}, {3, save("999"), 1}}, false,
         L"Continue", 4},
        {"a slot of a level outside the disc folder is skipped", {{1, save("131"), 1}}, false, L"Start", 0},
        {"equal times: the lowest slot", {{3, save("111"), 7}, {2, save("121"), 7}}, false, L"Continue", 4},
        {"equal times of all three: slot 1", {{3, save("111"), 7}, {1, save("121"), 7}, {2, save("111"), 7}}, false,
         L"Continue", 3},
        {"no slot reads", {{1, "corrupt", 1}, {2, truncated, 2}, {3, save("999"), 3}}, false, L"Start", 0},
        {"a running game resumes without any slot", {}, true, L"Continue", 2},
        {"a running game resumes rather than loading", {{1, save("111"), 1}}, true, L"Continue", 2},
    };
    fixtures::TempRoot root;
    root.writeText("GameData/PS1/CD/SECT11/L111LEV.MAP", "");
    root.writeText("GameData/PS1/CD/SECT12/deeper/L121LEV.MAP", "");
    root.writeText("GameData/L131LEV.MAP", "");
    const std::filesystem::path saves = root.path() / "profile" / "decompilation" / "user" / "saves";
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root.path() / "profile");
        std::filesystem::create_directories(saves);
        for (const Slot& slot : c.slots) {
            writeFixtureSaveSlot(saves, slot.number, slot.text);
            std::filesystem::last_write_time(saves / ("slot" + std::to_string(slot.number) + ".sav"),
                                             now - std::chrono::seconds(slot.age));
        }
        Menu menu;
        menu.services.saveSlots = &progressSlotReader();
        menu.dataRoot = root.path();
        menu.userRoot = root.path() / "profile";
        openMain(menu, c.gameInProgress);
        const std::vector<std::wstring> list = entries(menu);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front(), c.first);
        menu.selectedRow = 0;
        const MenuCommand command = handleKey(menu, MenuKey::Enter);
        EXPECT_EQ(command, c.command);
        EXPECT_EQ(menu.menuOpen, c.command != MenuCommandCode::Resume);
    }

    // Chosen after its slot went bad, Continue scans again and loads nothing.
    std::filesystem::remove_all(root.path() / "profile");
    std::filesystem::create_directories(saves);
    writeFixtureSaveSlot(saves, 1, save("111"));
    Menu menu;
    menu.services.saveSlots = &progressSlotReader();
    menu.dataRoot = root.path();
    menu.userRoot = root.path() / "profile";
    openMain(menu, false);
    ASSERT_EQ(entries(menu).front(), L"Continue");
    writeFixtureSaveSlot(saves, 1, "corrupt");
    menu.selectedRow = 0;
    EXPECT_EQ(handleKey(menu, MenuKey::Enter), MenuCommandCode::None);
    EXPECT_EQ(menu.continueSlot, -1);
    EXPECT_TRUE(menu.menuOpen);
    EXPECT_EQ(menu.statusText, L"No valid progress save is available.");
}

}  // namespace
}  // namespace morvath::checks

/*
 * Tests which save slot the main menu's Continue entry picks, using a private profile instead of
 * the player's own saves. The steps build on each other: an empty profile first, then two real
 * saves and a truncated one, then slots damaged one after another, and finally two equal ones. The
 * menu counts slots from 0 while the files count from 1, so continueSlot 1 means slot2.sav. The
 * report is written last, after all the conditions have held.
 */
#include "checks/menus/continue_check.h"

#include <chrono>
#include <string>
#include <vector>

#include "checks/harness/campaign_progress.h"
#include "checks/harness/check_fact.h"
#include "checks/harness/check_menu_host.h"
#include "checks/harness/preview.h"
#include "checks/harness/private_folder.h"
#include "checks/harness/report_files.h"
#include "checks/menus/menu_check_faults.h"
#include "core/asset_file.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_init.h"
#include "frontend/menu_navigation.h"
#include "frontend/screens/screen_entries.h"
#include "original/player/carried_loot.h"

namespace morvath::checks {
namespace {

using Code = MenuCommandCode;
using Loot = original::CarriedLootLayout;
using FileTime = std::filesystem::file_time_type;

constexpr const char* kSavedLevel = "GameData/PS1/CD/SECT11/L122LEV.MAP";
// A progress header followed by two of the fifty carried-loot values.
constexpr std::string_view kTruncatedSlot = "MORVATH_NATIVE_PROGRESS 2 131 2 0 0\n1 2";
constexpr std::string_view kCorruptSlot = "corrupt";

std::filesystem::path slotFile(const std::filesystem::path& saves, std::uint32_t number) {
    return saves / ("slot" + std::to_string(number) + ".sav");
}

// Tests for an empty list first, since front() needs at least one entry.
bool firstEntryIs(const Menu& menu, const wchar_t* label) {
    const std::vector<std::wstring> list = entries(menu);
    return !list.empty() && list.front() == label;
}

// Slots 1 and 2 saved by the game at the end of a passed level 122 (the next mission, 131, at
// difficulty 2 with 69 health and 7 pistol rounds), slot 1 ten seconds older than slot 2, and a
// truncated slot 3 ten seconds newer. Returns slot 1's text.
std::string savedSlots(Scene& scene, MenuCommandModes& modes, const std::filesystem::path& saves, FileTime now) {
    scene.levelPath = scene.root / kSavedLevel;
    scene.load(false);
    scene.difficulty = 2;
    scene.player.health = 69;
    const original::CarriedLoot loot(scene.image());
    loot.setHealth(69);
    loot.setWord(Loot::kPistolRounds, 7);
    passMissionWithEveryObjective(scene);

    // The override must be in place before the first save, so that the slots land in the private
    // profile, where the menu looks for them.
    scene.saveFolderOverride = saves;
    modes.saveOrLoadSlot(scene, 0, true);
    modes.saveOrLoadSlot(scene, 1, true);
    // Slot 1's text is kept because later steps overwrite the file and need a valid save to alter
    // or restore.
    const std::vector<std::uint8_t> bytes = readAssetFile(slotFile(saves, 1));
    std::string firstSlot(bytes.begin(), bytes.end());

    // Times are set explicitly, since two saves in quick succession could carry equal ones. For
    // slot 3 this has to follow the write, which would renew the time.
    std::filesystem::last_write_time(slotFile(saves, 1), now - std::chrono::seconds(10));
    std::filesystem::last_write_time(slotFile(saves, 2), now);
    writeFixtureSaveSlot(saves, 3, kTruncatedSlot);
    std::filesystem::last_write_time(slotFile(saves, 3), now + std::chrono::seconds(10));
    return firstSlot;
}

void continueLoadsTheLatestValidSlot(Scene& scene, MenuCommandModes& modes) {
    Menu& menu = scene.menu;
    openMain(menu, false);
    // Slot 3 is the newest but truncated, so the choice must fall on index 1, the newer of the two
    // valid saves.
    require(menu.continueSlot == 1 && firstEntryIs(menu, L"Continue"),
            "Latest valid slot not selected or truncated latest was accepted");
    menu.selectedRow = 0;
    // The key only yields a command, the load code plus the slot index; nothing is loaded yet. The
    // check performs the load itself below.
    require(handleKey(menu, MenuKey::Enter) == Code::LoadSlot + 1,
            "Continue did not use existing checkpoint load command");

    modes.saveOrLoadSlot(scene, 1, false);
    // The expected values are those set before saving: mission 131 follows the passed level 122,
    // with 69 health, 7 rounds and difficulty 2.
    require(scene.mission.levelCode == "131" && scene.mission.briefShowing != 0 && scene.player.health == 69 &&
                original::CarriedLoot(scene.image()).word(Loot::kPistolRounds) == 7 && scene.difficulty == 2 &&
                menu.difficultyLocked,
            "Continue lost mission, equipment, briefing or locked difficulty");
    // The second argument opens the menu as for a campaign in progress, where the first entry must
    // be Continue too.
    openMain(menu, true);
    require(firstEntryIs(menu, L"Continue"), "Live campaign did not offer Continue Game");
}

void damagedAndEqualSlots(Menu& menu, const std::filesystem::path& saves, const std::string& firstSlot, FileTime now) {
    // Only the first occurrence of the mission code is replaced, by one of equal length. The rest
    // of the save stays valid, so a rejection can only come from the mission.
    const std::size_t mission = firstSlot.find("131");
    require(mission != std::string::npos, "Continue fixture mission unexpected");
    std::string uninstalled = firstSlot;
    uninstalled.replace(mission, 3, "999");
    // Writing gives slot 3 a fresh time, so it is again the newest slot and must be passed over
    // for its mission, not its age.
    writeFixtureSaveSlot(saves, 3, uninstalled);
    openMain(menu, false);
    require(menu.continueSlot == 1, "Unavailable mission masked valid Continue");

    // Now both newer slots are unusable, and the choice must fall back to index 0, the save dated
    // ten seconds back.
    writeFixtureSaveSlot(saves, 2, kCorruptSlot);
    openMain(menu, false);
    require(menu.continueSlot == 0, "Corrupt newer slot prevented fallback");

    // The menu still offers Continue from its last scan; choosing it scans again.
    writeFixtureSaveSlot(saves, 1, kCorruptSlot);
    menu.selectedRow = 0;
    const MenuCommand command = handleKey(menu, MenuKey::Enter);
    // With no valid slot left, Enter must yield no command, reset the choice to -1 and leave the
    // menu open.
    require(command == Code::None && menu.continueSlot == -1 && menu.menuOpen,
            "Deleted/corrupt Continue target was loaded");

    // Slots 1 and 2 get the same text and the same time, so nothing but their order can decide;
    // the lower index must win. Slot 3 still names mission 999 and stays out.
    writeFixtureSaveSlot(saves, 1, firstSlot);
    writeFixtureSaveSlot(saves, 2, firstSlot);
    std::filesystem::last_write_time(slotFile(saves, 1), now);
    std::filesystem::last_write_time(slotFile(saves, 2), now);
    openMain(menu, false);
    require(menu.continueSlot == 0, "Equal save timestamps were not deterministic");
}

}  // namespace

// The verdict is fixed text and tests nothing itself, so it may only be written after the checks
// have run.
std::string continueChecksReport() {
    return compactReport({{"status", jsonString("passed")},
                          {"latest_valid_save", "true"},
                          {"corruption_fallback", "true"},
                          {"missing_mission_skipped", "true"},
                          {"inventory_difficulty_briefing_restored", "true"},
                          {"live_resume_preserved", "true"},
                          {"equal_time_order", "true"}});
}

void writeFixtureSaveSlot(const std::filesystem::path& saves, std::uint32_t number, std::string_view text) {
    writeReport(slotFile(saves, number), text);
}

int continueSelfTest(CheckRun& run) {
    Scene& scene = run.scene;
    Menu& menu = scene.menu;
    const std::filesystem::path profile =
        freshPrivateFolder(scene.root, perProcessFolderName(kContinueProfilePrefix));
    // The saves folder follows the layout below a user root, because the profile is handed to
    // initMenu as that root.
    const std::filesystem::path saves = profile / "decompilation" / "user" / "saves";
    std::filesystem::create_directories(saves);

    plugMenuServices(menu);
    initMenu(menu, scene.root, profile);
    openMain(menu, false);
    // This has to come before any slot is written: with no saves, the index is -1 and the first
    // entry is Start.
    require(menu.continueSlot == -1 && firstEntryIs(menu, L"Start"), "Empty profile offered Continue");

    CheckMenuHost host(checkedGameModes());
    const FileTime now = FileTime::clock::now();
    const std::string firstSlot = savedSlots(scene, host.gameModes(), saves, now);
    continueLoadsTheLatestValidSlot(scene, host.gameModes());
    damagedAndEqualSlots(menu, saves, firstSlot, now);

    // The last step left two valid slots, so the preview shows the menu with Continue as the
    // selected row.
    menu.selectedRow = 0;
    capturePreview(run, run.reports() / "continue-menu-preview.bmp");
    writeReport(run.reports() / "continue_checks.json", continueChecksReport());
    return 0;
}

}  // namespace morvath::checks

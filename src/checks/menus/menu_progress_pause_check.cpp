// --menu-self-test, second part: progress slots, New Game and Exit confirmations, the pause menu,
// leaving a level, the difficulty lock, the status panel and the console-style texts; then the
// report and the start-up state.

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "checks/harness/campaign_progress.h"
#include "checks/harness/check_fact.h"
#include "checks/harness/check_menu_host.h"
#include "checks/harness/preview.h"
#include "checks/harness/report_files.h"
#include "checks/menus/continue_check.h"
#include "checks/menus/menu_check.h"
#include "checks/menus/menu_check_faults.h"
#include "frontend/commands/menu_commands.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_navigation.h"
#include "frontend/screens/screen_entries.h"
#include "original/player/carried_loot.h"

namespace morvath::checks {
namespace {

using Code = MenuCommandCode;
using Loot = original::CarriedLootLayout;

constexpr std::uint32_t kFirstSlot = 0;   // "slot1.sav"
constexpr std::uint32_t kSecondSlot = 1;  // "slot2.sav"
constexpr const char* kFirstLevel = "GameData/PS1/CD/SECT11/L111LEV.MAP";
constexpr const char* kSavedLevel = "GameData/PS1/CD/SECT11/L122LEV.MAP";
constexpr std::uint32_t kPauseMissionRow = 6;
constexpr std::uint32_t kPauseExitToMenuRow = 9;

void loadLevel(Scene& scene, const char* relative) {
    // load takes no path of its own, so levelPath has to be set before the call.
    scene.levelPath = scene.root / relative;
    scene.load(false);
}

// True when the call is refused with an exception; what else it does is the caller's to test.
bool refused(const std::function<void()>& call) {
    // Only std::exception counts as a refusal; anything else thrown passes through to the caller.
    try {
        call();
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

// A view onto the scene's image rather than a copy: what is set through it is what the game's own
// code reads afterwards.
original::CarriedLoot carriedLoot(Scene& scene) { return original::CarriedLoot(scene.image()); }

// Follows one slot through its life: refused in mid-mission, written after the level is passed,
// loaded over changed state, and then a corrupt neighbour refused. It leaves level 131 loaded,
// which the later parts go on with.
void progressSlots(Scene& scene, MenuCommandModes& modes, const std::filesystem::path& saves) {
    loadLevel(scene, kSavedLevel);
    const original::CarriedLoot loot = carriedLoot(scene);
    loot.setHealth(69);
    // Health is held both in the image and in the scene's player, so both are set to the same
    // number before the save.
    scene.player.health = 69;
    loot.setWord(Loot::kPistolRounds, 7);
    // From here on slots are written below the profile and not among the player's own saves; the
    // override stays until the end of the command.
    scene.saveFolderOverride = saves;
    require(refused([&] { modes.saveOrLoadSlot(scene, kFirstSlot, true); }), "Saving during a mission was permitted");

    // The same save that was just refused is allowed once the mission is passed, so this has to
    // come before it.
    passMissionWithEveryObjective(scene);
    modes.saveOrLoadSlot(scene, kFirstSlot, true);
    // The rounds are changed from 7 to 1 after the save, so finding 7 again shows that the load
    // really brought the value back from the slot.
    loot.setWord(Loot::kPistolRounds, 1);
    modes.saveOrLoadSlot(scene, kFirstSlot, false);
    // The level saved from was 122, but the slot leads on to 131: a save at the end of a level
    // stores the mission to play next. The loot view is made anew here because loading may have
    // changed the image.
    require(scene.mission.levelCode == "131" && scene.mission.missionIndex == 4 && scene.player.health == 69 &&
                carriedLoot(scene).word(Loot::kPistolRounds) == 7 && scene.mission.briefShowing != 0,
            "Checkpoint did not restore mission/inventory");
    require(campaignSlotLabel(scene.menu, kFirstSlot).find(L"131") != std::wstring::npos,
            "Load menu did not identify occupied checkpoint");

    // Slots are counted from 0 in the modes and from 1 in the file names, so slot 1 is written as
    // number 2, "slot2.sav".
    writeFixtureSaveSlot(saves, kSecondSlot + 1, "bad checkpoint");
    const bool rejected = refused([&] { modes.saveOrLoadSlot(scene, kSecondSlot, false); });
    // The mission loaded from the first slot must still be there: a refused load has to fail
    // before it changes the running mission.
    require(rejected && scene.mission.levelCode == "131", "Invalid checkpoint was not rejected before mutation");
}

// The main screen over a running game lists "Continue", "Start", "Load", "Survival",
// "Online Co-Op", "Enter Password", "Exit"; the confirmations list "No", "Yes".
void confirmations(Menu& menu) {
    openMain(menu, true);
    menu.selectedRow = 1;
    // A game is running, so Start asks first and does not go straight to the difficulty screen.
    handleKey(menu, MenuKey::Enter);
    require(menu.screen == "new-confirm", "New game did not protect running session");
    // The confirmation opens with "No" selected, so a second Enter without moving cancels.
    handleKey(menu, MenuKey::Enter);
    require(menu.screen == "main", "New game cancel failed");
    // Exit is the last entry. Taking the row from the list's size, 7 - 1 = 6 here, keeps it right
    // if entries are added before it.
    menu.selectedRow = static_cast<std::uint32_t>(entries(menu).size() - 1);
    handleKey(menu, MenuKey::Enter);
    menu.selectedRow = 1;
    require(handleKey(menu, MenuKey::Enter) == Code::CloseWindow, "Exit confirmation failed");
}

// Needs the level that progressSlots left loaded. It ends with that level abandoned and the main
// menu open.
void pauseMenu(CheckRun& run, MenuCommandHost& host) {
    Scene& scene = run.scene;
    Menu& menu = scene.menu;
    // The player pauses in play: the brief is dismissed, so only the menu can hold the world still.
    scene.mission.briefShowing = 0;
    openMain(menu, true);
    openPause(menu);
    // The inventory is filled in by hand with the pistol alone, yet the list below names all five
    // weapons: the pause menu shows weapons that are not owned too. It offers Load Game but no
    // entry for saving.
    menu.weaponOwned = {true, false, false, false, false};
    menu.weaponAmmo = {7, 0, 0, 0, 0};
    menu.weaponClips = {2, 0, 0, 0, 0};
    menu.selectedWeapon = 0;
    const Mission& mission = scene.mission;
    menu.missionText = mission.name + L"\n\n" + mission.plainBriefing + L"\n" + mission.objectiveText();
    require(entries(menu) == std::vector<std::wstring>{L"9mm Pistol", L"Shotgun", L"Flamethrower", L"Carbine",
                                                        L"Auto gun", L"Batteries", L"Mission", L"Load Game",
                                                        L"Options", L"Exit to main menu", L"Exit Game"},
            "Original pause inventory/save restrictions incorrect");

    // A copy, not a reference, so it keeps the position from before the tick.
    const original::WorldPlayerState before = scene.player;
    const std::uint32_t ticks = scene.worldTickCounter;
    // A full step is asked for with the menu open. Position alone could stay the same for a player
    // standing still, so the tick counter is compared as well.
    scene.tick(1.0, 1.0, false);
    require(scene.player.x == before.x && scene.player.y == before.y && scene.player.z == before.z &&
                scene.worldTickCounter == ticks,
            "Pause menu did not stop simulation");
    capturePreview(run, run.reports() / "original-pause-preview.bmp");

    menu.selectedRow = kPauseMissionRow;
    handleKey(menu, MenuKey::Enter);
    require(menu.screen == "mission", "Pause mission entry failed");
    // Escape goes back one screen at a time: from the mission text to the pause menu, and from
    // there into the game.
    handleKey(menu, MenuKey::Escape);
    require(menu.screen == "pause", "Pause mission back failed");
    MenuCommand command = handleKey(menu, MenuKey::Escape);
    require(command == Code::Resume && !menu.menuOpen, "Escape did not resume gameplay");

    openPause(menu);
    menu.selectedRow = kPauseExitToMenuRow;
    command = handleKey(menu, MenuKey::Enter);
    require(command == Code::LeaveMode, "Pause exit-to-menu command failed");
    // handleKey only reports the command; nothing is abandoned until it is run through the host,
    // as the game would do.
    runMenuCommand(scene, host, Code::LeaveMode);
    require(menu.menuOpen && menu.screen == "main" && !menu.gameInProgress && scene.mission.briefShowing == 0 &&
                scene.mission.levelFinished == 0,
            "Pause exit did not abandon the active level");
    // With no game in progress there is nothing to resume, so the same key that closed the pause
    // menu must now leave the main menu open.
    command = handleKey(menu, MenuKey::Escape);
    require(command == Code::None && menu.menuOpen, "Escape resumed an abandoned level");
}

void difficultyLock(Menu& menu) {
    const std::uint32_t difficulty = menu.difficulty;
    menu.screen = "difficulty";
    menu.difficultyLocked = true;
    menu.menuOpen = true;
    // Picks a row other than the current difficulty, wrapping round: 1 gives row 2, and 2 gives
    // row 0. Choosing the current one would pass even without a lock.
    menu.selectedRow = (difficulty + 1) % 3;
    handleKey(menu, MenuKey::Enter);
    require(menu.difficulty == difficulty, "Campaign difficulty changed after locking");
}

void statusPanelAndTexts(CheckRun& run) {
    Scene& scene = run.scene;
    scene.menu.menuOpen = false;
    const original::CarriedLoot loot = carriedLoot(scene);
    loot.setHealth(73);
    loot.setArmour(40);
    loot.setWord(Loot::kPistolRounds, 7);
    loot.setWord(Loot::kPistolClips, 2);
    // The rounds set above are in the image; the weapons take them over here, before the panel is
    // composed from them.
    scene.weapons.refreshRounds();
    const SpriteImage& panel = scene.weapons.composeStatusPanel();
    // Counts the pixels that are not zero. The panel has 320 x 240 = 76800, and more than 1000
    // must be drawn, which tells real artwork from an empty picture without comparing it pixel by
    // pixel.
    const auto drawn = std::count_if(panel.pixels.begin(), panel.pixels.end(), [](std::uint32_t p) { return p != 0; });
    // The pistol is selected: 7 rounds and 2 clips of 15.
    require(panel.width == 320 && panel.height == 240 && scene.weapons.panelHealth == 73 &&
                scene.weapons.panelArmour == 40 && scene.weapons.panelAmmo == 37 && drawn > 1000,
            "Original HUD state/artwork failed");

    scene.mission.briefShowing = 0;
    scene.player.health = 73;
    capturePreview(run, run.reports() / "original-hud-preview.bmp");
    scene.banner = OnScreenMessage{60, L"Grenades"};
    capturePreview(run, run.reports() / "ps1-pickup-text-preview.bmp");
    scene.mission.briefShowing = 1;
    scene.briefRevealed = true;
    capturePreview(run, run.reports() / "ps1-briefing-text-preview.bmp");
}

// A picture without pixels was not loaded and is left out, so the report's number tells how many
// backgrounds were really there.
std::uint32_t loadedBackgrounds(const Menu& menu) {
    return static_cast<std::uint32_t>(std::ranges::count_if(
        menu.menuPictures, [](const MenuPicture& picture) { return !picture.pixels.empty(); }));
}

}  // namespace

void progressPauseAndHudChecks(CheckRun& run, const std::filesystem::path& profile) {
    Scene& scene = run.scene;
    // The host carries the game modes, planted or real, so the direct slot calls and the commands
    // run in pauseMenu reach the same ones.
    CheckMenuHost host(checkedGameModes());
    progressSlots(scene, host.gameModes(), profile / "decompilation" / "user" / "saves");
    confirmations(scene.menu);
    pauseMenu(run, host);
    difficultyLock(scene.menu);
    statusPanelAndTexts(run);

    // Written before the menu is replaced below, because the background count is read from the
    // menu's pictures.
    writeReport(run.reports() / "menu_checks.json", menuChecksReport(loadedBackgrounds(scene.menu)));

    // The start-up state: the player's own saves folder, a menu at its defaults, the first level.
    scene.saveFolderOverride.clear();
    // A new Menu also drops the services plugged in for the check and the profile it was working
    // on.
    scene.menu = Menu();
    scene.difficulty = 1;
    loadLevel(scene, kFirstLevel);
}

}  // namespace morvath::checks

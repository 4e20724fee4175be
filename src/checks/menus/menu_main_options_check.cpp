// --menu-self-test, first part: the main menu, the options screens and the settings file.

#include <string>
#include <vector>

#include "checks/harness/check_fact.h"
#include "checks/harness/preview.h"
#include "checks/menus/menu_check.h"
#include "checks/menus/menu_check_faults.h"
#include "frontend/input/menu_keys.h"
#include "frontend/input/menu_pointer.h"
#include "frontend/menu_init.h"
#include "frontend/menu_navigation.h"
#include "frontend/screens/screen_entries.h"

namespace morvath::checks {
namespace {

using Code = MenuCommandCode;

constexpr std::uint32_t kLetterZ = 90;
// Serves both as the row on the controls screen and as the index into the key bindings; the
// remapping fact relies on the two being the same number.
constexpr std::uint32_t kFireAction = 4;
// The preview's client area, where the pointer moves.
constexpr std::int32_t kClientWidth = 1100;
constexpr std::int32_t kClientHeight = 700;

void mainMenu(CheckRun& run) {
    Menu& menu = run.scene.menu;
    // False opens the menu with no game running, so the first entry is Start and not Continue.
    openMain(menu, false);
    require(entries(menu) == std::vector<std::wstring>{L"Start", L"Load", L"Survival", L"Online Co-Op", L"Stats",
                                                        L"Replays", L"Enter Password", L"Exit"},
            "Unsupported/main menu entries incorrect");

    // Down and Up are a pair: the second fact needs the selection back on row 0 as well as a
    // second sound, which also gives the hover below a different row to move to.
    handleKey(menu, MenuKey::Down);
    require(menu.menuSound == MenuSound::Move, "Menu movement cue missing");
    handleKey(menu, MenuKey::Up);
    require(menu.selectedRow == 0 && menu.menuSound == MenuSound::Move, "Menu return movement cue missing");
    const bool moved = hover(menu, 550, 525, kClientWidth, kClientHeight);
    require(moved && menu.menuSound == MenuSound::Move && menu.selectedRow == 1, "Mouse hover cue missing");
    // One pixel lower is still row 1. The pointer moved but the selection did not, so hover has to
    // return false and also clear the Move sound left by the previous call.
    const bool movedAgain = hover(menu, 550, 526, kClientWidth, kClientHeight);
    require(!movedAgain && menu.menuSound == MenuSound::None, "Mouse movement replayed unchanged hover sound");

    // The hover left row 1 selected. Row 0 is set again so that the preview shows Start selected
    // and the Enter below chooses it.
    menu.selectedRow = 0;
    capturePreview(run, run.reports() / "main-menu-preview.bmp");

    // Start takes two steps: the first Enter only opens the difficulty screen and yields no
    // command; NewCampaign comes from the second Enter, which also closes the menu.
    MenuCommand command = handleKey(menu, MenuKey::Enter);
    require(command == Code::None && menu.screen == "new-difficulty" && menu.menuSound == MenuSound::Select,
            "Start Game did not request difficulty/confirmation sound");
    menu.selectedRow = 1;
    command = handleKey(menu, MenuKey::Enter);
    require(command == Code::NewCampaign && !menu.menuOpen, "Difficulty confirmation did not start game");

    // With a game running, row 0 is the resume entry, so Enter without moving the selection gives
    // Resume.
    openMain(menu, true);
    command = handleKey(menu, MenuKey::Enter);
    require(command == Code::Resume && !menu.menuOpen, "Resume Game failed");

    openMain(menu, true);
    // The options screen opened here stays open, and optionsScreens starts from it.
    handleKey(menu, MenuKey::F1);
    require(menu.screen == "options", "Options entry did not open");
}

// Rows of "options": 0 Volume, 1 Controls, 2 Difficulty, 3 Camera Sway, 4 Graphics, 5 Credits.
void optionsScreens(CheckRun& run) {
    // Starts on the options screen with row 0 selected, as mainMenu leaves it. Each group below
    // enters a screen, changes a value by key and goes back with Escape; the values reached are
    // the ones settingsPersist expects, so the two must be changed together.
    Menu& menu = run.scene.menu;
    handleKey(menu, MenuKey::Enter);
    require(menu.screen == "volume", "Volume submenu failed");
    // Set to 100 first so that the result does not depend on the default: one Left takes off 5,
    // giving 95.
    menu.sfx = 100;
    handleKey(menu, MenuKey::Left);
    require(menu.sfx == 95, "SFX volume slider did not change");
    menu.selectedRow = 1;
    menu.music = 100;
    handleKey(menu, MenuKey::Left);
    require(menu.music == 95, "Music volume slider did not change");

    handleKey(menu, MenuKey::Escape);
    // The row is set by hand after each Escape, so the check does not depend on which row the
    // options screen selects on return.
    menu.selectedRow = 1;
    handleKey(menu, MenuKey::Enter);
    require(menu.screen == "controls", "Controls submenu failed");
    menu.selectedRow = kFireAction;
    // Enter on a binding row waits for a key, and the next key pressed becomes the binding instead
    // of moving the selection.
    handleKey(menu, MenuKey::Enter);
    handleKey(menu, kLetterZ);
    require(menu.keyBindings[kFireAction] == kLetterZ, "Keyboard remapping failed");
    menu.selectedRow = 11;
    // Unlike the volumes, the sensitivity is not set beforehand: reaching 4 with one Right depends
    // on the value an emptied profile starts with.
    handleKey(menu, MenuKey::Right);
    require(menu.sensitivity == 4, "Mouse sensitivity option failed");
    menu.selectedRow = 12;
    handleKey(menu, MenuKey::Enter);
    require(menu.invert, "Mouse inversion option failed");

    handleKey(menu, MenuKey::Escape);
    menu.selectedRow = 2;
    handleKey(menu, MenuKey::Enter);
    // On the difficulty screen the row number is the difficulty itself, so row 2 gives difficulty
    // 2.
    menu.selectedRow = 2;
    handleKey(menu, MenuKey::Enter);
    require(menu.difficulty == 2, "Difficulty selection failed");

    handleKey(menu, MenuKey::Escape);
    menu.selectedRow = 3;
    handleKey(menu, MenuKey::Enter);
    require(menu.sway, "Camera sway toggle failed");
    menu.selectedRow = 4;
    handleKey(menu, MenuKey::Enter);
    require(menu.screen == "graphics", "Graphics submenu failed");
    // Row 0 of the graphics screen is the display mode; one Enter has to take it from 0 to 1, so
    // this too relies on the starting value. Resolution and quality below do the same on rows 1
    // and 2.
    handleKey(menu, MenuKey::Enter);
    require(menu.display_mode == 1, "Display mode option failed");
    menu.selectedRow = 1;
    handleKey(menu, MenuKey::Right);
    require(menu.resolution == 1, "Resolution option failed");
    menu.selectedRow = 2;
    handleKey(menu, MenuKey::Enter);
    require(menu.quality == 1, "Rendering quality option failed");

    capturePreview(run, run.reports() / "options-menu-preview.bmp");
}

// A second menu on the same profile reads what the first one's keys stored, without any save
// call of the check's own.
void settingsPersist(const CheckRun& run, const std::filesystem::path& profile) {
    // A separate Menu object, so no value can carry over in memory; whatever matches must have
    // come from the profile.
    Menu relaunched;
    initMenu(relaunched, run.scene.root, profile);
    // All ten values are tested together, so the failure sentence does not tell which one was
    // lost. A setting added to optionsScreens needs its value added here too.
    const bool same = relaunched.sfx == 95 && relaunched.music == 95 && relaunched.keyBindings[kFireAction] == kLetterZ &&
                      relaunched.display_mode == 1 && relaunched.difficulty == 2 && relaunched.sensitivity == 4 &&
                      relaunched.resolution == 1 && relaunched.quality == 1 && relaunched.invert && relaunched.sway;
    require(same, "Menu settings did not survive relaunch");
}

}  // namespace

// The order matters: mainMenu ends on the options screen that optionsScreens starts from, and
// settingsPersist reads what optionsScreens changed.
void mainMenuAndOptionsChecks(CheckRun& run, const std::filesystem::path& profile) {
    Menu& menu = run.scene.menu;
    plugMenuServices(menu);
    initMenu(menu, run.scene.root, profile);
    mainMenu(run);
    optionsScreens(run);
    settingsPersist(run, profile);
}

}  // namespace morvath::checks

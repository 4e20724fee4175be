/*
 * Turns one key press into changes on the Menu and a MenuCommand for the program to carry out.
 * handleKey holds keys back while a pad button is awaited, otherwise lets activate work on the
 * current screen, and then picks the menu sound from what changed. activate tries the screens and
 * states with their own key rules first, then row movement, then rowAction, which hands the
 * selected row to its screen's function. An empty Answer from there makes Enter go back. Typed
 * characters and pad buttons arrive separately, through typeChar and assignPadButton, and rely on
 * the edit and rebind fields set here.
 */
#include "frontend/input/menu_keys.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "frontend/menu_init.h"
#include "frontend/menu_navigation.h"
#include "frontend/screens/browse_lists.h"
#include "frontend/screens/screen_entries.h"
#include "frontend/screens/text_tests.h"
#include "frontend/settings_file.h"
#include "render/controller_buttons.h"

namespace morvath {

namespace {

using Code = MenuCommandCode;
using Entries = std::vector<std::wstring>;
// A screen's answer to Enter, Left or Right on its selected row; no answer: the row is none of
// the screen's own (a "Back" row), so Enter goes back and Left and Right do nothing.
using Answer = std::optional<MenuCommand>;

constexpr std::size_t kPasswordLength = 32;
constexpr std::size_t kHostAddressLength = 15;
// Enough for 65535, the highest port.
constexpr std::size_t kPortLength = 5;
constexpr std::uint32_t kMissionCount = 35;
constexpr std::uint32_t kSlotCount = 3;
constexpr std::uint32_t kWeaponRows = 5;
// The pause screen lists the weapons pistol, shotgun, flamethrower, carbine, autogun.
constexpr std::array<std::uint32_t, kWeaponRows> kPauseRowWeapon = {0, 1, 4, 2, 3};

// What "Restore defaults" puts back.
const MenuSettings& defaultSettings() {
    // Built once on first use from the member defaults of MenuSettings, so the restore rows follow
    // any change made there.
    static const MenuSettings defaults;
    return defaults;
}

// What the key means on a row: +1 for Right and Enter, -1 for Left.
struct Press {
    std::uint32_t key;
    // Enter counts as +1, so on a value row it acts like Right.
    std::int64_t step;
    bool enter() const { return key == MenuKey::Enter; }
};

// Takes signed 64-bit values so that a step below zero can be clamped: volume 0 with Left arrives
// as -5 and becomes 0 instead of wrapping to a huge unsigned number.
std::uint32_t clamped(std::int64_t value, std::int64_t low, std::int64_t high) {
    return static_cast<std::uint32_t>(std::clamp(value, low, high));
}

// The place `step` places on from `place` in a ring of `n` places.
std::size_t ringStep(std::int64_t place, std::int64_t step, std::size_t n) {
    const auto ring = static_cast<std::int64_t>(n);
    // The remainder of a negative number is negative in C++, so the ring size is added and the
    // remainder taken again: place 0, step -1 in a ring of 3 gives -1, then 2.
    return static_cast<std::size_t>(((place + step) % ring + ring) % ring);
}

// The value `step` places on from `value` in a cyclic list; a value not in the list counts as
// the place `fallback`. The list must not be empty.
template <typename List>
std::uint32_t cycleThrough(const List& list, std::uint32_t value, std::int64_t step, std::size_t fallback) {
    const auto found = std::ranges::find(list, value);
    // The step is still taken from the fallback place: an unlisted value with fallback 0 and Right
    // lands on entry 1.
    const std::int64_t place = found == list.end() ? static_cast<std::int64_t>(fallback) : found - list.begin();
    return list[ringStep(place, step, list.size())];
}

std::uint32_t cycleMod(std::uint32_t value, std::int64_t step, std::size_t n) {
    return static_cast<std::uint32_t>(ringStep(value, step, n));
}

void removeLast(std::wstring& text) {
    if (!text.empty()) text.pop_back();
}

// The settings changed: keep them, and ask the program to apply them.
MenuCommand changed(const Menu& menu) {
    storeSettings(menu);
    return Code::SettingsChanged;
}

// Copies field by field so that the rest of the settings, such as sound and graphics, keep their
// values. Both the controls and the controller screens use it.
void restorePadDefaults(Menu& menu) {
    const MenuSettings& defaults = defaultSettings();
    menu.padBindings = defaults.padBindings;
    menu.padSensitivity = defaults.padSensitivity;
    menu.padSensitivityY = defaults.padSensitivityY;
    menu.padDeadzone = defaults.padDeadzone;
    menu.padVibration = defaults.padVibration;
    menu.controller = defaults.controller;
    menu.padInvert = defaults.padInvert;
}

// Binds the key and stores the settings. When another action already has the key, the two swap:
// with action 0 on A and action 1 on B, binding B to action 0 leaves action 1 on A, so no action
// loses its key.
void bindKey(Menu& menu, std::uint32_t action, std::uint32_t key) {
    auto& bindings = menu.keyBindings;
    const auto holder = std::ranges::find(bindings, key);
    // Must run before the assignment below, while bindings[action] still holds the old key.
    // Rebinding an action to its own key changes nothing.
    if (holder != bindings.end() && holder != bindings.begin() + action) *holder = bindings[action];
    bindings[action] = key;
    storeSettings(menu);
}

// Goes by the row's label, not its number, so the answer does not depend on where a row stands in
// the list.
Answer mainAction(Menu& menu, const std::wstring& label, const Press& press) {
    if (!press.enter()) return Code::None;
    if (label == L"Continue") {
        if (menu.gameInProgress) {
            menu.menuOpen = false;
            return Code::Resume;
        }
        // The rescan has to precede the test of continueSlot, which is negative when there is
        // nothing to continue. Slot 2 then gives LoadSlot + 2.
        rescanSaveSlots(menu);
        if (menu.continueSlot >= 0) return Code::LoadSlot + static_cast<MenuCommand>(menu.continueSlot);
        menu.selectedRow = 0;
        menu.statusText = L"No valid progress save is available.";
        return Code::None;
    }
    if (label == L"Start") {
        // With a game in progress the player is asked first; the confirm screen's second row leads
        // on to the same difficulty screen.
        pushScreen(menu, menu.gameInProgress ? "new-confirm" : "new-difficulty");
    } else if (label == L"Load") {
        pushScreen(menu, "load");
    } else if (label == L"Survival") {
        pushScreen(menu, "survival");
    } else if (label == L"Online Co-Op") {
        pushScreen(menu, "coop");
    } else if (label == L"Exit") {
        pushScreen(menu, "confirm");
    } else if (label == L"Extermination") {
        readExterminationSave(menu);
        pushScreen(menu, "colony marrowfen");
    } else if (label == L"Enter Password") {
        // Empties the field so that text from an earlier visit does not reappear.
        menu.typedPassword.clear();
        pushScreen(menu, "password");
    } else if (label == L"Stats") {
        openStats(menu);
    } else if (label == L"Replays") {
        openReplays(menu);
    } else {
        return std::nullopt;
    }
    return Code::None;
}

// Rows 0 to 5 follow kPushed, whose null entry at row 3 is the sway switch. Row 6 belongs to the
// screen only while cheats are unlocked outside co-op; otherwise it gets no answer and Enter goes
// back.
Answer optionsAction(Menu& menu, std::uint32_t row, const Press& press) {
    static constexpr std::array<const char*, 6> kPushed = {"volume", "controls", "difficulty", nullptr, "graphics",
                                                           "credits"};
    const bool cheatsRow = row == 6 && menu.cheatsUnlocked && !menu.coopActive;
    if (row >= kPushed.size() && !cheatsRow) return std::nullopt;
    // Left and Right are consumed here, so even the sway switch needs Enter.
    if (!press.enter()) return Code::None;
    if (cheatsRow) {
        pushScreen(menu, "cheats");
    } else if (row == 3) {
        menu.sway = !menu.sway;
        return changed(menu);
    } else {
        pushScreen(menu, kPushed[row]);
    }
    return Code::None;
}

// The step is +1 for Enter, so Enter raises a volume by 5 and stays at 100 once there. The
// headphone row flips for all three keys.
Answer volumeAction(Menu& menu, std::uint32_t row, const Press& press) {
    switch (row) {
        case 0: menu.sfx = clamped(menu.sfx + 5 * press.step, 0, 100); return changed(menu);
        case 1: menu.music = clamped(menu.music + 5 * press.step, 0, 100); return changed(menu);
        case 2: menu.headphoneAudio = !menu.headphoneAudio; return changed(menu);
        default: return std::nullopt;
    }
}

Answer controlsAction(Menu& menu, std::uint32_t row, const Press& press) {
    if (row < KeyAction::Count) {
        if (!press.enter()) return changed(menu);
        // Arms the capture: activate gives the next key to bindKey instead of moving the
        // selection. A value of -1 means no capture is waiting.
        menu.keyRebindAction = static_cast<std::int32_t>(row);
        menu.statusText = L"Press a key or mouse button. Esc cancels.";
        return Code::None;
    }
    switch (row) {
        case 11: menu.sensitivity = clamped(menu.sensitivity + press.step, 1, 10); return changed(menu);
        case 12: menu.invert = !menu.invert; return changed(menu);
        default: break;
    }
    // Must stay ahead of the switch, or Left and Right would also restore the defaults or leave
    // the screen.
    if (!press.enter()) return changed(menu);  // rows 13..15 store the settings again
    switch (row) {
        case 13:
            // The controls screen's restore covers the pad as well as keys and mouse, whereas the
            // controller screen's restore leaves keys and mouse alone.
            restorePadDefaults(menu);
            menu.keyBindings = defaultSettings().keyBindings;
            menu.sensitivity = defaultSettings().sensitivity;
            menu.invert = defaultSettings().invert;
            return changed(menu);
        case 14: pushScreen(menu, "controller"); return Code::None;
        // Leaves through an explicit pop, as this screen answers its last row itself instead of
        // returning no answer.
        default: popScreen(menu); return changed(menu);
    }
}

Answer controllerAction(Menu& menu, std::uint32_t row, const Press& press) {
    switch (row) {
        case 0: menu.controller = !menu.controller; return changed(menu);
        case 1: menu.padSensitivity = clamped(menu.padSensitivity + press.step, 1, 10); return changed(menu);
        case 2: menu.padSensitivityY = clamped(menu.padSensitivityY + press.step, 1, 10); return changed(menu);
        case 3: menu.padInvert = !menu.padInvert; return changed(menu);
        // Whole percent: the pad code takes this setting divided by 100, so the range is 0.05 to
        // 0.40.
        case 4: menu.padDeadzone = clamped(menu.padDeadzone + press.step, 5, 40); return changed(menu);
        case 5: menu.padVibration = clamped(menu.padVibration + 10 * press.step, 0, 100); return changed(menu);
        default: break;
    }
    // Row 9 answers Enter this way too, so it has no action of its own.
    if (!press.enter() || row == 9) return changed(menu);  // rows 6..10 store the settings again
    switch (row) {
        case 6: pushScreen(menu, "controller-bindings"); return Code::None;
        case 7:
            // A one-time request and not a setting, so nothing is stored; SettingsChanged lets the
            // program notice it.
            menu.testVibration = true;
            menu.statusText = menu.padVibration == 0 ? L"Vibration is off" : L"Testing vibration";
            return Code::SettingsChanged;
        case 8: restorePadDefaults(menu); return changed(menu);
        default: popScreen(menu); return changed(menu);
    }
}

Answer controllerBindingsAction(Menu& menu, std::uint32_t row, const Press& press) {
    if (row < PadAction::Count) {
        // Enter waits for a button from the pad, while Left and Right pick the next code in a
        // fixed cycle without one.
        if (press.enter()) {
            menu.padRebindAction = static_cast<std::int32_t>(row);
            menu.statusText = L"Press a button/trigger. " + gamepadButtonName(PadButtonCode::East, menu.padFamily) +
                              L" or Esc cancels.";
            return Code::None;
        }
        const std::uint32_t code = cycleThrough(kPadBindingCycle, menu.padBindings[row], press.step, 0);
        // assignPadButton works on the armed action, so it is armed just for this call; a
        // successful assignment disarms it again.
        menu.padRebindAction = static_cast<std::int32_t>(row);
        assignPadButton(menu, code);
        return Code::SettingsChanged;
    }
    if (row != PadAction::Count) return std::nullopt;
    if (!press.enter()) return Code::None;
    menu.padBindings = defaultSettings().padBindings;
    storeSettings(menu);
    menu.statusText = L"Default layout restored";
    return Code::None;
}

// Rows that break out of the switch alter the window or monitor and end in ApplyDisplayMode. Rows
// that return are applied as plain settings, without touching the display mode.
Answer graphicsAction(Menu& menu, std::uint32_t row, const Press& press) {
    const bool software = menu.renderer == 3;
    switch (row) {
        case 0: menu.display_mode = cycleMod(menu.display_mode, press.step, 3); break;
        case 1: menu.resolution = cycleMod(menu.resolution, press.step, 9); break;
        case 2: menu.quality = menu.quality == 0 ? 1 : 0; break;
        case 3:
            // The choice is stored now but takes effect at the next start, hence its own status
            // text instead of a display change.
            menu.renderer = cycleMod(menu.renderer, press.step, 4);
            storeSettings(menu);
            menu.statusText = L"Restart the game to apply the graphics API.";
            return Code::SettingsChanged;
        case 4: menu.fov = clamped(menu.fov + 5 * press.step, 50, 110); return changed(menu);
        case 5: menu.aspect = cycleMod(menu.aspect, press.step, 6); return changed(menu);
        // A stored rate that is not among the steps counts as entry 1, so Right moves to entry 2
        // and Left to entry 0.
        case 6: menu.fps = cycleThrough(kFrameRateSteps, menu.fps, press.step, 1); return changed(menu);
        case 7: menu.vsync = !menu.vsync; return changed(menu);
        case 8: {
            if (software) {
                menu.statusText = L"MSAA requires DirectX 11, DirectX 12 or Vulkan";
                return Code::None;
            }
            // With no choices offered the sample count stays as it is, because cycleThrough needs
            // a list that is not empty.
            if (!menu.msaaChoices.empty()) menu.msaa = cycleThrough(menu.msaaChoices, menu.msaa, press.step, 0);
            return changed(menu);
        }
        case 9: {
            // Read again on each press, so a monitor connected or removed while the menu is open
            // is taken into account.
            refreshMonitors(menu);
            if (!menu.monitors.empty()) {
                const auto place = static_cast<std::int64_t>(findMonitorIndex(menu.monitors, menu.monitorDevice));
                // The device id is kept, not the place in the list, so the choice survives a
                // change in the monitors' order.
                menu.monitorDevice = menu.monitors[ringStep(place, press.step, menu.monitors.size())].id;
            }
            break;
        }
        case 10:
            if (software) {
                menu.statusText = L"Bilinear filtering requires DirectX 11, DirectX 12 or Vulkan";
                return Code::None;
            }
            menu.textureFiltering = menu.textureFiltering == 0 ? 1 : 0;
            return changed(menu);
        case 11: menu.performanceDisplay = !menu.performanceDisplay; return changed(menu);
        default: return std::nullopt;
    }
    storeSettings(menu);  // rows 0, 1, 2 and 9 change the display: the program applies it
    return Code::ApplyDisplayMode;
}

// Serves two screens with the same rows. For a new campaign the choice is stored, the menu closes
// and the level start follows; otherwise it only sets the difficulty, and is refused while that is
// locked or co-op is active.
Answer difficultyAction(Menu& menu, std::uint32_t row, const Press& press, bool newCampaign) {
    if (row >= kDifficultyNames.size()) return std::nullopt;
    if (!press.enter()) return Code::None;
    if (newCampaign) {
        menu.difficulty = row;
        storeSettings(menu);
        // Closed before the command runs, so that the window refresh after it finds play resumed
        // and captures the mouse. If the start fails, runMenuCommand opens the menu again.
        menu.menuOpen = false;
        return Code::NewCampaign;
    }
    if (menu.difficultyLocked || menu.coopActive) {
        menu.statusText = L"Difficulty is locked for this campaign.";
        return Code::None;
    }
    menu.difficulty = row;
    storeSettings(menu);
    menu.statusText = std::wstring(kDifficultyNames[row]) + L" selected for the next mission";
    return Code::SettingsChanged;
}

// Row 3 steps the starting level for all three keys, wrapping from 0 to 34 on Left. Rows 0 to 2
// need Enter and share CheatAction; row 2 has no switch here, as cheatAction does its work.
Answer cheatsAction(Menu& menu, std::uint32_t row, const Press& press) {
    if (row == 3) {
        menu.startingLevel = cycleMod(menu.startingLevel, press.step, kMissionCount);
        return Code::None;
    }
    if (row > 3) return std::nullopt;
    if (!press.enter()) return Code::None;
    if (row == 0) menu.playerIndestructible = !menu.playerIndestructible;
    if (row == 1) menu.unlimitedAmmunition = !menu.unlimitedAmmunition;
    return Code::CheatAction;
}

Answer pauseAction(Menu& menu, std::uint32_t row, const std::wstring& label) {
    // Rows follow the display order, not the weapon numbers: row 2, the flamethrower, gives
    // SelectWeapon + 4.
    if (row < kWeaponRows) return Code::SelectWeapon + kPauseRowWeapon[row];
    if (label == L"Batteries") {
        // Written before the command runs, because useBattery leaves this text standing when there
        // is a lamp but no battery. Its other outcomes replace it.
        menu.statusText = std::to_wstring(menu.batteries) + L" batteries available";
        return Code::UseBattery;
    }
    if (label == L"Mission") {
        pushScreen(menu, "mission");
    } else if (label == L"Options") {
        pushScreen(menu, "options");
    } else if (label == L"Save Game") {
        pushScreen(menu, "extermination save");
    } else if (label == L"Load Game") {
        // Extermination has slots of its own, so the running mode decides which load screen opens.
        pushScreen(menu, menu.exterminationActive ? "extermination load" : "load");
    } else if (label == L"Exit to main menu") {
        return Code::LeaveMode;
    } else if (label == L"Exit Game") {
        pushScreen(menu, "confirm");
    } else {
        return std::nullopt;
    }
    return Code::None;
}

Answer coopPauseAction(Menu& menu, std::uint32_t row) {
    switch (row) {
        case 0: menu.menuOpen = false; return Code::Resume;
        case 1: pushScreen(menu, "coop-scores"); return Code::None;
        case 2: pushScreen(menu, "options"); return Code::None;
        case 3: return Code::CoopLeave;
        default: return std::nullopt;
    }
}

// Row 0 continues or retries by the mission's result. Row 1 offers saving after a pass, but after
// a failure opens the confirm screen, whose second row closes the window.
Answer assessmentAction(Menu& menu, std::uint32_t row) {
    if (row == 0) {
        menu.menuOpen = false;
        return menu.missionPassed ? Code::NextMission : Code::RetryMission;
    }
    if (row != 1) return std::nullopt;
    pushScreen(menu, menu.missionPassed ? "save" : "confirm");
    return Code::None;
}

Answer coopAction(Menu& menu, std::uint32_t row, const Press& press) {
    switch (row) {
        // The value rows come before the Enter test because Left, Right and Enter all step them.
        case 4: menu.coopDifficulty = cycleMod(menu.coopDifficulty, press.step, 3); return Code::None;
        case 6: menu.coopMode = cycleMod(menu.coopMode, press.step, 3); return Code::None;
        case 7: menu.survivalArena = cycleMod(menu.survivalArena, press.step, 3); return Code::None;
        default: break;
    }
    if (row > 7) return std::nullopt;
    if (!press.enter()) return Code::None;
    switch (row) {
        case 0: return Code::CoopHost;
        case 2: return Code::CoopPasteInvitation;
        case 3: return Code::CoopJoin;
        case 1:
            // Field 0 is the address and 1 the port. While this is not negative, activate keeps
            // all keys for the field and typeChar adds characters to it.
            menu.coopEditField = 0;
            menu.statusText = L"Type the host IPv4 address. Enter to finish.";
            return Code::None;
        default:
            menu.coopEditField = 1;
            menu.statusText = L"Type TCP port (1-65535). Enter to finish.";
            return Code::None;
    }
}

// Host and guest see different rows, so the same row number means different commands: row 1 copies
// the invitation for the host but leaves for a guest.
Answer coopLobbyAction(const Menu& menu, std::uint32_t row) {
    static constexpr std::array<MenuCommand, 3> kHost = {Code::CoopStartSession, Code::CoopCopyInvitation,
                                                         Code::CoopLeave};
    static constexpr std::array<MenuCommand, 2> kGuest = {Code::CoopReady, Code::CoopLeave};
    if (menu.coopHost) return row < kHost.size() ? Answer(kHost[row]) : std::nullopt;
    return row < kGuest.size() ? Answer(kGuest[row]) : std::nullopt;
}

Answer coopResultsAction(Menu& menu, std::uint32_t row) {
    // Once the co-op campaign is over, any row that reaches here continues.
    if (menu.coopCampaignOver || row == 0) return Code::CoopContinue;
    if (row == 1) {
        pushScreen(menu, "coop-scores");
        return Code::None;
    }
    if (row == 2) return Code::CoopLeave;
    return std::nullopt;
}

// Row 0 steps the arena for all three keys; the rest need Enter. The arena is shared with the
// co-op screen's row 7.
Answer survivalAction(Menu& menu, std::uint32_t row, const Press& press) {
    if (row == 0) {
        menu.survivalArena = cycleMod(menu.survivalArena, press.step, 3);
        return Code::None;
    }
    if (row > 3) return std::nullopt;
    if (!press.enter()) return Code::None;
    if (row == 2) return Code::PlayClassicSurvival;
    if (row == 3) return Code::PlayDirovRavoder;
    pushScreen(menu, "survival-skulls");
    return Code::None;
}

Answer colonyMarrowfenAction(Menu& menu, const std::wstring& label) {
    if (label == L"Play Extermination") return Code::PlayExtermination;
    // Matched by its opening words, so the label may carry more text after them.
    if (startsWithWide(label, L"Continue Extermination")) return Code::ContinueExtermination;
    if (label != L"Load Extermination") return std::nullopt;
    pushScreen(menu, "extermination load");
    return Code::None;
}

// Steps a browsing position back and forth in a list of `count`.
std::uint32_t older(std::uint32_t position, std::size_t count) {
    // Stops at the last entry instead of wrapping: in a list of 5, position 3 goes to 4 and 4
    // stays. Lists run from newest to oldest, so a higher position is older.
    return static_cast<std::uint32_t>(std::min<std::size_t>(std::size_t{position} + 1, count - 1));
}
std::uint32_t newer(std::uint32_t position) { return position == 0 ? 0 : position - 1; }

// Step 11: Enter, Left or Right on the selected row of the current screen.
Answer rowAction(Menu& menu, const Entries& list, const Press& press) {
    const ScreenId& s = menu.screen;
    const std::uint32_t row = menu.selectedRow;
    // The selection can lie beyond the list, as the credits use it as a scroll offset; such a row
    // gets no answer.
    if (row >= list.size()) return std::nullopt;
    const std::wstring& label = list[row];
    // Screens whose rows answer Left and Right as well as Enter.
    if (s == "options") return optionsAction(menu, row, press);
    if (s == "volume") return volumeAction(menu, row, press);
    if (s == "controls") return controlsAction(menu, row, press);
    if (s == "controller") return controllerAction(menu, row, press);
    if (s == "controller-bindings") return controllerBindingsAction(menu, row, press);
    if (s == "graphics") return graphicsAction(menu, row, press);
    if (s == "cheats") return cheatsAction(menu, row, press);
    if (s == "coop") return coopAction(menu, row, press);
    if (s == "survival") return survivalAction(menu, row, press);
    if (s == "main") return mainAction(menu, label, press);
    if (s == "difficulty" || s == "new-difficulty") return difficultyAction(menu, row, press, s == "new-difficulty");
    // Tested after the screens above, which recognise their own last rows, and before the row
    // numbers below, so that a Back row in a short list is not taken for one of them.
    if (label == L"Back") return std::nullopt;

    // The rest answer Enter only.
    if (!press.enter()) return Code::None;
    // Row 0 falls through to no answer, so Enter on it returns to the previous screen. The confirm
    // screen below works the same way.
    if (s == "new-confirm" && row == 1) {
        pushScreen(menu, "new-difficulty");
        return Code::None;
    }
    if (s == "confirm" && row == 1) return Code::CloseWindow;
    // The three slot commands follow one another, so the row is the offset: row 1 on the load
    // screen gives LoadSlot + 1.
    if ((s == "load" || s == "save") && row < kSlotCount) return (s == "load" ? Code::LoadSlot : Code::SaveSlot) + row;
    if (s == "pause") return pauseAction(menu, row, label);
    if (s == "coop-pause") return coopPauseAction(menu, row);
    if (s == "assessment") return assessmentAction(menu, row);
    if (s == "coop-lobby") return coopLobbyAction(menu, row);
    if (s == "coop-results") return coopResultsAction(menu, row);
    if (s == "survival-skulls" && row < 2) {
        pushScreen(menu, row == 0 ? "scoring-skulls" : "fun-skulls");
        return Code::None;
    }
    if (isSkullScreen(s)) {
        const std::vector<std::uint32_t> skulls = skullsForScreen(s);
        if (row >= skulls.size()) return std::nullopt;
        // Each skull owns one bit, and the exclusive or flips it: skull 3 toggles 0x8 and leaves
        // the others as they were.
        menu.skullMask ^= 1u << skulls[row];
        return Code::None;
    }
    if (s == "survival results") return Code::LeaveMode;
    if (s == "colony marrowfen") return colonyMarrowfenAction(menu, label);
    if (s == "extermination load" && row < kSlotCount) {
        // The slot is read before any command goes out, so an empty one gets a message here.
        // runAction reads it again when loading.
        if (readMarrowfenSlotLevel(menu, row) == 0) {
            menu.statusText = L"This slot is empty.";
            return Code::None;
        }
        return Code::LoadExterminationSlot + row;
    }
    if (s == "extermination save" && row < kSlotCount) return Code::SaveExterminationSlot + row;
    if (s == "stats" && row < 3) {
        static constexpr std::array<const char*, 3> kPages = {"unlocked achievements", "achievements",
                                                              "survival-history"};
        pushScreen(menu, kPages[row]);
        return Code::None;
    }
    if (s == "unlocked achievements" && row < 2) {
        const std::size_t count = menu.unlockedAchievementIds.size();
        // Stepping on by count - 1 is one step back in the ring without going below zero: of 5,
        // position 0 goes to 4.
        const std::size_t step = row == 0 ? count - 1 : 1;
        menu.achievementPosition = static_cast<std::uint32_t>((menu.achievementPosition + step) % count);
        return Code::None;
    }
    if (s == "achievements" && row < 2) {
        const std::uint32_t id = menu.achievementBrowseId;
        // Ids run from 1, not 0, so the ring is shifted by one. With 10 achievements, id 1 goes
        // back to (1 + 8) % 10 + 1 = 10, and id 10 goes forward to 0 + 1 = 1.
        menu.achievementBrowseId = row == 0 ? (id + kAchievementCount - 2) % kAchievementCount + 1
                                            : id % kAchievementCount + 1;
        return Code::None;
    }
    if (s == "survival-history" && row < 2) {
        // An empty history has no last entry for older to stop at.
        if (!menu.survivalHistory.empty()) {
            menu.historyPosition = row == 0 ? older(menu.historyPosition, menu.survivalHistory.size())
                                            : newer(menu.historyPosition);
        }
        return Code::None;
    }
    if (s == "replays" && row < 4) {
        if (row == 0) return Code::WatchReplay;
        if (row == 1) return Code::OpenScreenshots;
        menu.selectedReplay = row == 2 ? older(menu.selectedReplay, menu.replays.size()) : newer(menu.selectedReplay);
        return Code::None;
    }
    return std::nullopt;
}

// Resume is reported only when the pop closed an open menu; returning to a parent screen gives no
// command.
MenuCommand goBack(Menu& menu) {
    const bool wasOpen = menu.menuOpen;
    popScreen(menu);
    return wasOpen && !menu.menuOpen ? Code::Resume : Code::None;
}

bool isCoopGuest(const Menu& menu) { return menu.coopActive && !menu.coopHost; }

// Applies one key to the current screen; the first step that takes the key ends the call.
MenuCommand activate(Menu& menu, std::uint32_t key) {
    // A reference, so it shows the new screen as soon as one is pushed or popped. Each branch
    // therefore returns right after changing screens.
    const ScreenId& s = menu.screen;
    if (s == "main" && key == MenuKey::F1) {
        pushScreen(menu, "options");
        return Code::None;
    }
    // Comes before row movement, so arrows do nothing while a field is edited. Enter and Escape
    // both just end the editing and keep the text.
    if (s == "coop" && menu.coopEditField >= 0) {
        std::wstring& field = menu.coopEditField == 0 ? menu.coopHostAddress : menu.coopPortText;
        if (key == MenuKey::Backspace) removeLast(field);
        if (key == MenuKey::Enter || key == MenuKey::Escape) {
            menu.coopEditField = -1;
            menu.statusText.clear();
        }
        return Code::None;
    }
    // Covers a screen still open when co-op starts: its rows are dead, and Enter or Escape leaves
    // it.
    if (menu.coopActive && (s == "cheats" || s == "password")) {
        if (key == MenuKey::Enter || key == MenuKey::Escape) popScreen(menu);
        return Code::None;
    }
    // Row 0 is the text field and row 1 goes back. Other keys, such as Up and Down, pass on to the
    // general steps below.
    if (s == "password") {
        if (key == MenuKey::Escape || (key == MenuKey::Enter && menu.selectedRow == 1)) {
            popScreen(menu);
            return Code::None;
        }
        if (key == MenuKey::Enter && menu.selectedRow == 0) return Code::CheckPassword;
        if (key == MenuKey::Backspace) {
            removeLast(menu.typedPassword);
            return Code::None;
        }
    }
    // A guest cannot move on from the result screens by key; this has to precede the results step,
    // which would advance them.
    if (isCoopGuest(menu) && (s == "results" || s == "coop-results" || s == "coop-scores")) return Code::None;
    if (s == "results") {
        // The first key only reveals the full results; a further key, once they are ready, opens
        // the next screen. Any key serves.
        if (!resultsReady(menu)) {
            menu.resultsRevealed = true;
        } else {
            menu.screen = menu.coopActive ? "coop-results" : "assessment";
            menu.selectedRow = 0;
            menu.statusText.clear();
        }
        return Code::None;
    }
    // Stands before row movement so that arrows and Enter can themselves be bound. Escape is the
    // exception: it cancels and leaves the bindings unchanged.
    if (menu.keyRebindAction >= 0) {
        const auto action = static_cast<std::uint32_t>(menu.keyRebindAction);
        if (key != MenuKey::Escape && action < KeyAction::Count) bindKey(menu, action, key);
        menu.keyRebindAction = -1;
        menu.statusText.clear();
        return Code::SettingsChanged;
    }

    // Built after the steps above, which do not need the rows, and before any key changes the
    // menu, so the row and the list belong together.
    const Entries list = entries(menu);
    const auto count = static_cast<std::uint32_t>(list.size());
    if (s == "credits") {
        if (key == MenuKey::Escape) return goBack(menu);
        // On this screen selectedRow is the scroll offset and not a row, so it neither wraps nor
        // depends on the number of entries.
        if (key == MenuKey::Up && menu.selectedRow > 0) --menu.selectedRow;
        if (key == MenuKey::Down) ++menu.selectedRow;  // the scroll offset has no upper bound
        if (key == MenuKey::Enter) popScreen(menu);
        return Code::None;
    }
    if (key == MenuKey::Down) {
        menu.selectedRow = (menu.selectedRow + 1) % count;
        return Code::None;
    }
    if (key == MenuKey::Up) {
        // Adding the count first keeps the sum from dropping below zero: row 0 of 7 gives (0 + 6)
        // % 7 = 6.
        menu.selectedRow = static_cast<std::uint32_t>((std::uint64_t{menu.selectedRow} + count - 1) % count);
        return Code::None;
    }
    if (key == MenuKey::Enter || key == MenuKey::Left || key == MenuKey::Right) {
        const Press press{key, key == MenuKey::Left ? -1 : 1};
        // An answer of None still counts as an answer and keeps the screen open; only a missing
        // one lets Enter go back.
        if (const Answer answer = rowAction(menu, list, press)) return *answer;
        if (press.enter()) popScreen(menu);
        return Code::None;
    }
    if (key == MenuKey::Escape) {
        // Escape does not leave these screens: the player has to choose one of their rows.
        if (s == "assessment" || s == "coop-results" || s == "coop-lobby") return Code::None;
        return goBack(menu);
    }
    return Code::None;
}

}  // namespace

MenuCommand handleKey(Menu& menu, std::uint32_t key) {
    menu.menuSound = MenuSound::None;
    // While a pad button is awaited the keyboard can only cancel, silently; the button itself
    // arrives through assignPadButton.
    if (menu.padRebindAction >= 0) {
        if (key == MenuKey::Escape) {
            menu.padRebindAction = -1;
            menu.statusText.clear();
        }
        return Code::None;
    }
    // Copied, not referenced, because activate may change the screen and the sound choice below
    // compares the two.
    const ScreenId screenBefore = menu.screen;
    const std::uint32_t rowBefore = menu.selectedRow;
    const bool wasRebinding = menu.keyRebindAction >= 0;
    const MenuCommand command = activate(menu, key);
    if (key == MenuKey::Up || key == MenuKey::Down) {
        // In a list with a single row the selection wraps onto itself, so there is no sound and
        // the message stays.
        if (menu.selectedRow != rowBefore) {
            menu.menuSound = MenuSound::Move;
            if (menu.screen != "credits") menu.statusText.clear();
        }
    } else if (key == MenuKey::Left || key == MenuKey::Right) {
        // Silent when no setting changed, for example on the starting level row, which answers
        // None.
        if (command == Code::ApplyDisplayMode || command == Code::SettingsChanged) menu.menuSound = MenuSound::Move;
    } else if (key == MenuKey::Enter || wasRebinding ||
               (key == MenuKey::Escape && (menu.screen != screenBefore || !menu.menuOpen))) {
        // Escape sounds only when it left a screen, closed the menu or ended a key capture; on the
        // assessment, where it does nothing, it stays silent.
        menu.menuSound = MenuSound::Select;
    }
    return command;
}

// Adds a typed character to whichever field is open and drops it when the field is full or does
// not accept it. Backspace is not handled here but arrives as a key in activate.
void typeChar(Menu& menu, std::uint16_t character) {
    const auto isDigit = [character] { return character >= u'0' && character <= u'9'; };
    if (menu.screen == "password") {
        const bool upper = character >= u'A' && character <= u'Z';
        const bool lower = character >= u'a' && character <= u'z';
        if (menu.typedPassword.size() < kPasswordLength && (upper || lower || isDigit() || character == u'?')) {
            // Letters are stored in upper case, so q becomes Q and the password shows as it will
            // be checked.
            menu.typedPassword.push_back(static_cast<wchar_t>(lower ? character - u'a' + u'A' : character));
        }
    } else if (menu.screen == "coop" && menu.coopEditField == 0) {
        // Checks single characters and length only, so text such as 1..2 can be typed.
        if (menu.coopHostAddress.size() < kHostAddressLength && (isDigit() || character == u'.')) {
            menu.coopHostAddress.push_back(static_cast<wchar_t>(character));
        }
    } else if (menu.screen == "coop" && menu.coopEditField == 1) {
        if (menu.coopPortText.size() < kPortLength && isDigit()) menu.coopPortText.push_back(static_cast<wchar_t>(character));
    }
}

// Gives the armed action the button, swapping with another action that holds it, as bindKey does
// for keys. Does nothing when no action is armed.
void assignPadButton(Menu& menu, std::uint32_t code) {
    if (menu.padRebindAction < 0 || menu.padRebindAction >= static_cast<std::int32_t>(PadAction::Count)) return;
    // Accepts buttons 0 to 25 and the two trigger codes. Any other code is ignored and the capture
    // stays armed for the next press.
    if (code >= 26 && code != PadButtonCode::LeftTrigger && code != PadButtonCode::RightTrigger) return;
    auto& bindings = menu.padBindings;
    const auto action = static_cast<std::size_t>(menu.padRebindAction);
    const auto holder = std::ranges::find(bindings, code);
    if (holder != bindings.end() && holder != bindings.begin() + static_cast<std::ptrdiff_t>(action)) {
        *holder = bindings[action];
    }
    bindings[action] = code;
    // Disarming lets handleKey pass keys to the menu again.
    menu.padRebindAction = -1;
    menu.statusText = L"Button assigned";
    storeSettings(menu);
}

void refreshMonitors(Menu& menu) {
    // Without the service the list keeps what it had, which may be nothing; the monitor row checks
    // for that.
    if (menu.services.enumerateMonitors) menu.monitors = menu.services.enumerateMonitors();
}

}  // namespace morvath

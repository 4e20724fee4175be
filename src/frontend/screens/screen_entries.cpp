/*
 * Builds the rows of whichever menu screen is current, as finished label texts. entries() compares
 * the screen's id with the known ones and either returns a short fixed list or hands over to a
 * builder for that screen. The builders only read the menu and return a new list, so a changed
 * setting shows up the next time the list is built. Several lists gain or lose rows with the
 * state, so a row number has a meaning only together with the state it was built from.
 */
#include "frontend/screens/screen_entries.h"

#include <initializer_list>

#include "frontend/menu_init.h"
#include "frontend/menu_navigation.h"
#include "frontend/screens/key_names.h"
#include "render/controller_buttons.h"
#include "scene/survival_skulls.h"

namespace morvath {

namespace {

using Entries = std::vector<std::wstring>;

// Achievement 22 (the last Queen's Lair of the campaign) opens Extermination without the marker.
constexpr std::uint32_t kExterminationUnlockAchievement = 22;
constexpr std::uint32_t kQueensLairExterminationLevel = 4;
// Slots are numbered 0 to 2, and "Back" follows them as row 3.
constexpr std::uint32_t kSlotCount = 3;

std::wstring number(std::uint64_t value) { return std::to_wstring(value); }

std::wstring onOff(const wchar_t* label, bool on) { return std::wstring(label) + (on ? L"On" : L"Off"); }

// With no game running, nothing to continue and Extermination closed, the list has eight rows and
// "Start" is row 0. A running game puts "Continue" in front, which moves "Start" to row 1.
Entries mainEntries(const Menu& menu) {
    Entries list;
    // Slot 0 is a real slot, so only a negative continueSlot means there is nothing to continue.
    if (menu.gameInProgress || menu.continueSlot >= 0) list.emplace_back(L"Continue");
    list.insert(list.end(), {L"Start", L"Load", L"Survival"});
    // A running game hides Extermination even when it has been unlocked, just as it hides Stats
    // and Replays below.
    if (!menu.gameInProgress &&
        (menu.marrowfenPlaytest || menu.achievements.isUnlocked(kExterminationUnlockAchievement))) {
        list.emplace_back(L"Extermination");
    }
    list.emplace_back(L"Online Co-Op");
    if (!menu.gameInProgress) list.insert(list.end(), {L"Stats", L"Replays"});
    list.insert(list.end(), {L"Enter Password", L"Exit"});
    return list;
}

Entries optionsEntries(const Menu& menu) {
    // Co-op takes precedence over unlocked cheats: during a session the list without the "Cheats"
    // row is used, seven rows instead of eight.
    if (menu.cheatsUnlocked && !menu.coopActive) {
        return {L"SFX and music", L"Controls", L"Difficulty", L"Camera Sway", L"Graphics", L"Credits", L"Cheats",
                L"Back"};
    }
    return {L"Volume",
            L"Controls",
            menu.coopActive || menu.difficultyLocked ? L"Difficulty (Locked)" : L"Difficulty",
            onOff(L"Camera Sway: ", menu.sway),
            L"Graphics",
            L"Credits",
            L"Back"};
}

// The bindings come first, one row per action, so a row below KeyAction::Count is also the
// action's index in keyBindings. Rows added above them would break that match.
Entries controlsEntries(const Menu& menu) {
    Entries list;
    for (std::uint32_t action = 0; action < KeyAction::Count; ++action) {
        // The name table is sized by KeyAction::Count, so a new action without a name there would
        // leave a null pointer, which std::wstring must not be built from.
        list.push_back(std::wstring(kKeyActionNames[action]) + L": " + keyName(menu.keyBindings[action]));
    }
    list.push_back(L"Mouse sensitivity: " + number(menu.sensitivity));
    list.push_back(onOff(L"Invert mouse: ", menu.invert));
    list.insert(list.end(), {L"Restore defaults", L"Controller settings", L"Back"});
    return list;
}

// Sensitivities are shown as plain numbers, while the deadzone and vibration are percentages. A
// vibration of 0 reads "Off" instead of "0%". The controller's name is a row of its own, without a
// caption.
Entries controllerEntries(const Menu& menu) {
    return {onOff(L"Controller: ", menu.controller),
            L"Horizontal sensitivity: " + number(menu.padSensitivity),
            L"Vertical sensitivity: " + number(menu.padSensitivityY),
            onOff(L"Invert look: ", menu.padInvert),
            L"Stick deadzone: " + number(menu.padDeadzone) + L"%",
            menu.padVibration == 0 ? std::wstring(L"Vibration: Off") : L"Vibration: " + number(menu.padVibration) + L"%",
            L"Remap buttons",
            L"Test vibration",
            L"Restore controller defaults",
            menu.controllerName,
            L"Back"};
}

Entries controllerBindingEntries(const Menu& menu) {
    Entries list;
    for (std::uint32_t action = 0; action < PadAction::Count; ++action) {
        // The button's text depends on the controller family as well as on the binding, so the
        // same binding can read differently after another kind of controller is connected.
        list.push_back(std::wstring(kPadActionNames[action]) + L": " +
                       gamepadButtonName(menu.padBindings[action], menu.padFamily));
    }
    list.insert(list.end(), {L"Restore default layout", L"Back"});
    return list;
}

Entries graphicsEntries(const Menu& menu) {
    // 3 is the position of "Software" in kGraphicsApiNames; reordering that table means changing
    // this number too.
    const bool software = menu.renderer == 3;
    std::wstring antialiasing = L"Antialiasing: Off";
    // The software renderer is tested first, so a stored MSAA value is not shown while it can't
    // apply. The value itself stays in the menu. On the other renderers a value of 4 reads "4x
    // MSAA".
    if (software) {
        antialiasing = L"Antialiasing: Off (GPU only)";
    } else if (menu.msaa != 0) {
        antialiasing = L"Antialiasing: " + number(menu.msaa) + L"x MSAA";
    }
    // The empty list must be ruled out before indexing, since an empty vector has no element to
    // read.
    const std::wstring monitor =
        menu.monitors.empty() ? L"Primary display" : menu.monitors[findMonitorIndex(menu.monitors, menu.monitorDevice)].label;
    const wchar_t* filtering = software                        ? L"Texture filtering: Nearest (software)"
                               : menu.textureFiltering != 0    ? L"Texture filtering: Bilinear"
                                                               : L"Texture filtering: Nearest (original)";
    return {nameAt(kDisplayModeLabels, menu.display_mode),
            std::wstring(L"Resolution: ") + nameAt(kResolutionNames, menu.resolution),
            menu.quality != 0 ? L"Rendering: Full resolution" : L"Rendering: Performance",
            std::wstring(L"Graphics API: ") + nameAt(kGraphicsApiNames, menu.renderer),
            L"Field of view: " + number(menu.fov) + L" degrees",
            std::wstring(L"Aspect ratio: ") + nameAt(kAspectNames, menu.aspect),
            menu.fps == 0 ? std::wstring(L"Frame rate: Unlimited") : L"Frame rate: " + number(menu.fps) + L" FPS",
            onOff(L"Vertical sync: ", menu.vsync),
            antialiasing,
            L"Monitor: " + monitor,
            filtering,
            menu.performanceDisplay ? L"Performance display: On (F10)" : L"Performance display: Off (F10)",
            L"Back"};
}

// The label function is a parameter, so the campaign and Extermination slot screens share this row
// layout and differ only in how a slot is described.
template <typename Label>
Entries slotEntries(const Menu& menu, Label label) {
    Entries list;
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot) list.push_back(label(menu, slot));
    list.emplace_back(L"Back");
    return list;
}

// "Save Game" appears only during Extermination and pushes the rows after it down by one: "Load
// Game" is row 7 without it and row 8 with it.
Entries pauseEntries(const Menu& menu) {
    Entries list = {L"9mm Pistol", L"Shotgun", L"Flamethrower", L"Carbine", L"Auto gun", L"Batteries", L"Mission"};
    if (menu.exterminationActive) list.emplace_back(L"Save Game");
    list.insert(list.end(), {L"Load Game", L"Options", L"Exit to main menu", L"Exit Game"});
    return list;
}

// Row n is the nth index returned by skullsForScreen, not Skull n, so code that acts on a row has
// to go through the same list.
Entries skullEntries(const Menu& menu) {
    Entries list;
    for (const std::uint32_t index : skullsForScreen(menu.screen)) {
        const SurvivalSkull& skull = kSurvivalSkulls[index];
        // Each Skull owns one bit of skullMask, at its index. The shift binds tighter than the &,
        // so index 3 tests the bit worth 8.
        std::wstring label = std::wstring(skull.name) + L"  " + ((menu.skullMask >> index & 1u) != 0 ? L"ON" : L"OFF");
        // Fun Skulls show "No score" where a scoring Skull shows its multiplier, such as "2x".
        label += isFunSkull(index) ? std::wstring(L"  No score") : L"  " + number(skull.multiplier) + L"x";
        list.push_back(std::move(label));
    }
    list.emplace_back(L"Back");
    return list;
}

Entries colonyMarrowfenEntries(const Menu& menu) {
    Entries list;
    // Level 0 means there is no Extermination run to continue, and the list then starts with "Play
    // Extermination".
    if (menu.exterminationContinueLevel != 0) {
        // Level 4 is displayed as "Level 3: Queen's Lair"; other levels show their own number, so
        // 2 reads "Level 2".
        list.push_back(L"Continue Extermination - Level " + (menu.exterminationContinueLevel == kQueensLairExterminationLevel
                                                                 ? std::wstring(L"3: Queen's Lair")
                                                                 : number(menu.exterminationContinueLevel)));
    }
    list.insert(list.end(), {L"Play Extermination", L"Load Extermination", L"Back"});
    return list;
}

// The pasted code itself is never shown, only whether there is one. Mode labels already carry
// their "Mode: " caption in the table, unlike the difficulty and arena names, which get theirs
// here.
Entries coopEntries(const Menu& menu) {
    return {L"Host game",
            L"Host IP: " + menu.coopHostAddress,
            menu.pastedInvitation.empty() ? L"Paste invitation code" : L"Invitation code: pasted",
            L"Join game",
            std::wstring(L"Difficulty: ") + nameAt(kDifficultyNames, menu.coopDifficulty),
            L"TCP port: " + menu.coopPortText,
            nameAt(kCoopModeLabels, menu.coopMode),
            std::wstring(L"Arena: ") + nameAt(kArenaNames, menu.survivalArena),
            L"Back"};
}

}  // namespace

// The ids are compared in turn and the first match returns. Every path yields at least one row, so
// a caller can count on a selectable entry.
std::vector<std::wstring> entries(const Menu& menu) {
    const ScreenId& s = menu.screen;
    if (s == "main") return mainEntries(menu);
    if (s == "options") return optionsEntries(menu);
    if (s == "volume") {
        return {L"Sound Effects: " + number(menu.sfx) + L"%", L"Disc Music: " + number(menu.music) + L"%",
                menu.headphoneAudio ? L"Spatial audio: Headphones" : L"Spatial audio: Stereo", L"Back"};
    }
    if (s == "controls") return controlsEntries(menu);
    if (s == "controller") return controllerEntries(menu);
    if (s == "controller-bindings") return controllerBindingEntries(menu);
    // These repeat kDifficultyNames in the same order; a renamed difficulty has to be changed in
    // both places.
    if (s == "difficulty" || s == "new-difficulty") return {L"Acid Reign", L"Raging Terror", L"Bloodbath", L"Back"};
    if (s == "graphics") return graphicsEntries(menu);
    if (s == "load" || s == "save") return slotEntries(menu, campaignSlotLabel);
    if (s == "extermination load" || s == "extermination save") return slotEntries(menu, marrowfenSlotLabel);
    if (s == "confirm" || s == "new-confirm") return {L"No", L"Yes"};
    if (s == "password") return {L"Enter", L"Back"};
    if (s == "cheats") {
        if (menu.coopActive) return {L"Cheats unavailable in co-op", L"Back"};
        // The starting level counts from 0 and is shown from 1, so a stored 0 reads "Starting
        // level: 1". It is widened to 64 bits before the addition.
        return {onOff(L"Player indestructible: ", menu.playerIndestructible),
                onOff(L"Unlimited ammunition: ", menu.unlimitedAmmunition), L"Gimme weapons",
                L"Starting level: " + number(std::uint64_t{menu.startingLevel} + 1), L"Back"};
    }
    if (s == "pause") return pauseEntries(menu);
    if (s == "coop-pause") return {L"Resume Game", L"Scores", L"Options", L"Exit to main menu"};
    if (s == "assessment") {
        if (menu.missionPassed) return {L"Continue game", L"Save game"};
        return {L"Retry Mission", L"Quit Game"};
    }
    if (s == "stats") return {L"Unlocked Achievements", L"All Achievements", L"Survival Run History", L"Back"};
    // With nothing unlocked there is nothing to step through, so only "Back" remains; the replays
    // screen does the same for an empty list.
    if (s == "unlocked achievements") {
        if (menu.unlockedAchievementIds.empty()) return {L"Back"};
        return {L"Previous achievement", L"Next achievement", L"Back"};
    }
    if (s == "achievements") return {L"Previous achievement", L"Next achievement", L"Back"};
    if (s == "survival-history") return {L"Previous run", L"Next run", L"Back"};
    if (s == "replays") {
        if (menu.replays.empty()) return {L"Back"};
        return {L"Watch Replay", L"Screenshots", L"Older Replay", L"Newer Replay", L"Back"};
    }
    if (s == "survival") {
        return {std::wstring(L"Arena: ") + nameAt(kArenaNames, menu.survivalArena), L"Creature Skulls",
                L"Play Classic Survival", L"Play Dirov'i Ravoder!"};
    }
    if (s == "survival-skulls") return {L"Scoring Skulls", L"Fun Skulls", L"Back"};
    if (isSkullScreen(s)) return skullEntries(menu);
    if (s == "survival results") return {L"Main menu"};
    if (s == "colony marrowfen") return colonyMarrowfenEntries(menu);
    if (s == "coop") return coopEntries(menu);
    // The host starts the session and hands out the code, while a guest can only report ready. The
    // guest's first row changes its text once ready but keeps its place.
    if (s == "coop-lobby") {
        if (menu.coopHost) return {L"Start session", L"Copy invitation code", L"Leave lobby"};
        return {menu.coopReady ? L"Ready - waiting" : L"Ready", L"Leave lobby"};
    }
    if (s == "coop-results") {
        if (menu.coopCampaignOver) return {L"Return to co-op lobby"};
        return {L"Continue", L"Scores", L"Disconnect"};
    }
    return {L"Back"};
}

bool isSkullScreen(const ScreenId& screen) { return screen == "fun-skulls" || screen == "scoring-skulls"; }

std::vector<std::uint32_t> skullsForScreen(const ScreenId& screen) {
    const bool fun = screen == "fun-skulls";
    std::vector<std::uint32_t> skulls;
    for (std::uint32_t index = 0; index < kSkullCount; ++index) {
        // Comparing with the flag splits the Skulls in two, so each index appears on exactly one
        // of the two Skull screens.
        if (isFunSkull(index) == fun) skulls.push_back(index);
    }
    return skulls;
}

}  // namespace morvath

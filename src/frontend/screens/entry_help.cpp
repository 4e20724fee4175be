/*
 * Chooses the one-line help for the selected menu entry from the screen, the selected row and the
 * entry's label. entryHelpText runs through an ordered list of special cases, where the first
 * match wins, and falls back to generalHelp, which looks in the main menu's table and then in the
 * table for the other screens. mainEntryHelpText serves both the main screen and that fallback. An
 * empty string means that no rule knows the entry. Labels are compared exactly as displayed,
 * including case, so renaming an entry means renaming its key here.
 */
#include "frontend/screens/entry_help.h"

#include <array>

#include "frontend/menu_navigation.h"
#include "frontend/screens/screen_entries.h"
#include "frontend/screens/text_tests.h"
#include "scene/survival_skulls.h"

namespace morvath {

namespace {

// One table row: the label, or label prefix, to look for and the help it gives.
struct Help {
    const wchar_t* key;
    const wchar_t* text;
};

// Keys here match the whole label. The count in the array type must equal the number of rows: a
// larger one would leave null pointers at the end, which the lookup would then read as strings.
constexpr std::array<Help, 12> kMainHelp = {{
    {L"Continue", L"Return to your current game."},
    {L"Resume Game", L"Return to your current game."},
    {L"Start", L"Choose a difficulty and begin the solo campaign."},
    {L"Extermination", L"Hunt Creatures with a squad of Ruduz Handlers across three Colony missions."},
    {L"Survival", L"Fight waves in Classic Survival or face five Queens in Dirov'i Ravoder!"},
    {L"Online Co-Op", L"Host or join the full campaign or either Survival mode with a friend."},
    {L"Load", L"Choose an end-of-mission save and restore your equipment and progress."},
    {L"Options", L"Adjust graphics, display, audio, and controls."},
    {L"Enter Password", L"Enter an original level password or cheat code."},
    {L"Stats", L"Review campaign progress, Survival records, and achievements."},
    {L"Replays", L"Watch recorded gameplay and open its screenshots."},
    {L"Exit", L"Close Morvath and return to Windows."},
}};

// Searched in order; a key ending in ": " matches every label that begins with it, any other key
// only the identical label.
constexpr std::array<Help, 86> kEntryHelp = {{
    {L"Play Extermination", L"Clear three Colony decks, recover crew ID tags and defeat the Queen."},
    {L"Play Classic Survival", L"Survive ten waves and defeat the final Queen in the selected arena."},
    {L"Arena: ", L"Cycle between Colony Hive, Foundry Lair, and Derelict Lair."},
    {L"Play Dirov'i Ravoder!", L"Start with all five weapons and defeat five Queens in one wave."},
    {L"Creature Skulls", L"Choose modifiers for your next Survival run."},
    {L"Scoring Skulls", L"Increase the challenge for a higher final score."},
    {L"Fun Skulls", L"Change the rules for fun and disable scoring for the run."},
    {L"Previous run", L"View an older Survival run."},
    {L"Next run", L"View a more recent Survival run."},
    {L"Unlocked Achievements", L"Browse the achievements you have earned."},
    {L"All Achievements", L"Browse the full achievement list and its requirements."},
    {L"Survival Run History", L"Review kills, accuracy, waves, and score for each recorded run."},
    {L"Previous achievement", L"View the previous achievement in this list."},
    {L"Next achievement", L"View the next achievement in this list."},
    {L"Watch Replay", L"Play the selected recorded mission or Survival run."},
    {L"Screenshots", L"Open the screenshot folder for this replay."},
    {L"Older Replay", L"Select an older recording."},
    {L"Newer Replay", L"Select a more recent recording."},
    {L"Host game", L"Open a lobby using the selected mode and arena."},
    {L"Mode: ", L"Choose the campaign or a Survival mode."},
    {L"Host IP: ", L"Enter the host's IP address before joining."},
    {L"Join game", L"Connect using the host's address, TCP port, and invitation code."},
    {L"TCP port: ", L"Set the connection port. Both players must use the same port."},
    {L"Start session", L"Start the selected mode once your teammate is ready."},
    {L"Copy invitation code", L"Copy the session invitation to share with your teammate."},
    {L"Leave lobby", L"Close your connection and return to the main menu."},
    {L"Ready - waiting", L"You are ready. The host can start the campaign."},
    {L"Ready", L"Tell the host you are ready to play."},
    {L"Scores", L"View the team's points, kills, and deaths."},
    {L"Return to co-op lobby", L"Return to the lobby with your teammate after the campaign."},
    {L"Disconnect", L"Leave the co-op session and return to the main menu."},
    {L"Batteries", L"Check available batteries and use one on a nearby compatible panel."},
    {L"Mission", L"Review mission objectives and the map if you have the Auto Mapper."},
    {L"Exit to main menu", L"End the current session and return to the title screen."},
    {L"Main menu", L"Return to the title screen."},
    {L"Retry Mission", L"Restart the failed mission from its entrance."},
    {L"Quit Game", L"Open the confirmation to quit Morvath."},
    {L"Continue game", L"Proceed to the next mission."},
    {L"Save game", L"Choose a slot for your mission progress and equipment."},
    {L"Volume", L"Adjust sound effects, music, and headphone audio."},
    {L"SFX and music", L"Adjust sound effects, music, and headphone audio."},
    {L"Controls", L"Set keyboard, mouse, and controller inputs."},
    {L"Difficulty (Locked)", L"Difficulty stays locked for the current campaign."},
    {L"Difficulty", L"Choose the default difficulty for a new campaign."},
    {L"Camera Sway", L"Toggle camera movement while walking or running."},
    {L"Graphics", L"Set the display mode, rendering quality, and frame rate."},
    {L"Credits", L"Read the credits for Morvath: Brenvilled and the original game."},
    {L"Cheats unavailable in co-op", L"Cheats are disabled during online co-op."},
    {L"Cheats", L"Manage the cheats unlocked by password."},
    {L"Player indestructible: ", L"Toggle protection from damage."},
    {L"Unlimited ammunition: ", L"Toggle unlimited ammunition."},
    {L"Gimme weapons", L"Grant all weapons."},
    {L"Starting level: ", L"Choose which mission a new campaign starts on."},
    {L"Enter", L"Submit the entered level password or cheat code."},
    {L"Controller: ", L"Enable or disable controller input."},
    {L"Horizontal sensitivity: ", L"Adjust how fast the right stick turns the camera."},
    {L"Vertical sensitivity: ", L"Adjust how fast the right stick looks up and down."},
    {L"Invert look: ", L"Reverse vertical camera movement on the right stick."},
    {L"Stick deadzone: ", L"Set how far a stick must move before it responds."},
    {L"Vibration: ", L"Adjust controller rumble strength."},
    {L"Remap buttons", L"Choose a controller input for each action."},
    {L"Test vibration", L"Play a short rumble on the connected controller."},
    {L"Restore controller defaults", L"Reset controller settings and bindings."},
    {L"Restore default layout", L"Reset controller bindings to the default layout."},
    {L"Sound Effects: ", L"Adjust the volume of effects, weapons, and menu sounds."},
    {L"Disc Music: ", L"Adjust the volume of the original soundtrack."},
    {L"Spatial audio: ", L"Switch between headphone spatial audio and stereo."},
    {L"Mouse sensitivity: ", L"Adjust how fast the camera turns when you move the mouse."},
    {L"Invert mouse: ", L"Reverse vertical mouse look."},
    {L"Restore defaults", L"Reset the controls to their default settings."},
    {L"Controller settings", L"Adjust controller aim, vibration, and button bindings."},
    {L"Acid Reign", L"Select the easiest campaign difficulty."},
    {L"Raging Terror", L"Select the standard campaign difficulty."},
    {L"Bloodbath", L"Select the hardest campaign difficulty."},
    {L"Display: ", L"Switch between windowed, borderless fullscreen, and fullscreen."},
    {L"Resolution: ", L"Choose the game's display resolution."},
    {L"Rendering: ", L"Choose full-resolution rendering or reduce rendering cost in Performance mode."},
    {L"Graphics API: ", L"Choose a renderer. Restart the game to apply the change."},
    {L"Field of view: ", L"Adjust how much of the world is visible. HUD size stays the same."},
    {L"Aspect ratio: ", L"Choose the shape of the gameplay area."},
    {L"Frame rate: ", L"Set a maximum frame rate or allow unlimited FPS."},
    {L"Vertical sync: ", L"Sync presentation to the monitor to reduce tearing."},
    {L"Antialiasing: ", L"Smooth geometry edges with MSAA on a GPU renderer."},
    {L"Monitor: ", L"Choose which monitor displays the game."},
    {L"Texture filtering: ", L"Choose sharp original pixels or smoother bilinear textures."},
    {L"Performance display: ", L"Show or hide FPS and frame time. You can also press F10."},
}};

constexpr const wchar_t* kBackHelp = L"Return to the previous menu.";

// Entries that display their current value keep one key for all values: "Arena: " matches "Arena:
// Foundry Lair", while "Scores" matches nothing but "Scores".
bool matches(std::wstring_view key, std::wstring_view label) {
    return endsWithWide(key, L": ") ? label.starts_with(key) : label == key;
}

// The rules that do not depend on the screen: the main table under the main menu's names, then
// the entry table, then the sway toggle.
std::wstring generalHelp(const Menu& menu, std::wstring_view label) {
    // Two labels are shortened to the main table's names for that lookup only; the entry table
    // below still sees the label as displayed.
    std::wstring_view mainLabel = label;
    if (label == L"Load Game") mainLabel = L"Load";
    if (label == L"Exit Game") mainLabel = L"Exit";
    // The main table comes first, so a label present in both tables would take its text from
    // there. This call passes continueLevel even while a game is in progress, unlike the main
    // screen's.
    std::wstring text = mainEntryHelpText(mainLabel, menu.continueLevel);
    if (!text.empty()) return text;
    for (const Help& help : kEntryHelp) {
        if (matches(help.key, label)) return help.text;
    }
    if (startsWithWide(label, L"Camera Sway: ")) return L"Toggle camera movement while walking or running.";
    return {};
}

}  // namespace

// With continueLevel "90" the label "Continue" gives "Continue from mission 90 with your saved
// equipment."; with an empty one it falls through to the table's text about the current game.
std::wstring mainEntryHelpText(std::wstring_view label, const std::string& continueLevel) {
    if (label == L"Continue" && !continueLevel.empty()) {
        std::wstring mission;
        // Widens byte by byte, which is exact for ASCII level names.
        for (const char c : continueLevel) mission.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        return L"Continue from mission " + mission + L" with your saved equipment.";
    }
    for (const Help& help : kMainHelp) {
        if (label == help.key) return help.text;
    }
    // generalHelp relies on this empty result to know that it must go on to the entry table.
    return {};
}

// The order of the tests is part of the rules: narrow cases stand before the wider ones that would
// also match, so a new rule belongs above any that could catch its entry first.
std::wstring entryHelpText(const Menu& menu, std::wstring_view label) {
    const ScreenId& s = menu.screen;
    const std::uint32_t row = menu.selectedRow;
    // During a game the level is withheld, so "Continue" speaks of returning to that game instead
    // of a saved mission. The main screen stops here, and a label missing from its table gets no
    // help.
    if (s == "main") return mainEntryHelpText(label, menu.gameInProgress ? std::string() : menu.continueLevel);
    // The label plays no part on this screen: the same entry first reveals the counting figures
    // and then moves on, and the text follows that state.
    if (s == "results") {
        return resultsReady(menu) ? L"Continue to the mission result options." : L"Reveal the full mission statistics.";
    }
    if (s == "credits") return L"Scroll to see the credits: Morvath: Brenvilled, then the original game.";
    if (isSkullScreen(s)) {
        const std::vector<std::uint32_t> skulls = skullsForScreen(s);
        // The row picks from this screen's skulls, whose values are indices into kSurvivalSkulls.
        // Rows past the last skull, such as "Back", fall through to the rules below.
        if (row < skulls.size()) return kSurvivalSkulls[skulls[row]].description;
    }
    // Must precede the general "Back" rule, which would otherwise speak of the previous menu.
    if (s == "colony marrowfen" && label == L"Back") return L"Return to the main menu.";
    // Any row but "Back" counts as a slot, whatever its label says.
    if (s == "extermination load") return label == L"Back" ? kBackHelp : L"Play the Extermination level saved in this slot.";
    if (s == "extermination save") {
        return label == L"Back" ? kBackHelp
                                : L"Save this Extermination level to this slot (you restart it from its beginning).";
    }
    // Has to come before generalHelp, where "Load Game" would be read as the main menu's "Load"
    // and describe the campaign saves.
    if (s == "pause" && menu.exterminationActive) {
        if (label == L"Save Game") return L"Save this Extermination level to one of Extermination's own slots.";
        if (label == L"Load Game") return L"Load a level from Extermination's own save slots.";
    }
    if (label == L"Load Extermination") return L"Play an Extermination level from one of its three save slots.";
    // Standing ahead of the row and slot rules below, this keeps "Back" from being described as a
    // key binding or a save slot.
    if (label == L"Back") return s == "map" ? L"Close the map and return to the game." : kBackHelp;
    // The first KeyAction::Count rows are the bindable actions; later rows, such as "Restore
    // defaults", find their text in the entry table.
    if (s == "controls" && row < KeyAction::Count) return L"Choose a new keyboard or mouse input for this action.";
    if (s == "controller-bindings" && row < PadAction::Count) return L"Assign a different controller input to this action.";
    // No row test is needed here or for "save", as "Back" has already been answered.
    if (s == "load") return L"Load campaign progress and equipment from this slot.";
    if (s == "save") return L"Save the next mission and your carried equipment to this slot.";
    // Replaces the help of every remaining row, so the difficulty names lose their own
    // descriptions while no choice is possible.
    if (s == "difficulty" && (menu.difficultyLocked || menu.coopActive)) {
        return L"Difficulty stays locked for the current campaign.";
    }
    // The confirmation rows are known by position, not label: row 0 backs out and row 1 goes
    // ahead, on this screen and on "confirm".
    if (s == "new-confirm" && row == 0) return L"Keep your current campaign.";
    if (s == "new-confirm" && row == 1) return L"Replace the current mission and choose a difficulty for a new campaign.";
    if (s == "confirm" && row == 0) return L"Cancel and return to the previous screen.";
    if (s == "confirm" && row == 1) return L"Close the game. Progress since your last save will be lost.";
    // Without this rule generalHelp would take the label for the main menu's "Continue".
    if (s == "coop-results" && label == L"Continue") return L"The host advances after a pass or retries a failed mission.";
    // These fixed row numbers depend on the order in which the screen lists its entries; moving an
    // entry there means changing the number here.
    if (s == "coop" && row == 2) return L"Paste the invitation code shared by the host.";
    if (s == "coop" && row == 4) return L"Set the difficulty for the next hosted campaign.";
    if (s == "controller" && row == 9) return L"Shows the currently detected controller.";
    // Rows 0 to 4 are the five weapons, in the order of the weapon indices, and share one text
    // whether or not the weapon is owned.
    if (s == "pause" && row <= 4) return L"Inspect this weapon and equip it if you own it.";
    return generalHelp(menu, label);
}

}  // namespace morvath

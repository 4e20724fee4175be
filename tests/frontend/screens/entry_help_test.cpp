/*
 * Checks the help line shown for a selected menu entry. The first table calls the lookup for main
 * menu labels directly, with just a label and a saved mission. The second builds a new menu for
 * each case, applies the setup, then the screen and the row, and asks for the line that belongs to
 * a label. Its cases pin down which rule wins when the screen, the row, the label and the state of
 * the game could each choose a different line.
 */
#include "frontend/screens/entry_help.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frontend/menu_under_test.h"

namespace morvath {
namespace {

using Prepare = std::function<void(Menu&)>;

// Used where a case needs no preparation. Each setup is called without a check, and calling an
// empty std::function would throw.
void nothing(Menu&) {}

// The saved mission changes the line for Continue and not for Resume Game: with "131" Continue
// names the mission, and with an empty string it reads as a return to the current game. Labels are
// compared exactly, so "start" in small letters finds nothing and gives an empty line, not an
// error.
TEST(EntryHelp, MainEntriesExplainThemselvesAndNameTheSavedMission) {
    struct Case {
        std::wstring label;
        std::string continueLevel;
        std::wstring expected;
    } cases[] = {
        {L"Continue", "131", L"Continue from mission 131 with your saved equipment."},
        {L"Continue", "", L"Return to your current game."},
        {L"Resume Game", "131", L"Return to your current game."},
        {L"Start", "", L"Choose a difficulty and begin the solo campaign."},
        {L"Exit", "", L"Close Morvath and return to Windows."},
        {L"Options", "", L"Adjust graphics, display, audio, and controls."},
        {L"Back", "", L""},
        {L"start", "", L""},
    };
    for (const auto& c : cases) {
        // Narrowing character by character is enough here because the labels in this table are
        // plain ASCII; it serves the failure message alone.
        EXPECT_EQ(mainEntryHelpText(c.label, c.continueLevel), c.expected) << std::string(c.label.begin(), c.label.end());
    }
}

TEST(EntryHelp, TheFirstRuleThatAppliesChoosesTheLine) {
    struct Case {
        const char* name;
        ScreenId screen;
        // Runs on a new menu for each case, so no state carries over from one case to the next.
        Prepare setup;
        // Rows decide where labels vary. On controls, row 10 is the last key binding and row 11 is
        // already the mouse sensitivity; on controller-bindings, row 8 is the last binding and row
        // 9 restores the layout.
        std::uint32_t row;
        // May be empty: credits still gives its line for row 7 without a label, while an unknown
        // screen gives none.
        std::wstring label;
        std::wstring expected;
    } cases[] = {
        {"main names the saved mission", "main", [](Menu& m) { m.continueLevel = "212"; }, 0, L"Continue",
         L"Continue from mission 212 with your saved equipment."},
        {"main over a game returns to it even with a save", "main",
         [](Menu& m) {
             // A saved mission and a running game are both present here, and the running game
             // wins. Otherwise the line would promise mission 212 although Continue goes back to
             // the current game.
             m.continueLevel = "212";
             m.gameInProgress = true;
         },
         0, L"Continue", L"Return to your current game."},
        {"main tries nothing else", "main", nothing, 0, L"Back", L""},
        {"results before the reveal", "results", [](Menu& m) { m.resultsOpenedAt = 10000 - 4499; }, 0, L"Back",
         L"Reveal the full mission statistics."},
        {"results after 4500 ms", "results", [](Menu& m) { m.resultsOpenedAt = 10000 - 4500; }, 0, L"Back",
         L"Continue to the mission result options."},
        {"results once revealed", "results",
         [](Menu& m) {
             // The test clock stands at 10000, so the screen has been open for 0 ms and only the
             // flag can bring the second line. The two cases above set the time instead: 4499 ms
             // still offers the reveal, 4500 ms no longer does.
             m.resultsOpenedAt = 10000;
             m.resultsRevealed = true;
         },
         0, L"Back",
         L"Continue to the mission result options."},
        {"credits", "credits", nothing, 7, L"", L"Scroll to see the credits: Morvath: Brenvilled, then the original game."},
        {"a scoring Skull's description", "scoring-skulls", nothing, 5, L"Last Stand Skull  OFF  15x",
         L"You have one life for the entire run."},
        {"a fun Skull's description", "fun-skulls", nothing, 2, L"Infinite Ammo Skull  OFF  No score",
         L"Infinite ammo, charges and grenades."},
        {"a Skull screen's Back row", "fun-skulls", nothing, 8, L"Back", L"Return to the previous menu."},
        {"colony marrowfen Back", "colony marrowfen", nothing, 2, L"Back", L"Return to the main menu."},
        {"the Extermination continue entry has no help", "colony marrowfen", nothing, 0,
         L"Continue Extermination - Level 2", L""},
        {"Load Extermination", "colony marrowfen", nothing, 1, L"Load Extermination",
         L"Play an Extermination level from one of its three save slots."},
        {"extermination load slot", "extermination load", nothing, 0, L"Slot 1 - Empty",
         L"Play the Extermination level saved in this slot."},
        {"extermination load Back", "extermination load", nothing, 3, L"Back", L"Return to the previous menu."},
        {"extermination save slot", "extermination save", nothing, 1, L"Slot 2 - Level 3",
         L"Save this Extermination level to this slot (you restart it from its beginning)."},
        {"pause Save Game in Extermination", "pause", [](Menu& m) { m.exterminationActive = true; }, 7, L"Save Game",
         L"Save this Extermination level to one of Extermination's own slots."},
        {"pause Load Game in Extermination", "pause", [](Menu& m) { m.exterminationActive = true; }, 8, L"Load Game",
         L"Load a level from Extermination's own save slots."},
        {"pause Load Game reads as Load", "pause", nothing, 7, L"Load Game",
         L"Choose an end-of-mission save and restore your equipment and progress."},
        {"pause Exit Game reads as Exit", "pause", nothing, 10, L"Exit Game", L"Close Morvath and return to Windows."},
        {"pause weapon rows", "pause", nothing, 2, L"Flamethrower", L"Inspect this weapon and equip it if you own it."},
        {"pause Batteries", "pause", nothing, 5, L"Batteries",
         L"Check available batteries and use one on a nearby compatible panel."},
        {"map Back closes the map", "map", nothing, 0, L"Back", L"Close the map and return to the game."},
        {"a key binding row", "controls", nothing, 10, L"Grenade / secondary fire: Right mouse",
         L"Choose a new keyboard or mouse input for this action."},
        {"the mouse sensitivity row by its prefix", "controls", nothing, 11, L"Mouse sensitivity: 3",
         L"Adjust how fast the camera turns when you move the mouse."},
        {"a pad binding row", "controller-bindings", nothing, 8, L"Pause: Menu",
         L"Assign a different controller input to this action."},
        {"restore default layout", "controller-bindings", nothing, 9, L"Restore default layout",
         L"Reset controller bindings to the default layout."},
        {"load", "load", nothing, 1, L"Slot 2 - 131", L"Load campaign progress and equipment from this slot."},
        {"save", "save", nothing, 0, L"Slot 1 - 131", L"Save the next mission and your carried equipment to this slot."},
        {"a locked difficulty", "difficulty", [](Menu& m) { m.difficultyLocked = true; }, 2, L"Bloodbath",
         L"Difficulty stays locked for the current campaign."},
        {"a difficulty locked by co-op", "difficulty", [](Menu& m) { m.coopActive = true; }, 0, L"Acid Reign",
         L"Difficulty stays locked for the current campaign."},
        {"a free difficulty", "difficulty", nothing, 2, L"Bloodbath", L"Select the hardest campaign difficulty."},
        {"new-confirm No", "new-confirm", nothing, 0, L"No", L"Keep your current campaign."},
        {"new-confirm Yes", "new-confirm", nothing, 1, L"Yes",
         L"Replace the current mission and choose a difficulty for a new campaign."},
        {"confirm No", "confirm", nothing, 0, L"No", L"Cancel and return to the previous screen."},
        {"confirm Yes", "confirm", nothing, 1, L"Yes", L"Close the game. Progress since your last save will be lost."},
        {"coop-results Continue", "coop-results", nothing, 0, L"Continue",
         L"The host advances after a pass or retries a failed mission."},
        {"coop invitation row", "coop", nothing, 2, L"Paste invitation code",
         L"Paste the invitation code shared by the host."},
        {"coop difficulty row", "coop", nothing, 4, L"Difficulty: Raging Terror",
         L"Set the difficulty for the next hosted campaign."},
        {"coop address by its prefix", "coop", nothing, 1, L"Host IP: 192.168.1.20",
         L"Enter the host's IP address before joining."},
        {"coop mode by its prefix", "coop", nothing, 6, L"Mode: Campaign", L"Choose the campaign or a Survival mode."},
        {"the detected controller", "controller", nothing, 9, L"No controller connected",
         L"Shows the currently detected controller."},
        {"a vibration value by its prefix", "controller", nothing, 5, L"Vibration: Off",
         L"Adjust controller rumble strength."},
        {"camera sway on the options", "options", nothing, 3, L"Camera Sway: On",
         L"Toggle camera movement while walking or running."},
        {"camera sway beside the cheats", "options", nothing, 3, L"Camera Sway",
         L"Toggle camera movement while walking or running."},
        {"Difficulty (Locked) before Difficulty", "options", nothing, 2, L"Difficulty (Locked)",
         L"Difficulty stays locked for the current campaign."},
        {"Resume Game through the main table", "coop-pause", nothing, 0, L"Resume Game",
         L"Return to your current game."},
        {"Continue elsewhere names the saved mission", "survival", [](Menu& m) { m.continueLevel = "311"; }, 0,
         L"Continue", L"Continue from mission 311 with your saved equipment."},
        {"a prefix key needs the whole prefix", "graphics", nothing, 0, L"Display", L""},
        {"the arena row", "survival", nothing, 0, L"Arena: Colony Hive",
         L"Cycle between Colony Hive, Foundry Lair, and Derelict Lair."},
        {"a label without help", "mission", nothing, 0, L"Something", L""},
        {"no entry selected", "nowhere", nothing, 3, L"", L""},
    };
    for (const auto& c : cases) {
        testing::MenuUnderTest t;
        c.setup(t.menu);
        // Stored after the setup, so the screen and row of the table hold whatever the setup did.
        // Nothing navigates to the screen, hence no opening step has run for it.
        t.menu.screen = c.screen;
        t.menu.selectedRow = c.row;
        // The label is passed in rather than taken from the screen's own list, which lets a case
        // try a label that the screen would not show.
        EXPECT_EQ(entryHelpText(t.menu, c.label), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace morvath

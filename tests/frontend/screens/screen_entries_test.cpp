/*
 * Checks which rows a menu screen offers and how each label shows its current value. A helper
 * builds a new menu, lets the case change it, selects the screen by name and returns the complete
 * list of labels. Comparing complete lists fixes the order too, which matters because a row is
 * addressed by its position. Two further tests cover the Skull screens, where a row has to be
 * translated to a Skull number, and the small text functions that compare the beginning and end of
 * labels.
 */
#include "frontend/screens/screen_entries.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/screens/text_tests.h"
#include "frontend/menu_under_test.h"

namespace morvath {
namespace {

using Labels = std::vector<std::wstring>;
using Prepare = std::function<void(Menu&)>;

// Stands for a menu left as the fixture makes it; the cases that use it therefore also record the
// defaults.
void nothing(Menu&) {}

// Returns the labels by value, since the menu they were built from is gone when the function ends.
Labels entriesOf(const ScreenId& screen, const Prepare& setup) {
    testing::MenuUnderTest t;
    setup(t.menu);
    // Assigned after the setup, so a case cannot end up on a screen other than the one it names.
    t.menu.screen = screen;
    return entries(t.menu);
}

// Continue appears for a saved slot or a running game. Slot 0 is a real slot, so a test for a
// nonzero slot number would lose it. A running game also removes Stats and Replays. Extermination
// needs the playtest marker or achievement 22, and stands between Survival and Online Co-Op, which
// moves the rows after it down by one.
TEST(ScreenEntries, MainListsWhatTheInstallationAndTheGameOffer) {
    struct Case {
        const char* name;
        Prepare setup;
        Labels expected;
    } cases[] = {
        {"a new installation without saves", nothing,
         {L"Start", L"Load", L"Survival", L"Online Co-Op", L"Stats", L"Replays", L"Enter Password", L"Exit"}},
        {"a saved slot puts Continue first", [](Menu& m) { m.continueSlot = 0; },
         {L"Continue", L"Start", L"Load", L"Survival", L"Online Co-Op", L"Stats", L"Replays", L"Enter Password",
          L"Exit"}},
        {"a game in progress hides Stats and Replays", [](Menu& m) { m.gameInProgress = true; },
         {L"Continue", L"Start", L"Load", L"Survival", L"Online Co-Op", L"Enter Password", L"Exit"}},
        {"the playtest marker offers Extermination", [](Menu& m) { m.marrowfenPlaytest = true; },
         {L"Start", L"Load", L"Survival", L"Extermination", L"Online Co-Op", L"Stats", L"Replays", L"Enter Password",
          L"Exit"}},
        {"achievement 22 offers Extermination", [](Menu& m) { m.achievements.unlocked[22] = true; },
         {L"Start", L"Load", L"Survival", L"Extermination", L"Online Co-Op", L"Stats", L"Replays", L"Enter Password",
          L"Exit"}},
        {"another achievement does not", [](Menu& m) { m.achievements.unlocked[21] = true; },
         {L"Start", L"Load", L"Survival", L"Online Co-Op", L"Stats", L"Replays", L"Enter Password", L"Exit"}},
        {"no Extermination over a game",
         [](Menu& m) {
             // The marker would be enough to offer Extermination, so its absence from this list
             // shows that the running game has the last word.
             m.marrowfenPlaytest = true;
             m.gameInProgress = true;
         },
         {L"Continue", L"Start", L"Load", L"Survival", L"Online Co-Op", L"Enter Password", L"Exit"}},
    };
    for (const auto& c : cases) EXPECT_EQ(entriesOf("main", c.setup), c.expected) << c.name;
}

// Most rows join a name and a value, and the stored form of the value differs from row to row.
// Some numbers are positions in a list of names, such as display_mode 1 for Borderless fullscreen.
// Others are the value itself, such as msaa 4 for 4x MSAA or sfx 35 for 35%.
TEST(ScreenEntries, SettingsScreensShowTheirValues) {
    struct Case {
        const char* name;
        ScreenId screen;
        Prepare setup;
        Labels expected;
    } cases[] = {
        {"options", "options", nothing,
         {L"Volume", L"Controls", L"Difficulty", L"Camera Sway: Off", L"Graphics", L"Credits", L"Back"}},
        {"options with a locked difficulty and sway", "options",
         [](Menu& m) {
             // The lock changes the label and keeps the row, so the entries below it stay where
             // they are. An active co-op session has the same effect without this flag.
             m.difficultyLocked = true;
             m.sway = true;
         },
         {L"Volume", L"Controls", L"Difficulty (Locked)", L"Camera Sway: On", L"Graphics", L"Credits", L"Back"}},
        {"options in co-op with cheats unlocked", "options",
         [](Menu& m) {
             // Co-op overrides unlocked cheats completely: there is no Cheats row, and the first
             // row is still called Volume. Without co-op the same flag renames that row, drops the
             // On or Off after Camera Sway and puts Cheats before Back, so Back moves from row 6
             // to row 7.
             m.cheatsUnlocked = true;
             m.coopActive = true;
         },
         {L"Volume", L"Controls", L"Difficulty (Locked)", L"Camera Sway: Off", L"Graphics", L"Credits", L"Back"}},
        {"options with cheats unlocked", "options", [](Menu& m) { m.cheatsUnlocked = true; },
         {L"SFX and music", L"Controls", L"Difficulty", L"Camera Sway", L"Graphics", L"Credits", L"Cheats", L"Back"}},
        {"volume", "volume",
         [](Menu& m) {
             m.sfx = 35;
             m.headphoneAudio = true;
         },
         {L"Sound Effects: 35%", L"Disc Music: 100%", L"Spatial audio: Headphones", L"Back"}},
        {"controls with the default bindings", "controls", nothing,
         {L"Forward: W", L"Backward: S", L"Strafe left: A", L"Strafe right: D", L"Fire: Space", L"Use: E",
          L"Next weapon: Q", L"Objectives: B", L"Restart: R", L"Sprint: Shift", L"Grenade / secondary fire: Right mouse",
          L"Mouse sensitivity: 3", L"Invert mouse: Off", L"Restore defaults", L"Controller settings", L"Back"}},
        {"controller with the defaults", "controller", nothing,
         {L"Controller: On", L"Horizontal sensitivity: 3", L"Vertical sensitivity: 3", L"Invert look: Off",
          L"Stick deadzone: 18%", L"Vibration: 70%", L"Remap buttons", L"Test vibration",
          L"Restore controller defaults", L"No controller connected", L"Back"}},
        {"controller with vibration off", "controller",
         [](Menu& m) {
             // Zero is shown as the word Off, not as 0%.
             m.padVibration = 0;
             m.controller = false;
             // The name of the pad is shown even while controller input is switched off, so the
             // row tells what is connected and not what is in use.
             m.controllerName = L"Pad X";
         },
         {L"Controller: Off", L"Horizontal sensitivity: 3", L"Vertical sensitivity: 3", L"Invert look: Off",
          L"Stick deadzone: 18%", L"Vibration: Off", L"Remap buttons", L"Test vibration",
          L"Restore controller defaults", L"Pad X", L"Back"}},
        {"pad bindings with Xbox names", "controller-bindings", nothing,
         {L"Fire: RT", L"Grenade / secondary fire: LT", L"Use: X", L"Next weapon: RB", L"Previous weapon: LB",
          L"Sprint: Left stick", L"Objectives: D-pad up", L"Auto mapper: D-pad down", L"Pause: Menu",
          L"Restore default layout", L"Back"}},
        {"pad bindings with PlayStation names", "controller-bindings",
         [](Menu& m) {
             // Family 1 changes the names and not the stored codes: the default code 32 reads LT
             // in one family and L2 in the other, and code 2 reads X or Square.
             m.padFamily = 1;
             // A code without a name of its own is shown by number, counted from one, so 21
             // becomes Button 22.
             m.padBindings[0] = 21;
         },
         {L"Fire: Button 22", L"Grenade / secondary fire: L2", L"Use: Square", L"Next weapon: R1",
          L"Previous weapon: L1", L"Sprint: L3", L"Objectives: D-pad up", L"Auto mapper: D-pad down", L"Pause: Options",
          L"Restore default layout", L"Back"}},
        {"graphics with the defaults", "graphics", nothing,
         {L"Display: Windowed", L"Resolution: 1280 x 800", L"Rendering: Performance", L"Graphics API: DirectX 11",
          L"Field of view: 70 degrees", L"Aspect ratio: Auto", L"Frame rate: 60 FPS", L"Vertical sync: Off",
          L"Antialiasing: Off", L"Monitor: Primary display", L"Texture filtering: Nearest (original)",
          L"Performance display: Off (F10)", L"Back"}},
        {"graphics on a GPU with choices made", "graphics",
         [](Menu& m) {
             m.display_mode = 1;
             m.resolution = 8;
             m.quality = 1;
             m.renderer = 2;
             m.aspect = 5;
             // Zero means no limit and needs its own wording, or the row would read as a rate of 0
             // FPS.
             m.fps = 0;
             m.vsync = true;
             m.msaa = 4;
             m.textureFiltering = 1;
             m.performanceDisplay = true;
             // No monitor has been chosen by its device id, so the row takes the entry marked true
             // and not simply the first in the list.
             m.monitors = {testing::monitor("A", L"First"), testing::monitor("B", L"Second", true)};
         },
         {L"Display: Borderless fullscreen", L"Resolution: 3840 x 2160 (4K)", L"Rendering: Full resolution",
          L"Graphics API: Vulkan", L"Field of view: 70 degrees", L"Aspect ratio: 32:9", L"Frame rate: Unlimited",
          L"Vertical sync: On", L"Antialiasing: 4x MSAA", L"Monitor: Second", L"Texture filtering: Bilinear",
          L"Performance display: On (F10)", L"Back"}},
        {"the software renderer has no MSAA nor bilinear filtering", "graphics",
         [](Menu& m) {
             m.renderer = 3;
             // These two choices stay stored while the software renderer is active, but the rows
             // show what applies: no antialiasing and nearest filtering. The words in brackets
             // tell the player why.
             m.msaa = 8;
             m.textureFiltering = 1;
             m.display_mode = 2;
             m.monitors = {testing::monitor("A", L"First"), testing::monitor("B", L"Second")};
             // The choice is kept as a device id and looked up in the list; the row then shows the
             // readable name, Second.
             m.monitorDevice = "B";
         },
         {L"Display: Fullscreen", L"Resolution: 1280 x 800", L"Rendering: Performance", L"Graphics API: Software",
          L"Field of view: 70 degrees", L"Aspect ratio: Auto", L"Frame rate: 60 FPS", L"Vertical sync: Off",
          L"Antialiasing: Off (GPU only)", L"Monitor: Second", L"Texture filtering: Nearest (software)",
          L"Performance display: Off (F10)", L"Back"}},
        {"values out of range show the last name", "graphics",
         [](Menu& m) {
             // Each number lies past the end of its list and gets the last name: 7 reads
             // Fullscreen, 40 reads 3840 x 2160, 6 reads 32:9. Renderer 9 reads Software too, yet
             // the antialiasing row stays a plain Off without the GPU remark, so the limit applies
             // to choosing the name and not to the setting.
             m.display_mode = 7;
             m.resolution = 40;
             m.renderer = 9;
             m.aspect = 6;
         },
         {L"Display: Fullscreen", L"Resolution: 3840 x 2160 (4K)", L"Rendering: Performance",
          L"Graphics API: Software", L"Field of view: 70 degrees", L"Aspect ratio: 32:9", L"Frame rate: 60 FPS",
          L"Vertical sync: Off", L"Antialiasing: Off", L"Monitor: Primary display",
          L"Texture filtering: Nearest (original)", L"Performance display: Off (F10)", L"Back"}},
        {"difficulty", "difficulty", nothing, {L"Acid Reign", L"Raging Terror", L"Bloodbath", L"Back"}},
        {"new-difficulty", "new-difficulty", nothing, {L"Acid Reign", L"Raging Terror", L"Bloodbath", L"Back"}},
    };
    for (const auto& c : cases) EXPECT_EQ(entriesOf(c.screen, c.setup), c.expected) << c.name;
}

// Several lists depend on what there is to act on. Without replays or unlocked achievements only
// Back remains, so no row can step through an empty list. In Extermination the pause screen gains
// Save Game at row 7 and Load Game moves to row 8. The slot labels come from a reader in the
// services, and without one the rows read Empty. A screen name that is not known, including one
// that differs in case, still offers Back as a way out.
TEST(ScreenEntries, GameAndModeScreensListTheirChoices) {
    struct Case {
        const char* name;
        ScreenId screen;
        Prepare setup;
        Labels expected;
    } cases[] = {
        {"load lists the reader's labels", "load", nothing,
         {L"Slot 1 - 131", L"Slot 2 - 131", L"Slot 3 - 131", L"Back"}},
        {"save too", "save", nothing, {L"Slot 1 - 131", L"Slot 2 - 131", L"Slot 3 - 131", L"Back"}},
        {"extermination load", "extermination load", nothing,
         {L"Marrowfen 1", L"Marrowfen 2", L"Marrowfen 3", L"Back"}},
        {"extermination save without a reader", "extermination save", [](Menu& m) { m.services.saveSlots = nullptr; },
         {L"Slot 1 - Empty", L"Slot 2 - Empty", L"Slot 3 - Empty", L"Back"}},
        {"confirm", "confirm", nothing, {L"No", L"Yes"}},
        {"new-confirm", "new-confirm", nothing, {L"No", L"Yes"}},
        {"password", "password", nothing, {L"Enter", L"Back"}},
        {"cheats", "cheats",
         [](Menu& m) {
             m.playerIndestructible = true;
             // The level is stored from zero and shown from one, so 34 reads as 35.
             m.startingLevel = 34;
         },
         {L"Player indestructible: On", L"Unlimited ammunition: Off", L"Gimme weapons", L"Starting level: 35",
          L"Back"}},
        {"cheats in co-op", "cheats", [](Menu& m) { m.coopActive = true; }, {L"Cheats unavailable in co-op", L"Back"}},
        {"pause", "pause", nothing,
         {L"9mm Pistol", L"Shotgun", L"Flamethrower", L"Carbine", L"Auto gun", L"Batteries", L"Mission", L"Load Game",
          L"Options", L"Exit to main menu", L"Exit Game"}},
        {"pause in Extermination can save", "pause", [](Menu& m) { m.exterminationActive = true; },
         {L"9mm Pistol", L"Shotgun", L"Flamethrower", L"Carbine", L"Auto gun", L"Batteries", L"Mission", L"Save Game",
          L"Load Game", L"Options", L"Exit to main menu", L"Exit Game"}},
        {"coop-pause", "coop-pause", nothing, {L"Resume Game", L"Scores", L"Options", L"Exit to main menu"}},
        {"assessment after a pass", "assessment", nothing, {L"Continue game", L"Save game"}},
        {"assessment after a failure", "assessment", [](Menu& m) { m.missionPassed = false; },
         {L"Retry Mission", L"Quit Game"}},
        {"stats", "stats", nothing,
         {L"Unlocked Achievements", L"All Achievements", L"Survival Run History", L"Back"}},
        {"no unlocked achievements", "unlocked achievements", nothing, {L"Back"}},
        {"unlocked achievements", "unlocked achievements", [](Menu& m) { m.unlockedAchievementIds = {3}; },
         {L"Previous achievement", L"Next achievement", L"Back"}},
        {"achievements", "achievements", nothing, {L"Previous achievement", L"Next achievement", L"Back"}},
        {"survival-history", "survival-history", nothing, {L"Previous run", L"Next run", L"Back"}},
        {"no replays", "replays", nothing, {L"Back"}},
        {"replays", "replays", [](Menu& m) { m.replays = {"a.qxr"}; },
         {L"Watch Replay", L"Screenshots", L"Older Replay", L"Newer Replay", L"Back"}},
        {"survival has no Back row", "survival", [](Menu& m) { m.survivalArena = 2; },
         {L"Arena: Derelict Lair", L"Creature Skulls", L"Play Classic Survival", L"Play Dirov'i Ravoder!"}},
        {"survival-skulls", "survival-skulls", nothing, {L"Scoring Skulls", L"Fun Skulls", L"Back"}},
        {"survival results", "survival results", nothing, {L"Main menu"}},
        {"colony marrowfen without a continue", "colony marrowfen", nothing,
         {L"Play Extermination", L"Load Extermination", L"Back"}},
        {"colony marrowfen continuing level 2", "colony marrowfen", [](Menu& m) { m.exterminationContinueLevel = 2; },
         {L"Continue Extermination - Level 2", L"Play Extermination", L"Load Extermination", L"Back"}},
        {"level 4 is the Queen's Lair", "colony marrowfen", [](Menu& m) { m.exterminationContinueLevel = 4; },
         {L"Continue Extermination - Level 3: Queen's Lair", L"Play Extermination", L"Load Extermination", L"Back"}},
        {"coop with the defaults", "coop", nothing,
         {L"Host game", L"Host IP: 127.0.0.1", L"Paste invitation code", L"Join game", L"Difficulty: Raging Terror",
          L"TCP port: 27871", L"Mode: Campaign", L"Arena: Colony Hive", L"Back"}},
        {"coop with an invitation pasted", "coop",
         [](Menu& m) {
             // The code itself is not shown; the label only says that one has been pasted.
             m.pastedInvitation = L"secret";
             m.coopMode = 2;
             m.coopDifficulty = 0;
             m.survivalArena = 1;
             m.coopHostAddress = L"10.0.0.7";
             // An empty port stays empty on the row instead of turning into the default 27871, and
             // the label keeps the blank after its colon.
             m.coopPortText = L"";
         },
         {L"Host game", L"Host IP: 10.0.0.7", L"Invitation code: pasted", L"Join game", L"Difficulty: Acid Reign",
          L"TCP port: ", L"Mode: Dirov'i Ravoder!", L"Arena: Foundry Lair", L"Back"}},
        {"coop-lobby for the host", "coop-lobby", [](Menu& m) { m.coopHost = true; },
         {L"Start session", L"Copy invitation code", L"Leave lobby"}},
        {"coop-lobby for a guest", "coop-lobby", nothing, {L"Ready", L"Leave lobby"}},
        {"coop-lobby for a ready guest", "coop-lobby", [](Menu& m) { m.coopReady = true; },
         {L"Ready - waiting", L"Leave lobby"}},
        {"coop-scores", "coop-scores", nothing, {L"Back"}},
        {"coop-results", "coop-results", nothing, {L"Continue", L"Scores", L"Disconnect"}},
        {"coop-results after the campaign", "coop-results", [](Menu& m) { m.coopCampaignOver = true; },
         {L"Return to co-op lobby"}},
        {"credits", "credits", nothing, {L"Back"}},
        {"mission", "mission", nothing, {L"Back"}},
        {"map", "map", nothing, {L"Back"}},
        {"results", "results", nothing, {L"Back"}},
        {"a screen no one knows", "nowhere", nothing, {L"Back"}},
        {"a name that differs in case is no screen", "Main", nothing, {L"Back"}},
    };
    for (const auto& c : cases) EXPECT_EQ(entriesOf(c.screen, c.setup), c.expected) << c.name;
}

// A row on a Skull screen is a position in that screen's list, while the mask holds one bit for
// each Skull number. Anything that switches a Skull has to go through the list first: row 5 of the
// scoring screen is Skull 10, not Skull 5.
TEST(ScreenEntries, SkullScreensListTheirSkullsWithStateAndScore) {
    EXPECT_EQ(skullsForScreen("scoring-skulls"), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 10, 11, 12, 16}));
    // Together the two lists hold the numbers 0 to 16 once each, nine scoring and eight fun, so no
    // Skull is lost or offered twice.
    EXPECT_EQ(skullsForScreen("fun-skulls"), (std::vector<std::uint32_t>{5, 6, 7, 8, 9, 13, 14, 15}));
    // The function gives no sign that a screen has no Skulls, so a caller has to ask isSkullScreen
    // first.
    EXPECT_EQ(skullsForScreen("main"), skullsForScreen("scoring-skulls")) << "any other screen gets the scoring ones";
    EXPECT_TRUE(isSkullScreen("fun-skulls"));
    EXPECT_TRUE(isSkullScreen("scoring-skulls"));
    // This screen leads to the two lists and shows no Skulls itself, although its name ends like
    // theirs.
    EXPECT_FALSE(isSkullScreen("survival-skulls"));

    // Bit 0 belongs to Skull 0, the first scoring row.
    const Labels scoring = entriesOf("scoring-skulls", [](Menu& m) { m.skullMask = 1; });
    // Nine Skulls and Back. A wrong size has to stop the test here, because the index 8 below
    // would otherwise read past the end.
    ASSERT_EQ(scoring.size(), 10u);
    EXPECT_EQ(scoring.front(), L"Acid Skull  ON  5x");
    // Row 8 is Skull 16, whose bit is not in the mask, so it reads OFF.
    EXPECT_EQ(scoring[8], L"Game Over, Man! Skull  OFF  15x");
    EXPECT_EQ(scoring.back(), L"Back");

    // Bit 15 is the last fun Skull, at row 7. Had the row been used as the bit, row 7 would read
    // OFF.
    const Labels fun = entriesOf("fun-skulls", [](Menu& m) { m.skullMask = 1u << 15; });
    ASSERT_EQ(fun.size(), 9u);
    EXPECT_EQ(fun.front(), L"Trigger Finger Skull  OFF  No score");
    EXPECT_EQ(fun[7], L"Lucky Dip Skull  ON  No score");
    EXPECT_EQ(fun.back(), L"Back");
}

// An empty pattern matches any text, even an empty one. A pattern longer than the text has to give
// false without reading beyond the end, as with "monitor" against "monitorDevice".
TEST(TextTests, PrefixesAndSuffixesWithEmptyPatternsMatching) {
    EXPECT_TRUE(startsWith("monitorDevice x", "monitorDevice"));
    EXPECT_FALSE(startsWith("monitor", "monitorDevice"));
    EXPECT_TRUE(startsWith("", ""));
    EXPECT_TRUE(startsWithWide(L"Host IP: 1.2.3.4", L"Host IP: "));
    EXPECT_FALSE(startsWithWide(L"Host", L"Host IP: "));
    EXPECT_TRUE(startsWithWide(L"", L""));
    EXPECT_TRUE(endsWithWide(L"Arena: ", L": "));
    EXPECT_FALSE(endsWithWide(L"Arena", L": "));
    EXPECT_TRUE(endsWithWide(L"x", L""));
}

}  // namespace
}  // namespace morvath

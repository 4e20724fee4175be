/*
 * Pins down how menu screens are opened, stacked and closed. openMain, openPause and openResults
 * start over with an empty stack, while pushScreen stores the current screen and row and popScreen
 * brings them back. Popping an empty stack closes the menu only when a game is in progress. The
 * open operations also refresh the continue slot through the slot reader, and the results screen
 * takes its time from the clock service, so the tests replace both with doubles.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/menu_navigation.h"
#include "platform/system/clock.h"
#include "scene/menu.h"

namespace morvath {
namespace {

// A slot reader that records its calls and answers with fixed values.
class FixedSaveSlots final : public SaveSlotReader {
public:
    void rescanSaveSlots(Menu& menu) override {
        ++rescans;
        menu.continueSlot = 2;
        menu.continueLevel = "131";
    }
    // The text differs from the built-in "Slot N - Empty", so a test can tell which of the two
    // answered.
    std::wstring campaignSlotLabel(const Menu&, std::uint32_t slot) const override {
        return L"label " + std::to_wstring(slot);
    }
    int rescans = 0;
};

// The clock is shared with the menu's services, so moving it in a test changes the time the menu
// reads. It starts at 1000, not 0, so a recorded opening time differs from an unset one.
struct MenuWithClock {
    MenuWithClock() { menu.services.clock = clock; }
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>(1000);
    Menu menu;
};

TEST(MenuNavigation, AFreshMenuIsClosedOnMainWithNothingPending) {
    const Menu menu;
    EXPECT_EQ(menu.screen, "main");
    EXPECT_EQ(menu.selectedRow, 0u);
    EXPECT_TRUE(menu.screenStack.empty());
    EXPECT_FALSE(menu.menuOpen);
    EXPECT_FALSE(menu.gameInProgress);
    EXPECT_FALSE(menu.difficultyLocked);
    EXPECT_EQ(menu.menuSound, -1);
    // Minus one means that nothing is being rebound or edited. Zero cannot mean that, since it is
    // a usable index, as the edit field in a later test shows.
    EXPECT_EQ(menu.keyRebindAction, -1);
    EXPECT_EQ(menu.padRebindAction, -1);
    EXPECT_EQ(menu.coopEditField, -1);
    EXPECT_EQ(menu.coopHostAddress, L"127.0.0.1");
    EXPECT_EQ(menu.coopPortText, L"27871");
    EXPECT_EQ(menu.coopDifficulty, 1u);
    EXPECT_EQ(menu.achievementBrowseId, 1u);
    EXPECT_EQ(menu.controllerName, L"No controller connected");
    EXPECT_TRUE(menu.missionPassed);
    EXPECT_EQ(menu.continueSlot, -1);
    EXPECT_EQ(menu.msaaChoices, (std::vector<std::uint32_t>{0, 2, 4, 8}));
}

TEST(MenuNavigation, PopReturnsToTheScreenBelowWithItsRow) {
    Menu menu;
    openMain(menu, false);
    menu.selectedRow = 3;
    pushScreen(menu, "options");
    EXPECT_EQ(menu.screen, "options");
    EXPECT_EQ(menu.selectedRow, 0u);
    menu.selectedRow = 2;
    pushScreen(menu, "graphics");
    // The stack now holds main with row 3 and options with row 2. The row on graphics is stored
    // nowhere, so the pops give back 2 and then 3.
    menu.selectedRow = 5;

    popScreen(menu);
    EXPECT_EQ(menu.screen, "options");
    EXPECT_EQ(menu.selectedRow, 2u);
    popScreen(menu);
    EXPECT_EQ(menu.screen, "main");
    EXPECT_EQ(menu.selectedRow, 3u);
    EXPECT_TRUE(menu.screenStack.empty());
    EXPECT_TRUE(menu.menuOpen);
}

TEST(MenuNavigation, PopOnAnEmptyStackClosesTheMenuOnlyOverAGame) {
    struct Case {
        const char* name;
        bool gameInProgress;
        bool openAfter;
    } cases[] = {
        {"front end: nothing changes", false, true},
        {"paused: the game resumes", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu menu;
        openMain(menu, c.gameInProgress);
        menu.selectedRow = 4;
        menu.statusText = L"Saved.";
        menu.keyRebindAction = 3;
        // The stack is empty, so the screen and row have to stay as they are in both cases; only
        // the open flag depends on the game.
        popScreen(menu);
        EXPECT_EQ(menu.menuOpen, c.openAfter);
        EXPECT_EQ(menu.screen, "main");
        EXPECT_EQ(menu.selectedRow, 4u);
        EXPECT_EQ(menu.statusText, L"") << "every pop empties the status line";
        EXPECT_EQ(menu.keyRebindAction, -1) << "and ends a key rebinding";
    }
}

TEST(MenuNavigation, PushLeavesRebindingAndTypingAlone) {
    Menu menu;
    openMain(menu, false);
    menu.keyRebindAction = 4;
    menu.padRebindAction = 2;
    menu.coopEditField = 1;
    menu.statusText = L"Press a key";
    pushScreen(menu, "controls");
    EXPECT_EQ(menu.keyRebindAction, 4);
    EXPECT_EQ(menu.padRebindAction, 2);
    EXPECT_EQ(menu.coopEditField, 1);
    EXPECT_EQ(menu.statusText, L"");
    // The stack holds the screen that was left. The one being shown is in menu.screen alone.
    ASSERT_EQ(menu.screenStack.size(), 1u);
    EXPECT_EQ(menu.screenStack[0].screen, "main");
}

TEST(MenuNavigation, OpenMainStartsOverButKeepsWhatIsBeingTyped) {
    // Every field that openMain resets is first given another value, and so is the text it has to
    // keep; otherwise untouched defaults would pass as a reset.
    Menu menu;
    openMain(menu, false);
    pushScreen(menu, "options");
    pushScreen(menu, "controls");
    menu.selectedRow = 6;
    menu.keyRebindAction = 2;
    menu.padRebindAction = 5;
    menu.statusText = L"Press a key";
    menu.coopEditField = 0;
    menu.coopHostAddress = L"10.0.0.";
    menu.typedPassword = L"XJ3";
    menu.menuOpen = false;

    openMain(menu, true);
    EXPECT_TRUE(menu.menuOpen);
    EXPECT_TRUE(menu.gameInProgress);
    EXPECT_EQ(menu.screen, "main");
    EXPECT_EQ(menu.selectedRow, 0u);
    EXPECT_TRUE(menu.screenStack.empty());
    EXPECT_EQ(menu.keyRebindAction, -1);
    EXPECT_EQ(menu.padRebindAction, -1);
    EXPECT_EQ(menu.statusText, L"");
    EXPECT_EQ(menu.coopEditField, 0);
    EXPECT_EQ(menu.coopHostAddress, L"10.0.0.");
    EXPECT_EQ(menu.typedPassword, L"XJ3");

    openMain(menu, false);
    EXPECT_FALSE(menu.gameInProgress);
}

TEST(MenuNavigation, OpenPauseChoosesTheCoopPauseInASession) {
    struct Case {
        const char* name;
        bool coop;
        const char* screen;
    } cases[] = {{"solo", false, "pause"}, {"co-op", true, "coop-pause"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu menu;
        menu.coopActive = c.coop;
        openMain(menu, false);
        // The extra screen makes openPause prove that it empties the stack. If an entry were left,
        // the pop below would go back to main and leave the menu open.
        pushScreen(menu, "options");
        menu.menuOpen = false;
        openPause(menu);
        EXPECT_EQ(menu.screen, c.screen);
        EXPECT_TRUE(menu.screenStack.empty());
        EXPECT_TRUE(menu.menuOpen);
        EXPECT_TRUE(menu.gameInProgress);
        popScreen(menu);
        EXPECT_FALSE(menu.menuOpen) << "Esc on the pause screen resumes";
    }
}

TEST(MenuNavigation, ResultsKeepTheirPercentagesToAHundredAndRevealAfterTheDelay) {
    MenuWithClock m;
    Menu& menu = m.menu;
    // Set beforehand so that opening the results has to clear it.
    menu.resultsRevealed = true;
    MissionStats stats;
    stats.killPercent = 150;
    stats.secretPercent = 100;
    stats.objectivePercent = 7;
    stats.kills = 99;  // only the three percentages are taken
    openResults(menu, stats, false, 26);

    EXPECT_EQ(menu.screen, "results");
    EXPECT_TRUE(menu.menuOpen);
    EXPECT_TRUE(menu.gameInProgress);
    // The order is kills, secrets, objectives, and 150 is cut to 100.
    EXPECT_EQ(menu.results, (std::array<std::uint32_t, 3>{100, 100, 7}));
    EXPECT_FALSE(menu.missionPassed);
    EXPECT_EQ(menu.passThreshold, 26u);
    EXPECT_EQ(menu.resultsOpenedAt, 1000u);
    EXPECT_FALSE(menu.resultsRevealed);

    // The delay is 4500 ms from the opening: opened at 1000, the results are ready at 5500 exactly
    // and not at 5499.
    struct Step {
        std::uint64_t at;
        bool ready;
    } steps[] = {{1000, false}, {5499, false}, {5500, true}, {9000, true}};
    for (const Step& s : steps) {
        m.clock->set(s.at);
        EXPECT_EQ(resultsReady(menu), s.ready) << "at " << s.at;
    }

    // Opening again restarts the delay, so at 2000 the results are hidden once more. Setting the
    // flag then reveals them with the clock standing still.
    m.clock->set(2000);
    openResults(menu, stats, true, 16);
    EXPECT_TRUE(menu.missionPassed);
    EXPECT_FALSE(resultsReady(menu));
    menu.resultsRevealed = true;  // a key on "results"
    EXPECT_TRUE(resultsReady(menu));
}

TEST(MenuNavigation, TheOpenOperationsAskTheSlotReader) {
    FixedSaveSlots slots;
    Menu menu;
    // Slots count from 0 but labels from 1, so slot 1 reads "Slot 2".
    EXPECT_EQ(campaignSlotLabel(menu, 1), L"Slot 2 - Empty") << "without a reader every slot is empty";
    // These stand for leftovers of an earlier scan. With no reader to ask, openMain must clear
    // them, or the menu would offer a save that nothing confirms.
    menu.continueSlot = 1;
    menu.continueLevel = "121";
    openMain(menu, false);
    EXPECT_EQ(menu.continueSlot, -1);
    EXPECT_EQ(menu.continueLevel, "");

    menu.services.saveSlots = &slots;
    openMain(menu, false);
    openPause(menu);
    openResults(menu, MissionStats{}, true, 16);
    // One rescan for each of the three open operations.
    EXPECT_EQ(slots.rescans, 3);
    EXPECT_EQ(menu.continueSlot, 2);
    EXPECT_EQ(menu.continueLevel, "131");
    EXPECT_EQ(campaignSlotLabel(menu, 1), L"label 1");
}

}  // namespace
}  // namespace morvath

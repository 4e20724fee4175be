/*
 * Pins the rules that turn a pointer position into a menu action: first the row layout for a
 * window height, then which row a point hits, then what hovering, clicking and dragging do with
 * that row. Coordinates are worked out by hand from the same geometry, so a change to the layout
 * rules moves the points used by the later tests too. Table cases build a fresh MenuUnderTest
 * where they need a menu, so selection, sound and save counts don't leak between them. Within one
 * test the calls are ordered, because later checks start from the state left by earlier ones.
 */
#include "frontend/input/menu_pointer.h"

#include <gtest/gtest.h>

#include <functional>

#include "frontend/input/menu_keys.h"
#include "frontend/menu_under_test.h"

namespace morvath {
namespace {

using testing::MenuUnderTest;
using Prepare = std::function<void(Menu&)>;

// Stands in for the setup of table cases that need no flags, so the loops can call setup
// unconditionally instead of testing for an empty std::function.
void nothing(Menu&) {}

// Divisions truncate: main at 480 lines starts at 71% = 340.8, so 340, and options at 539 lines
// starts at a fifth = 107.8, so 107. The limits are tested from both sides: 810 / 27 = 30 is kept,
// while 2160 / 27 = 80 is cut to 34. The count of 0 guards the case where sharing the space among
// the rows would divide by zero.
TEST(MenuPointer, LayoutFollowsTheWindowHeight) {
    struct Case {
        const char* name;
        ScreenId screen;
        std::int32_t height;
        std::uint32_t count;
        MenuRows expected;
    } cases[] = {
        {"main packs its rows below 71%", "main", 600, 10, {426, 12}},
        {"main at 480 lines", "main", 480, 8, {340, 11}},
        {"main rows are at most the default height", "main", 2000, 2, {1420, 34}},
        {"main rows are at least 1 pixel", "main", 10, 10, {7, 1}},
        {"survival rows", "survival", 1080, 4, {216, 34}},
        {"survival on a small window", "survival", 300, 4, {60, 13}},
        {"skull rows share the lower four fifths", "fun-skulls", 720, 9, {144, 26}},
        {"skull rows shrink on a low window", "scoring-skulls", 540, 10, {108, 20}},
        {"other screens: 20 below 540 lines", "options", 539, 7, {107, 20}},
        {"other screens: a 27th of the height", "options", 810, 7, {162, 30}},
        {"other screens: at most 34", "graphics", 2160, 13, {432, 34}},
        {"an empty list counts as one row", "main", 600, 0, {426, 22}},
    };
    for (const auto& c : cases) EXPECT_EQ(menuLayout(c.screen, c.height, c.count), c.expected) << c.name;
}

// The points come in pairs on either side of a border. A row owns its top line but not the line
// after its last: seven options rows of 22 from 120 cover 120 to 273, so 274 misses. Side borders
// differ by screen: options excludes both edges, the centred 4:3 pages include the left one only,
// and pause includes x 348. In survival the second row starts at 120 + 22 + 216 = 358.
TEST(MenuPointer, RowUnderThePointerUsesEachScreensGeometry) {
    struct Case {
        const char* name;
        ScreenId screen;
        Prepare setup;
        std::int32_t x, y, w, h;
        // Zero-based row index, or -1 when the point hits no row.
        std::int32_t expected;
    } cases[] = {
        // options at 800 x 600: top 120, rows 22 high, x strictly between 100 and 700.
        {"first row", "options", nothing, 400, 120, 800, 600, 0},
        {"above the list", "options", nothing, 400, 119, 800, 600, -1},
        {"fourth row", "options", nothing, 400, 120 + 22 * 3, 800, 600, 3},
        {"last row", "options", nothing, 400, 120 + 22 * 7 - 1, 800, 600, 6},
        {"below the last row", "options", nothing, 400, 120 + 22 * 7, 800, 600, -1},
        {"on the left edge", "options", nothing, 100, 130, 800, 600, -1},
        {"just inside the left edge", "options", nothing, 101, 130, 800, 600, 0},
        {"on the right edge", "options", nothing, 700, 130, 800, 600, -1},
        // password at 800 x 600: a 800 x 600 page, rows 50 high from 387.
        {"password Enter", "password", nothing, 400, 387, 800, 600, 0},
        {"password above", "password", nothing, 400, 386, 800, 600, -1},
        {"password Back", "password", nothing, 0, 437, 800, 600, 1},
        {"password below", "password", nothing, 799, 487, 800, 600, -1},
        // assessment at 1600 x 900: a 1200 x 900 page from x 200, rows 75 high from 543.
        {"assessment left of the page", "assessment", nothing, 199, 550, 1600, 900, -1},
        {"assessment first row", "assessment", nothing, 200, 543, 1600, 900, 0},
        {"assessment second row", "assessment", nothing, 1399, 618, 1600, 900, 1},
        {"assessment right of the page", "assessment", nothing, 1400, 618, 1600, 900, -1},
        // A tall window: the 600 x 450 page starts 275 lines down; rows 37 high from 546.
        {"assessment on a tall window", "assessment", nothing, 300, 546, 600, 1000, 0},
        {"above it", "assessment", nothing, 300, 545, 600, 1000, -1},
        // pause at 1280 x 960: a column from 20, rows 46 high, x up to 348.
        {"pause first row", "pause", nothing, 20, 20, 1280, 960, 0},
        {"pause left of the column", "pause", nothing, 19, 20, 1280, 960, -1},
        {"pause above the column", "pause", nothing, 100, 19, 1280, 960, -1},
        {"pause right edge", "pause", nothing, 348, 66, 1280, 960, 1},
        {"pause past the column", "pause", nothing, 349, 66, 1280, 960, -1},
        {"pause has 11 rows", "pause", nothing, 100, 20 + 46 * 11, 1280, 960, -1},
        {"pause in Extermination has 12", "pause", [](Menu& m) { m.exterminationActive = true; }, 100, 20 + 46 * 11,
         1280, 960, 11},
        // survival at 800 x 600: top 120, rows 22, the preview's band of 216 below the first row.
        {"survival arena row", "survival", nothing, 400, 141, 800, 600, 0},
        {"survival preview band", "survival", nothing, 400, 142, 800, 600, -1},
        {"survival band's last line", "survival", nothing, 400, 357, 800, 600, -1},
        {"survival second row below the band", "survival", nothing, 400, 358, 800, 600, 1},
        {"survival last row", "survival", nothing, 400, 402, 800, 600, 3},
        {"survival below the list", "survival", nothing, 400, 424, 800, 600, -1},
        {"main's 8 rows at 600: top 426, rows 15", "main", nothing, 400, 426 + 15 * 7, 800, 600, 7},
        {"an empty window has no rows", "options", nothing, 0, 0, 0, 0, -1},
        {"far outside", "options", nothing, 2147483647, 2147483647, 2147483647, 2147483647, -1},
    };
    for (const auto& c : cases) {
        MenuUnderTest t;
        // Runs before show, so the screen is entered with flags such as exterminationActive
        // already set.
        c.setup(t.menu);
        t.show(c.screen);
        EXPECT_EQ(rowAt(t.menu, c.x, c.y, c.w, c.h), c.expected) << c.name;
    }
}

TEST(MenuPointer, HoverSelectsTheRowUnderThePointerWithTheMoveSound) {
    MenuUnderTest t;
    t.show("options");
    t.menu.statusText = L"old";
    EXPECT_TRUE(hover(t.menu, 400, 120 + 22 * 2, 800, 600));
    EXPECT_EQ(t.menu.selectedRow, 2u);
    EXPECT_EQ(t.menu.menuSound, MenuSound::Move);
    EXPECT_TRUE(t.menu.statusText.empty());
    // Five pixels lower is still inside the 22-high row 2, so nothing changes and hover returns
    // false.
    EXPECT_FALSE(hover(t.menu, 400, 120 + 22 * 2 + 5, 800, 600)) << "the same row";
    // The Move sound from the first hover must be gone, or it would be heard again while the
    // pointer rests on the row.
    EXPECT_EQ(t.menu.menuSound, MenuSound::None);
    EXPECT_FALSE(hover(t.menu, 10, 10, 800, 600)) << "no row";
    // Leaving the list keeps the last selection, so keyboard input can carry on from it.
    EXPECT_EQ(t.menu.selectedRow, 2u);
}

// In these states the selection must stay at row 0 although the pointer is moved to y 164, which
// is row 2 in the common layout.
TEST(MenuPointer, HoverIsBlockedWhileTypingRebindingAndOnPagesThatDoNotSelect) {
    struct Case {
        const char* name;
        ScreenId screen;
        Prepare setup;
    } cases[] = {
        {"a key binding waits", "controls", [](Menu& m) { m.keyRebindAction = 2; }},
        {"a pad binding waits", "controller-bindings", [](Menu& m) { m.padRebindAction = 2; }},
        {"a co-op field is typed", "coop", [](Menu& m) { m.coopEditField = 1; }},
        {"results", "results", nothing},
        {"credits", "credits", nothing},
        {"a guest on coop-scores", "coop-scores", [](Menu& m) { m.coopActive = true; }},
        {"a guest on coop-results", "coop-results", [](Menu& m) { m.coopActive = true; }},
    };
    for (const auto& c : cases) {
        MenuUnderTest t;
        c.setup(t.menu);
        t.show(c.screen);
        // Preloaded with a different sound so that the None check below proves a blocked hover
        // still clears it.
        t.menu.menuSound = MenuSound::Select;
        EXPECT_FALSE(hover(t.menu, 400, 120 + 22 * 2, 800, 600)) << c.name;
        EXPECT_EQ(t.menu.selectedRow, 0u) << c.name;
        EXPECT_EQ(t.menu.menuSound, MenuSound::None) << c.name;
    }
    // With coopActive alone the menu belongs to a guest; coopHost makes it the host. The same
    // point on the same screen now selects, so the guest case above fails on the role and not on
    // the position.
    MenuUnderTest host;
    host.menu.coopActive = host.menu.coopHost = true;
    host.show("coop-results");
    EXPECT_TRUE(hover(host.menu, 400, 120 + 22 * 2, 800, 600)) << "the host moves on coop-results";
}

// The range 50 to 110 is spread over 400 pixels, 0.15 per pixel, and rounded to the nearest 5. At
// x 416 the raw value is 52.4, giving 50; at 417 it is 52.55, giving 55. Points on the row but
// beyond either end of the slider are clamped.
TEST(MenuPointer, ClickingTheFieldOfViewRowSetsItFromTheSlider) {
    // 1200 x 800: rows 29 high from 160, the field of view row from 276; the slider spans x 400..800.
    struct Case {
        std::int32_t x;
        std::uint32_t expected;
    } cases[] = {
        {600, 80}, {300, 50}, {399, 50}, {400, 50}, {416, 50}, {417, 55}, {430, 55},
        {783, 105}, {784, 110}, {800, 110}, {1049, 110},
    };
    for (const auto& c : cases) {
        MenuUnderTest t;
        t.show("graphics");
        // No case expects 70, so each click is a real change and must report SettingsChanged and
        // save once.
        t.menu.fov = 70;
        // The y of 280 lies in row 4, which starts at 160 + 29 * 4 = 276.
        const MenuCommand command = click(t.menu, c.x, 280, 1200, 800);
        EXPECT_EQ(t.menu.selectedRow, 4u) << c.x;
        EXPECT_EQ(t.menu.fov, c.expected) << c.x;
        EXPECT_EQ(command, MenuCommandCode::SettingsChanged) << c.x;
        EXPECT_EQ(t.menu.menuSound, MenuSound::Move) << c.x;
        EXPECT_EQ(t.saves, 1) << c.x;
    }
    // The middle of the slider already means 80, so the click must not save, play a sound or
    // report a change.
    MenuUnderTest t;
    t.show("graphics");
    t.menu.fov = 80;
    EXPECT_EQ(click(t.menu, 600, 280, 1200, 800), MenuCommandCode::None) << "the same value";
    EXPECT_EQ(t.menu.menuSound, MenuSound::None);
    EXPECT_EQ(t.saves, 0);
}

// The check takes only y and the window height, so x plays no part in whether the pointer is on
// the row. Both end lines, 276 and 304, count as inside.
TEST(MenuPointer, DragsFollowTheFieldOfViewOnlyOnItsRow) {
    MenuUnderTest t;
    t.show("graphics");
    // 1200 x 800: the field of view row spans y 276..304.
    EXPECT_FALSE(onFieldOfViewSlider(t.menu, 275, 800));
    EXPECT_TRUE(onFieldOfViewSlider(t.menu, 276, 800));
    EXPECT_TRUE(onFieldOfViewSlider(t.menu, 304, 800));
    EXPECT_FALSE(onFieldOfViewSlider(t.menu, 305, 800));
    t.show("options");
    // The height 280 falls on row 4 of options as well, so the refusal comes from the screen and
    // not from the position.
    EXPECT_FALSE(onFieldOfViewSlider(t.menu, 280, 800));
}

// A click selects the row and then acts as Enter on it, so the resulting sound is Select. The
// first two clicks form a chain: the second lands on row 1 of the confirm screen that the first
// one opened.
TEST(MenuPointer, ClicksPressEnterOnTheRowUnderThePointer) {
    MenuUnderTest t;
    // main at 800 x 600 without saves: 8 rows of 15 from 426.
    EXPECT_EQ(click(t.menu, 400, 426 + 15 * 7 + 3, 800, 600), MenuCommandCode::None);
    EXPECT_EQ(t.menu.screen, "confirm") << "Exit";
    EXPECT_EQ(t.menu.menuSound, MenuSound::Select);
    EXPECT_EQ(click(t.menu, 400, 120 + 22 + 1, 800, 600), MenuCommandCode::CloseWindow) << "Yes";

    MenuUnderTest u;
    u.show("volume", 2);
    EXPECT_EQ(click(u.menu, 5, 5, 800, 600), MenuCommandCode::None) << "a click on no row does nothing";
    EXPECT_EQ(u.menu.selectedRow, 2u);
    EXPECT_EQ(u.menu.screen, "volume");
    EXPECT_EQ(u.menu.menuSound, MenuSound::None);

    // Enter puts the selected action into the waiting state, and the next click is then taken as
    // the new binding. The point 5, 5 is on no row, which shows that the row lookup is skipped
    // while a binding waits.
    MenuUnderTest rebinding;
    rebinding.show("controls", KeyAction::Use);
    handleKey(rebinding.menu, MenuKey::Enter);
    EXPECT_EQ(click(rebinding.menu, 5, 5, 800, 600), MenuCommandCode::SettingsChanged);
    EXPECT_EQ(rebinding.menu.keyBindings[KeyAction::Use], 1u) << "the left mouse button is bound";
    EXPECT_EQ(rebinding.menu.selectedRow, KeyAction::Use);

    // The first click only reveals the results; a second is needed to move on to the assessment.
    // Neither needs a row under the pointer.
    MenuUnderTest results;
    openResults(results.menu, MissionStats{}, true, 16);
    click(results.menu, 5, 5, 800, 600);
    EXPECT_TRUE(results.menu.resultsRevealed) << "a click anywhere on results is Enter";
    click(results.menu, 5, 5, 800, 600);
    EXPECT_EQ(results.menu.screen, "assessment");
}

}  // namespace
}  // namespace morvath

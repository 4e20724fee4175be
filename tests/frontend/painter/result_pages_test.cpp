// The pause screen and the mission-result pages: the reveal of "results", the lines of the other
// pages as tables, and the pages' geometry in pixels.
#include "frontend/painter/result_pages.h"

#include <gtest/gtest.h>

#include "frontend/painter/menu_painter.h"
#include "frontend/screens/screen_entries.h"
#include "painter_rig.h"
#include "render/controller_hints.h"

namespace morvath {
namespace {

using testing::PainterRig;

constexpr Rgb kGreen{51, 255, 51};
constexpr Rgb kRed{255, 32, 32};
constexpr Rgb kWhite{255, 255, 255};

// Paints `menu` onto a fresh canvas and hands it back by value, so a test can keep one picture,
// change the menu and paint another to compare with it.
Canvas painted(const Menu& menu, int w, int h) {
    Canvas canvas(w, h);
    drawMenu(menu, canvas);
    return canvas;
}

// Searches `area` with its right and bottom edges left out, and stops at the first match; an empty
// area gives false. It serves text, where the tests know the region and colour but not which
// pixels a glyph covers. Only the low 24 bits are compared.
bool hasColour(const Canvas& canvas, const Rect& area, Rgb colour) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if ((canvas.pixel(x, y) & 0xFFFFFF) == pixelOf(colour)) return true;  // text carries an alpha byte
        }
    }
    return false;
}

// The expected numbers fit rows that take 1500 ms each, one after another: row r starts at 1500 *
// r. At 2250 ms row 1 is 750 ms in, so 80 shows 40 and 99 shows 49 (49.5 truncated). At 4499 ms
// row 2 is 1499 ms in, so 100 shows 99.
TEST(ResultsReveal, RowsCountUpOneAfterAnother) {
    struct Case {
        const char* name;
        std::uint32_t value, row;
        std::uint64_t elapsed;
        bool revealed;
        std::uint32_t shown;
    } cases[] = {
        {"row 0 done at 2250 ms", 80, 0, 2250, false, 80},
        {"row 1 half way at 2250 ms", 80, 1, 2250, false, 40},
        {"row 1 half of an odd value, truncated", 99, 1, 2250, false, 49},
        {"row 2 not begun at 2250 ms", 80, 2, 2250, false, 0},
        {"row 0 at the start", 80, 0, 0, false, 0},
        {"row 2 just before the end", 100, 2, 4499, false, 99},
        {"whole from 4500 ms", 77, 2, 4500, false, 77},
        {"whole once revealed", 77, 2, 0, true, 77},
    };
    // The last case passes an elapsed time of 0 with `revealed` set and still expects 77: the flag
    // overrides the time.
    for (const Case& c : cases) EXPECT_EQ(shownResult(c.value, c.row, c.elapsed, c.revealed), c.shown) << c.name;
}

TEST(ResultsReveal, BarsLightInTenthsOfFortyRedToGreen) {
    struct Case {
        std::uint32_t shown, lit;
    } cases[] = {{100, 40}, {99, 39}, {2, 0}, {3, 1}, {50, 20}, {0, 0}, {250, 40}};
    for (const Case& c : cases) EXPECT_EQ(litResultBars(c.shown), c.lit) << c.shown;
    struct Colour {
        std::uint32_t bar;
        Rgb colour;
    } colours[] = {{0, {255, 0, 0}}, {10, {255, 134, 0}}, {19, {255, 255, 0}}, {20, {255, 255, 0}},
                   {30, {120, 255, 0}}, {39, {0, 255, 0}}};
    for (const Colour& c : colours) EXPECT_EQ(resultBarColour(c.bar), c.colour) << c.bar;
}

// 640 x 480 is 4:3 already: design unit 2 across and down, text scale 1.5.
TEST(ResultsPage, AtTwoAndAQuarterSecondsTheFirstRowIsFullTheSecondHalfTheThirdEmpty) {
    PainterRig rig;
    Menu& menu = rig.menu;
    rig.show("results");
    // The 60 is halved to 30 at the chosen moment, while 99 tells a nearly full row from a full
    // one once everything is revealed.
    menu.results = {100, 60, 99};
    menu.passThreshold = 0;  // coloured against 50
    // Moving the opening time back, rather than the clock forward, makes 2250 ms have passed: row
    // 0 is finished, row 1 is half way and row 2 starts only at 3000 ms.
    menu.resultsOpenedAt = rig.clock->tickMs() - 2250;
    const Canvas page = painted(menu, 640, 480);
    // Bar i of row k: x from 2 * (110 + 4 i), bottom at 2 * (48 k + 85); sample its bottom line.
    const auto bar = [&](std::uint32_t k, std::uint32_t i) { return page.pixel(2 * (110 + 4 * static_cast<int>(i)), 2 * (48 * static_cast<int>(k) + 85) - 1); };
    const std::uint32_t unlit = pixelOf({0, 8, 0});
    for (std::uint32_t i = 0; i < 40; ++i) EXPECT_EQ(bar(0, i), pixelOf(resultBarColour(i))) << "row 0 full: bar " << i;
    // Row 1 shows 30, and 30 * 40 / 100 = 12, so bars 0 to 11 are lit and the rest keep the dark
    // colour.
    for (std::uint32_t i = 0; i < 40; ++i) EXPECT_EQ(bar(1, i), i < 12 ? pixelOf(resultBarColour(i)) : unlit) << "30% of row 1";
    for (std::uint32_t i = 0; i < 40; ++i) EXPECT_EQ(bar(2, i), unlit) << "row 2 not yet";
    EXPECT_EQ(page.pixel(2 * 108, 2 * 88), pixelOf({175, 190, 55})) << "the tick under bar 0";
    // These two checks pin the top edge of bar 0: y 162 is its first line and y 161 is already
    // outside it.
    EXPECT_EQ(page.pixel(2 * 110, 2 * (85 - 4)), pixelOf(resultBarColour(0))) << "bar 0 is 4 units tall";
    EXPECT_NE(page.pixel(2 * 110, 2 * (85 - 4) - 1), pixelOf(resultBarColour(0)));
    // Heights grow to the right, so the last bar is checked as well: its top is at 2 * (85 - 26) =
    // 118.
    EXPECT_EQ(page.pixel(2 * (110 + 4 * 39), 2 * (85 - 26)), pixelOf(resultBarColour(39))) << "bar 39 is 26 units tall";

    // Row 1 shows 30 (below 50): red; row 0's 100: green; row 2's 0: red.
    EXPECT_TRUE(hasColour(page, {2 * 110, 2 * 60, 2 * 160, 2 * 70}, kGreen));
    // Row 1's figures lie 48 units below row 0's, so the same rectangle moves from 60 to 108. It
    // ends at unit 118, above the top of that row's first bar at 129, which keeps the search on
    // the text.
    EXPECT_TRUE(hasColour(page, {2 * 110, 2 * 108, 2 * 160, 2 * 118}, kRed));
    EXPECT_FALSE(hasColour(page, {2 * 110, 2 * 108, 2 * 160, 2 * 118}, kGreen));

    // The clock has not moved, so the change in row 2 comes from the flag alone. Its 99 lights 99
    // * 40 / 100 = 39 bars, numbered 0 to 38, and bar 39 stays dark. Row 2 is 2 * 48 = 96 units
    // below row 0.
    menu.resultsRevealed = true;
    const Canvas revealed = painted(menu, 640, 480);
    EXPECT_EQ(revealed.pixel(2 * (110 + 4 * 38), 2 * (96 + 85) - 1), pixelOf(resultBarColour(38))) << "99 lights 39 bars";
    EXPECT_EQ(revealed.pixel(2 * (110 + 4 * 39), 2 * (96 + 85) - 1), unlit);
}

TEST(ResultsPage, AWideWindowCentresThePageBetweenBlackBars) {
    PainterRig rig;
    Menu& menu = rig.menu;
    rig.show("results");
    // A height of 480 allows a 4:3 page 640 wide, and the spare 160 pixels are split into 80 on
    // each side. Columns 79 and 720 are therefore the first ones outside the page.
    const Canvas wide = painted(menu, 800, 480);  // the page is 640 wide from 80
    EXPECT_EQ(wide.pixel(79, 200), pixelOf({0, 0, 0}));
    EXPECT_EQ(wide.pixel(80, 0), menu.menuBackdrop.pixels[0]) << "the backdrop stretched over the page";
    // The backdrop is 4 pixels wide, so index 3 is the right end of its top row; stretched, it
    // reaches the page's last column, 719.
    EXPECT_EQ(wide.pixel(719, 0), menu.menuBackdrop.pixels[3]);
    EXPECT_EQ(wide.pixel(720, 200), pixelOf({0, 0, 0}));
    // A width of 640 allows a page 480 high, leaving 60 lines above and below; 540 = 60 + 480 is
    // the first line under it.
    const Canvas tall = painted(menu, 640, 600);  // 480 high from 60
    EXPECT_EQ(tall.pixel(320, 59), pixelOf({0, 0, 0}));
    EXPECT_EQ(tall.pixel(0, 60), menu.menuBackdrop.pixels[0]);
    EXPECT_EQ(tall.pixel(320, 540), pixelOf({0, 0, 0}));
}

TEST(ResultPageLines, PasswordEntryPage) {
    Menu menu;
    menu.screen = "password";
    // With `selectedRow` at 1 the first entry of `rows`, "Enter", is expected in green and "Back"
    // in white.
    menu.selectedRow = 1;
    const std::vector<std::wstring> rows = {L"Enter", L"Back"};
    menu.typedPassword = L"ABCDEFGHIJKLMNOP";
    EXPECT_EQ(passwordPageLines(menu, rows),
              (std::vector<PageLine>{{L"ENTER PASSWORD", 35, kGreen}, {L"ABCDEFGHIJKLMNOP", 75, kGreen},
                                     {L"Enter", 155, kGreen}, {L"Back", 175, kWhite}}))
        << "16 symbols make one line";
    // 19 symbols break after the 16th, and the remaining 3 go 20 units lower. The status gets its
    // own line at 120, which an empty status leaves out, and the rows stay at 155 and 175 either
    // way.
    menu.typedPassword = L"ABCDEFGHIJKLMNOPQRS";
    menu.statusText = L"Invalid password";
    EXPECT_EQ(passwordPageLines(menu, rows),
              (std::vector<PageLine>{{L"ENTER PASSWORD", 35, kGreen}, {L"ABCDEFGHIJKLMNOP", 75, kGreen},
                                     {L"QRS", 95, kGreen}, {L"Invalid password", 120, {255, 48, 48}},
                                     {L"Enter", 155, kGreen}, {L"Back", 175, kWhite}}));
}

// The headline depends on `missionPassed` and on whether there is a password. A password replaces
// the percentage line, and a failed mission ignores it. At exactly 16 symbols this page expects an
// empty second line, where the password entry page expects none.
TEST(ResultPageLines, AssessmentPage) {
    Menu menu;
    menu.screen = "assessment";
    // Three different values show which one is printed as the mission's percentage: the third, 30,
    // and not the average, 20.
    menu.results = {10, 20, 30};
    const std::vector<std::wstring> rows = {L"A", L"B"};
    struct Case {
        const char* name;
        bool passed;
        std::wstring password;
        std::uint32_t threshold;
        std::vector<PageLine> lines;
    } cases[] = {
        {"failed, with the threshold as it is stored", false, L"", 0,
         {{L"MISSION FAILED", 49, kGreen}, {L"Mission: 30%", 80, kRed}, {L"Required: 0%", 99, kRed}}},
        {"failed shows no password", false, L"XYZ", 40,
         {{L"MISSION FAILED", 49, kGreen}, {L"Mission: 30%", 80, kRed}, {L"Required: 40%", 99, kRed}}},
        {"passed without a password", true, L"", 25, {{L"MISSION COMPLETE", 49, kGreen}, {L"Mission: 30%", 80, kGreen}}},
        {"a 20-symbol password: 16 and 4", true, L"ABCDEFGHIJKLMNOPQRST", 0,
         {{L"LEVEL PASSWORD", 49, kGreen}, {L"ABCDEFGHIJKLMNOP", 79, kGreen}, {L"QRST", 99, kGreen}}},
        {"exactly 16: an empty second line", true, L"ABCDEFGHIJKLMNOP", 0,
         {{L"LEVEL PASSWORD", 49, kGreen}, {L"ABCDEFGHIJKLMNOP", 79, kGreen}, {L"", 99, kGreen}}},
        {"one line", true, L"ABC", 0, {{L"LEVEL PASSWORD", 49, kGreen}, {L"ABC", 79, kGreen}}},
    };
    for (const Case& c : cases) {
        menu.missionPassed = c.passed;
        menu.levelPassword = c.password;
        menu.passThreshold = c.threshold;
        // The two menu rows are the same in every case, so they are added to a copy of the
        // expected lines. They sit at 145 and 165, with the second in green.
        std::vector<PageLine> lines = c.lines;
        lines.push_back({L"A", 145, kWhite});
        lines.push_back({L"B", 165, kGreen});
        EXPECT_EQ(assessmentPageLines(menu, rows), lines) << c.name;
    }
}

TEST(ResultsPage, ThePasswordPageShowsItsStatusInThePageNotTheFooter) {
    PainterRig rig;
    Menu& menu = rig.menu;
    rig.show("password", 0);
    menu.padInputActive = true;
    menu.statusText = L"Invalid password";
    const Canvas withStatus = painted(menu, 640, 480);
    Canvas expected(640, 480);
    // At 640 x 480 the page fills the canvas, so the 4 x 3 backdrop covers all of it with no black
    // bars.
    expected.stretchNearest(ImageView::of(menu.menuBackdrop.pixels, 4, 3), expected.bounds());
    const BitmapFont& font = menu.menuFont;
    // The expected page is built by hand from the same lines: each is centred by its width at
    // scale 1.5 and placed at twice its design height. The status is among these lines, so it is
    // drawn once, in the page.
    for (const PageLine& line : passwordPageLines(menu, entries(menu)))
        font.drawLine(expected, line.text, (640 - font.textWidth(line.text, 1.5)) / 2, 2 * line.designY, 1.5, line.colour);
    // The footer holds the two hints and nothing else. If the painter also wrote the status there,
    // the pictures would differ.
    drawControllerHints(expected, font, {{0, L"Enter"}, {1, L"Back"}}, menu.padFamily, 640, 480 - 46, 2 * 0.65);
    testing::expectSamePicture(withStatus, expected, "password-status");
}

// The first five rows are weapons, but row order is not weapon order: rows 2, 3 and 4 stand for
// weapons 4, 2 and 3. Model numbers follow neither one exactly: weapon 3 has big model 4 and small
// model 14, while weapon 4 has 3 and 13. Row 8 lies past the panels and gives None.
TEST(PausePage, RowsPanelsAndText) {
    struct Case {
        std::uint32_t row;
        PauseRowPanel panel;
    } cases[] = {
        {0, {PauseRowPanel::Weapon, 0, 0, 9}},  {1, {PauseRowPanel::Weapon, 1, 1, 10}},
        {2, {PauseRowPanel::Weapon, 4, 3, 13}}, {3, {PauseRowPanel::Weapon, 2, 2, 11}},
        {4, {PauseRowPanel::Weapon, 3, 4, 14}}, {5, {PauseRowPanel::Batteries, 0, 7, 0}},
        {6, {PauseRowPanel::Mission, 0, 0, 0}}, {7, {PauseRowPanel::SaveOrLoad, 0, 5, 0}},
        {8, {PauseRowPanel::None, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PauseRowPanel p = pauseRowPanel(c.row);
        EXPECT_EQ(p.kind, c.panel.kind) << c.row;
        EXPECT_EQ(p.weapon, c.panel.weapon) << c.row;
        EXPECT_EQ(p.bigModel, c.panel.bigModel) << c.row;
        EXPECT_EQ(p.smallModel, c.panel.smallModel) << c.row;
    }

    Menu menu;
    // Weapon 1 is both owned and selected, and "Selected" wins over "Available". Clips are left
    // out when there are none, while ammunition is listed even at 0 and for a weapon that is not
    // owned.
    menu.selectedWeapon = 1;
    menu.weaponOwned = {true, true, true, false, false};
    menu.weaponAmmo = {30, 8, 0, 0, 0};
    menu.weaponClips = {2, 0, 0, 0, 0};
    EXPECT_EQ(pauseWeaponText(menu, 0), (PauseWeaponText{L"Available", L"Ammunition 30   Clips 2"}));
    EXPECT_EQ(pauseWeaponText(menu, 1), (PauseWeaponText{L"Selected", L"Ammunition 8"}));
    EXPECT_EQ(pauseWeaponText(menu, 3), (PauseWeaponText{L"Not available", L"Ammunition 0"}));
}

// 480 high: scale 1, margin 10, rows 23 apart and 164 wide.
TEST(PausePage, TheListAndTheMissionRowsAutomap) {
    PainterRig rig;
    Menu& menu = rig.menu;
    openPause(menu);
    menu.selectedRow = 6;
    menu.automapValid = true;
    menu.automapWidth = 2;
    menu.automapHeight = 2;
    menu.automapCells = {0x11, 0x11, 0x11, 0x11};
    const Canvas page = painted(menu, 640, 480);
    // With a pitch of 23 and a gap of 2, a row is 21 pixels high: row 0 covers y 10 to 30 and,
    // being 164 wide, x 10 to 173. The checks take its corners and the pixels just outside.
    EXPECT_EQ(page.pixel(10, 10), pixelOf({0, 32, 12})) << "row 0";
    EXPECT_EQ(page.pixel(173, 30), pixelOf({0, 32, 12}));
    EXPECT_EQ(page.pixel(10, 31), pixelOf({0, 0, 0})) << "two pixels between rows";
    EXPECT_EQ(page.pixel(10, 10 + 6 * 23), pixelOf({16, 94, 40})) << "the selected Mission row";
    EXPECT_EQ(page.pixel(174, 10), pixelOf({0, 0, 0}));
    // The automap panel from (189, 202), 441 wide, down to 480 - 48.
    EXPECT_EQ(page.pixel(189, 202), pixelOf({16, 80, 32}));
    // Right and bottom edges are exclusive: 189 + 441 = 630 and 480 - 48 = 432, so (629, 431) is
    // the last pixel of the frame. The frame is one pixel thick, which is why (190, 203) already
    // has the inner colour.
    EXPECT_EQ(page.pixel(629, 431), pixelOf({16, 80, 32}));
    EXPECT_EQ(page.pixel(630, 431), pixelOf({0, 0, 0}));
    EXPECT_EQ(page.pixel(190, 203), pixelOf({2, 12, 6}));

    // Pad input raises the panel's bottom from 432 to 480 - 84 = 396, so its last line is 395. The
    // left edge is sampled because the frame runs down it whatever the map shows.
    menu.padInputActive = true;
    const Canvas withPad = painted(menu, 640, 480);
    EXPECT_EQ(withPad.pixel(189, 395), pixelOf({16, 80, 32})) << "the panel ends 84 above the bottom";
    EXPECT_EQ(withPad.pixel(189, 396), pixelOf({0, 0, 0}));
}

}  // namespace
}  // namespace morvath

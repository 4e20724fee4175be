// The common frame of the menu: its geometry rules as tables, and screens painted pixel for pixel
// against pictures composed from the rules' numbers for one window size.
#include "frontend/painter/menu_painter.h"

#include <gtest/gtest.h>

#include "frontend/painter/result_pages.h"
#include "frontend/screens/entry_help.h"
#include "frontend/screens/screen_entries.h"
#include "painter_rig.h"
#include "render/controller_hints.h"

namespace morvath {
namespace {

using testing::expectSamePicture;
using testing::PainterRig;

constexpr Rgb kWhite{255, 255, 255};
// Several tests find the selected row by looking for this exact colour, so it must not occur in
// the backdrop pictures.
constexpr Rgb kSelectedFill{10, 65, 25};
constexpr Rgb kSelectedText{235, 255, 235};
constexpr Rgb kRowText{51, 210, 90};

// The window with the menu picture `index` stretched over it: where every screen of the common
// frame starts.
Canvas backdrop(const Menu& menu, int index, int w, int h) {
    Canvas canvas(w, h);
    // In these tests main has picture 0 and the other screens picture 1.
    const MenuPicture& p = menu.menuPictures[static_cast<std::size_t>(index)];
    canvas.stretchNearest(ImageView::of(p.pixels, static_cast<int>(p.width), static_cast<int>(p.height)), canvas.bounds());
    return canvas;
}

// The part `area` of a canvas, as a picture of its own.
Canvas region(const Canvas& canvas, const Rect& area) {
    Canvas part(area.width(), area.height());
    for (int y = 0; y < area.height(); ++y) {
        // The area must lie inside the canvas. The copy has exactly its size, so two regions cut
        // with the same rectangle can be compared directly.
        for (int x = 0; x < area.width(); ++x) part.row(y)[x] = canvas.pixel(area.left + x, area.top + y);
    }
    return part;
}

int pixelsOf(const Canvas& canvas, Rgb colour) {
    int count = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) count += canvas.pixel(x, y) == pixelOf(colour);
    }
    return count;
}

Canvas painted(const Menu& menu, int w, int h) {
    // A fresh canvas for each call, so nothing of an earlier picture can show through.
    Canvas canvas(w, h);
    drawMenu(menu, canvas);
    return canvas;
}

TEST(MenuPainterRules, RowMetricsFollowThePitchAndTheWindow) {
    struct Case {
        const char* name;
        ScreenId screen;
        // Skull screens and main scale labels by the smaller of lineH / 16 and height / 600: 34 /
        // 16 is over 2, so 918 / 600 = 1.53 wins, while 10 / 16 = 0.625 wins over 1. Options takes
        // height / 600 alone.
        int lineH;
        int height;
        // The gap is lineH / 4 but at least 4, and the icon block is 16 cells plus that gap: 16 *
        // 2 + 8 = 40. The icon is 12 cells high and centred, (34 - 24) / 2 = 5. The hint is 20
        // times the window's scale high, not the label's, so both tops go negative when the pitch
        // is shorter than they are: (10 - 12) / 2 = -1 and (10 - 20) / 2 = -5.
        MenuRowMetrics expected;
    } cases[] = {
        {"pitch 34: cell 2, gap 8, icon block 40", "scoring-skulls", 34, 918, {1.53, 2, 8, 40, 5, 2}},
        {"pitch 27: below 28 the cell is one pixel", "fun-skulls", 27, 600, {1.0, 1, 6, 22, 7, 3}},
        {"a short pitch keeps a gap of 4", "fun-skulls", 10, 600, {0.625, 1, 4, 20, -1, -5}},
        {"main scales with the pitch", "main", 20, 600, {1.0, 1, 5, 21, 4, 0}},
        {"main with a tight pitch", "main", 12, 600, {0.75, 1, 4, 20, 0, -4}},
        {"other screens take the window's scale", "options", 22, 480, {0.8, 1, 5, 21, 5, 3}},
    };
    for (const Case& c : cases) {
        const MenuRowMetrics m = menuRowMetrics(c.screen, c.lineH, c.height);
        EXPECT_DOUBLE_EQ(m.entryScale, c.expected.entryScale) << c.name;
        EXPECT_EQ(m.iconCell, c.expected.iconCell) << c.name;
        EXPECT_EQ(m.iconGap, c.expected.iconGap) << c.name;
        EXPECT_EQ(m.iconBlock, c.expected.iconBlock) << c.name;
        EXPECT_EQ(m.iconTop, c.expected.iconTop) << c.name;
        EXPECT_EQ(m.hintTop, c.expected.hintTop) << c.name;
    }
}

TEST(MenuPainterRules, TitlesAreUpperCasedIdsOrTheSkullAndHistoryNames) {
    struct Case {
        ScreenId screen;
        std::wstring title;
    } cases[] = {
        {"main", L""},
        {"survival-skulls", L"CREATURE SKULLS"},
        {"scoring-skulls", L"SCORING SKULLS"},
        {"fun-skulls", L"FUN SKULLS"},
        {"survival-history", L"RUN HISTORY"},
        {"unlocked achievements", L"UNLOCKED ACHIEVEMENTS"},
        {"coop-lobby", L"COOP-LOBBY"},
        {"a screen nobody knows", L"A SCREEN NOBODY KNOWS"},
    };
    // An unknown id is no error: it is upper-cased like the others, with spaces and hyphens kept.
    for (const Case& c : cases) EXPECT_EQ(menuTitle(c.screen), c.title) << c.screen;
}

TEST(MenuPainterRules, TheFieldOfViewBarFillsItsShareOfAThirdOfTheWindow) {
    // Width 900: the bar starts at 300 and is 300 long; the fifth row of pitch 20 from 100 ends at 200.
    struct Case {
        std::uint32_t fov;
        // The share is cut to whole pixels and the angle is held to its range first: 51 gives 1 *
        // 300 / 60 = 5, while 0 and 200 give an empty and a full bar.
        int filled;
    } cases[] = {{50, 0}, {51, 5}, {70, 100}, {80, 150}, {110, 300}, {0, 0}, {200, 300}};
    for (const Case& c : cases) {
        // The arguments are window width, top of the rows, pitch and angle. The bar takes three
        // pixel lines and leaves one free above the row's end.
        const FieldOfViewBar bar = fieldOfViewBar(900, 100, 20, c.fov);
        EXPECT_EQ(bar.track, (Rect{300, 196, 600, 199})) << c.fov;
        EXPECT_EQ(bar.filled, (Rect{300, 196, 300 + c.filled, 199})) << c.fov << ": (fov - 50) * L / 60, kept to 50..110";
    }
    // 2 / 3 is 0 for both start and length, and the length is then raised to 1.
    EXPECT_EQ(fieldOfViewBar(2, 0, 20, 110).track, (Rect{0, 96, 1, 99})) << "a bar at least one pixel long";
}

TEST(MenuPainterRules, TheFooterShowsTheStatusTheHelpOrTheGeneralHint) {
    PainterRig rig;
    Menu& menu = rig.menu;
    struct Case {
        const char* name;
        ScreenId screen;
        std::wstring status;
        std::wstring help;
        bool pad;
        // Main adds its key to whatever help there is, even to none, so the last case starts with
        // the three separating spaces. A status text replaces everything else.
        std::wstring expected;
    } cases[] = {
        {"the status text first", "options", L"Saved.", L"Help", false, L"Saved."},
        {"the entry's help", "options", L"", L"Help", false, L"Help"},
        {"main names the options key", "main", L"", L"Start", false, L"Start   F1: Options"},
        {"not while the pad is used", "main", L"", L"Start", true, L"Start"},
        {"no help: the general hint", "options", L"", L"", false, L"Arrow keys: select/change   Enter: confirm   Esc: back"},
        {"main without help still names the key", "main", L"", L"", false, L"   F1: Options"},
    };
    // One menu serves all cases, so each sets the screen, the status and the pad state anew.
    for (const Case& c : cases) {
        menu.screen = c.screen;
        menu.statusText = c.status;
        menu.padInputActive = c.pad;
        EXPECT_EQ(footerText(menu, c.help), c.expected) << c.name;
    }

    // The pad's hint row below moves the footer up by 38 only while no status text shows.
    EXPECT_EQ(footerPlacement(840, 700, false, false), (FooterPlacement{{70, 654, 770, 692}, 1.0}));
    EXPECT_EQ(footerPlacement(840, 700, false, true), (FooterPlacement{{70, 654, 770, 692}, 1.0}));
    EXPECT_EQ(footerPlacement(840, 700, true, false), (FooterPlacement{{70, 616, 770, 654}, 0.875}));
    // A status text brings the footer back down, but the smaller scale stays as long as the pad is
    // in use.
    EXPECT_EQ(footerPlacement(840, 700, true, true), (FooterPlacement{{70, 654, 770, 692}, 0.875}));
}

TEST(MenuPainterRules, PadHintsByScreen) {
    const auto codes = [](const ScreenId& screen) {
        std::vector<std::pair<std::uint32_t, std::wstring>> out;
        for (const ControllerHint& h : menuHints(screen)) out.emplace_back(h.code, h.label);
        return out;
    };
    using Hints = std::vector<std::pair<std::uint32_t, std::wstring>>;
    // Main has nothing to go back to, so its third hint is Options where the other screens have
    // Back.
    EXPECT_EQ(codes("main"), (Hints{{100, L"Navigate"}, {0, L"Confirm"}, {3, L"Options"}}));
    EXPECT_EQ(codes("controller-bindings"), (Hints{{100, L"Choose"}, {0, L"Assign"}, {1, L"Back"}}));
    EXPECT_EQ(codes("volume"), (Hints{{100, L"Navigate"}, {0, L"Confirm"}, {1, L"Back"}}));
}

// 600 x 480: scale 0.8, rows from 96 with a pitch of 20, the fifth row (field of view) selected.
TEST(MenuPainter, GraphicsScreenPixelForPixel) {
    PainterRig rig;
    Menu& menu = rig.menu;
    // Rows count from 0, so 4 is the fifth row, the one that holds the bar.
    rig.show("graphics", 4);
    menu.fov = 70;
    const Canvas actual = painted(menu, 600, 480);

    const BitmapFont& font = menu.menuFont;
    Canvas expected = backdrop(menu, 1, 600, 480);
    // The title fills the space between y 48 and the first row at 96, one eighth of the width in
    // from each side.
    font.drawWrapped(expected, L"GRAPHICS", {75, 48, 525, 96}, 0.8, kWhite, true);
    const std::vector<std::wstring> rows = entries(menu);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = 96 + 20 * static_cast<int>(i);
        // The marker is part of the measured label, so a row is centred together with its "> " or
        // its two spaces.
        const std::wstring label = (i == 4 ? L"> " : L"  ") + rows[i];
        if (i == 4) expected.fillRect({75, y, 525, y + 20}, kSelectedFill);
        font.drawLine(expected, label, (600 - font.textWidth(label, 0.8)) / 2, y + 4, 0.8, i == 4 ? kSelectedText : kRowText);
    }
    // The bar lies inside the selected row, which spans 176 to 196, so it has to be painted after
    // that row's fill.
    expected.fillRect({200, 192, 400, 195}, {12, 50, 22});
    expected.fillRect({200, 192, 266, 195}, {60, 220, 95});  // (70 - 50) * 200 / 60
    font.drawWrapped(expected, entryHelpText(menu, rows[4]), {50, 434, 550, 472}, 480 / 700.0, kWhite, true);
    expectSamePicture(actual, expected, "graphics");
}

TEST(MenuPainter, MainHasNoTitleNorHighlightButTheVersionLabel) {
    PainterRig rig;
    Menu& menu = rig.menu;
    // A row is selected, so the missing fill belongs to the screen and not to an empty selection.
    menu.selectedRow = 1;
    const Canvas actual = painted(menu, 800, 600);
    EXPECT_EQ(pixelsOf(actual, kSelectedFill), 0) << "no selected-row fill on main";
    const Canvas plain = backdrop(menu, 0, 800, 600);
    // The rows start at 600 / 5 = 120. Above that a title would stand, and main must show the bare
    // picture there.
    expectSamePicture(region(actual, {0, 0, 800, 120}), region(plain, {0, 0, 800, 120}), "main-no-title");

    // The version: 12 pixels high (600 / 48 is less), right- and bottom-aligned 12 and 8 pixels in.
    Canvas label = backdrop(menu, 0, 800, 600);
    const double scale = 12.0 / menu.menuFont.lineHeight;
    EXPECT_DOUBLE_EQ(versionLabelScale(menu.menuFont, 600), scale);
    const int width = menu.menuFont.textWidth(L"v0.9.1-beta", scale);
    menu.menuFont.drawLine(label, L"v0.9.1-beta", 800 - 12 - width, 600 - 8 - 12, scale, {51, 140, 70});
    // The corner reaches to the window's edges, so the margins of 12 and 8 pixels are compared
    // along with the letters.
    const Rect corner{800 - 12 - width, 580, 800, 600};
    expectSamePicture(region(actual, corner), region(label, corner), "main-version");
    EXPECT_DOUBLE_EQ(versionLabelScale(menu.menuFont, 1440), 30.0 / menu.menuFont.lineHeight) << "1440 / 48";
}

TEST(MenuPainter, SurvivalRowsAfterTheFirstGoBelowThePreviewBand) {
    PainterRig rig;
    Menu& menu = rig.menu;
    rig.show("survival", 1);
    // 800 x 600: rows from 120, pitch min(600 / 23, 22) = 22, the preview band 216 high.
    const Canvas actual = painted(menu, 800, 600);
    const std::uint32_t fill = pixelOf(kSelectedFill);
    // 120 + 22 + 600 * 36 / 100 = 358. The two points are opposite corners of the fill, which runs
    // from x 100 to 699 and from y 358 to 379.
    EXPECT_EQ(actual.pixel(100, 358), fill) << "row 1 starts at top + lineH + h * 36 / 100";
    EXPECT_EQ(actual.pixel(699, 379), fill);
    // One line above and one below the row, so its height is exactly the pitch of 22.
    EXPECT_NE(actual.pixel(100, 357), fill);
    EXPECT_NE(actual.pixel(100, 380), fill);
    EXPECT_NE(actual.pixel(100, 142), fill) << "nothing selected where row 1 would stand without the preview";
}

TEST(MenuPainter, ControllerBindingRowsShowTheBoundButtonAndTheActionsName) {
    PainterRig rig;
    Menu& menu = rig.menu;
    // Row 12 takes the highlight, which keeps the compared rows 0, 8 and 9 plain.
    rig.show("controller-bindings", 12);
    menu.padFamily = PadFamily::PlayStation;
    menu.padBindings[0] = 0;
    // Row and binding share their index, so this button shows up in row 8.
    menu.padBindings[8] = 21;
    const Canvas actual = painted(menu, 800, 600);
    const BitmapFont& font = menu.menuFont;
    // Rows from 120, pitch 22; scale 1: hints 20 high start (22 - 20) / 2 = 1 below the row's top.
    Canvas expected = backdrop(menu, 1, 800, 600);
    drawControllerHints(expected, font, {{0, L"Fire"}}, PadFamily::PlayStation, 800, 121, 1.0);
    // These rows carry the bound button's glyph and the action's name in place of the entry's
    // text.
    drawControllerHints(expected, font, {{21, L"Pause"}}, PadFamily::PlayStation, 800, 121 + 8 * 22, 1.0);
    const std::wstring row9 = L"  " + entries(menu)[9];
    // Row 9 is no binding and is drawn as an ordinary label, (22 - 16) / 2 = 3 below the row's
    // top.
    font.drawLine(expected, row9, (800 - font.textWidth(row9, 1.0)) / 2, 120 + 9 * 22 + 3, 1.0, kRowText);
    for (const int row : {0, 8, 9}) {
        const Rect band{0, 120 + 22 * row, 800, 142 + 22 * row};
        expectSamePicture(region(actual, band), region(expected, band), "binding-row-" + std::to_string(row));
    }
}

TEST(MenuPainter, SkullIconsShowWhetherTheirSkullIsOn) {
    PainterRig rig;
    Menu& menu = rig.menu;
    // The last of the ten rows is selected, so the two rows looked at have no fill and a label
    // that starts with two spaces.
    rig.show("scoring-skulls", 9);
    const std::vector<std::uint32_t> skulls = skullsForScreen("scoring-skulls");
    // The mask has one bit for each skull id, not for each row. Only the first row's skull is on.
    menu.skullMask = 1u << skulls[0];
    // 800 x 600: ten rows from 120 with a pitch of min((480 - 52) / 10, 22) = 22, cell 1, gap 5,
    // icon block 21, icon top 5; the label scale min(22 / 16, 1) = 1.
    const Canvas actual = painted(menu, 800, 600);
    const std::vector<std::wstring> rows = entries(menu);
    for (int row = 0; row < 2; ++row) {
        const int textWidth = menu.menuFont.textWidth(L"  " + rows[static_cast<std::size_t>(row)], 1.0);
        // Icon and label are centred as one block, so the icon's left edge depends on the label's
        // width.
        const int x = (800 - (textWidth + 21)) / 2;
        const int y = 120 + 22 * row + 5;
        const bool on = row == 0;
        // Row 4, column 4 of the pattern is '#', row 5, column 6 ':', row 3, column 1 '+', row 2,
        // column 6 '*', row 6, column 11 'o'; (0, 0) is left undrawn.
        struct Cell {
            int r, c;
            // Each disabled colour is half of the enabled one, cut to whole numbers: 15, 29, 24
            // becomes 7, 14, 12.
            Rgb enabled, disabled;
        } cells[] = {{4, 4, {15, 29, 24}, {7, 14, 12}},     {5, 6, {45, 76, 60}, {22, 38, 30}},
                     {3, 1, {91, 144, 115}, {45, 72, 57}}, {2, 6, {155, 217, 176}, {77, 108, 88}},
                     {6, 11, {211, 240, 208}, {105, 120, 104}}};
        for (const Cell& cell : cells) {
            EXPECT_EQ(actual.pixel(x + cell.c, y + cell.r), pixelOf(on ? cell.enabled : cell.disabled))
                << "row " << row << " cell " << cell.r << "," << cell.c;
        }
        // Compared with the backdrop at the same point, since an undrawn cell shows the picture
        // behind it and no fixed colour.
        EXPECT_EQ(actual.pixel(x, y), backdrop(menu, 1, 800, 600).pixel(x, y)) << "'.' cells stay undrawn";
    }
}

TEST(MenuPainter, MapAndCreditsDrawNoRowsAndAnUnknownScreenGetsItsIdAsTitle) {
    PainterRig rig;
    Menu& menu = rig.menu;
    for (const char* screen : {"map", "credits"}) {
        rig.show(screen, 0);
        // Row 0 is selected, so a screen that drew rows would show the fill.
        EXPECT_EQ(pixelsOf(painted(menu, 640, 480), kSelectedFill), 0) << screen;
    }

    rig.show("zz top", 0);
    const Canvas actual = painted(menu, 640, 480);
    Canvas expected = backdrop(menu, 1, 640, 480);
    menu.menuFont.drawWrapped(expected, L"ZZ TOP", {80, 48, 560, 96}, 0.8, kWhite, true);
    // Cut off at y 96, where the rows begin: the expected picture holds the title only.
    expectSamePicture(region(actual, {0, 0, 640, 96}), region(expected, {0, 0, 640, 96}), "unknown-title");
    // The top left corner of the first row, at 640 / 8 and 480 / 5.
    EXPECT_EQ(actual.pixel(80, 96), pixelOf(kSelectedFill)) << "its one row, Back, selected";
}

TEST(MenuPainter, ASelectedRowPastTheListHighlightsNothing) {
    PainterRig rig;
    // An index past the end is not moved to the last row; it simply matches none.
    rig.show("volume", 40);
    EXPECT_EQ(pixelsOf(painted(rig.menu, 640, 480), kSelectedFill), 0);
}

TEST(MenuPainter, TheDifficultyInForceIsMarked) {
    PainterRig rig;
    Menu& menu = rig.menu;
    // Row 3 takes the highlight, so rows 0 to 2 can be compared in the plain row colour.
    rig.show("difficulty", 3);
    const auto rowBand = [](int row) { return Rect{0, 96 + 20 * row, 640, 116 + 20 * row}; };
    const auto drawnRow = [&](int row, const std::wstring& label) {
        Canvas expected = backdrop(menu, 1, 640, 480);
        menu.menuFont.drawLine(expected, label, (640 - menu.menuFont.textWidth(label, 0.8)) / 2, 100 + 20 * row, 0.8, kRowText);
        return region(expected, rowBand(row));
    };
    menu.difficulty = 2;
    expectSamePicture(region(painted(menu, 640, 480), rowBand(2)), drawnRow(2, L"  Bloodbath *"), "difficulty-solo");
    // From here the co-op value decides. The solo difficulty stays at 2, and its row must lose the
    // star, or two rows would be marked at once.
    menu.coopActive = true;
    menu.coopDifficulty = 0;
    const Canvas coop = painted(menu, 640, 480);
    expectSamePicture(region(coop, rowBand(0)), drawnRow(0, L"  Acid Reign *"), "difficulty-coop");
    expectSamePicture(region(coop, rowBand(2)), drawnRow(2, L"  Bloodbath"), "difficulty-coop-unmarked");
}

TEST(MenuPainter, PadInUseShowsTheHintRowUnderTheRaisedFooter) {
    PainterRig rig;
    Menu& menu = rig.menu;
    menu.padInputActive = true;
    menu.padFamily = PadFamily::Xbox;
    const Canvas actual = painted(menu, 700, 700);
    Canvas expected = backdrop(menu, 0, 700, 700);
    // The hints start 40 above the window's bottom, just below the raised footer, which ends at
    // 654.
    drawControllerHints(expected, menu.menuFont, menuHints("main"), PadFamily::Xbox, 700, 660, 1.0);
    // The version label sits right of 560.
    expectSamePicture(region(actual, {0, 660, 560, 700}), region(expected, {0, 660, 560, 700}), "main-hints");

    const Rgb confirmGlyph{90, 240, 100};  // Xbox A
    // This shows that the glyph's colour really is on the screen, without which the count of zero
    // below would prove nothing.
    EXPECT_GT(pixelsOf(actual, confirmGlyph), 0);
    menu.statusText = L"Something happened";
    EXPECT_EQ(pixelsOf(painted(menu, 700, 700), confirmGlyph), 0) << "a status text hides the hints";
}

// Item of the faults list: ids and values out of their range reach the painter as the nearest one
// in range, never as a throw out of a frame.
TEST(MenuPainter, OutOfRangeValuesAreDrawnAsTheNearestInRange) {
    PainterRig rig;
    Menu& menu = rig.menu;
    menu.achievementBrowseId = 5000;
    menu.survivalArena = 9;
    menu.fov = 4000;
    // Past the end of a list with one replay; the history position below is likewise past its
    // single run.
    menu.selectedReplay = 77;
    menu.replays = {"replays/a_b.qxr"};
    menu.unlockedAchievementIds = {4};
    menu.achievementPosition = 12;
    menu.historyPosition = 99;
    menu.survivalHistory = {SurvivalRun{}};
    menu.selectedWeapon = 40;
    menu.padFamily = 9;
    menu.padBindings[2] = 999;
    menu.results = {400, 1000, 7};
    menu.automapValid = true;
    menu.automapWidth = 3;
    menu.automapHeight = 2;
    // Six cells match 3 x 2, so the panel accepts the copy and really gets as far as the player,
    // whose cell number does not fit an int.
    menu.automapCells.assign(6, 0x11);
    menu.automapPlayerX = 4'000'000'000u;
    menu.automapPlayerY = 4'000'000'000u;
    for (const char* screen : {"achievements", "survival", "graphics", "replays", "unlocked achievements",
                               "survival-history", "pause", "controller-bindings", "results", "map", "credits"}) {
        rig.show(screen, 6);
        // With the pad in use the hints are drawn too, so the unknown pad family 9 is tried on the
        // screens that have them.
        menu.padInputActive = true;
        Canvas canvas(320, 240);
        EXPECT_NO_THROW(drawMenu(menu, canvas)) << screen;
    }
    // Only one of the screens asks for the preview, and the arena is brought into range before its
    // slot is looked up.
    EXPECT_EQ(rig.packReads, 1) << "arena 9 is previewed as the last arena, built once";
}

// The frame composer's menu layer: the menu laid out for the size it is given, in the target's
// top-left corner.
TEST(MenuPainter, TheComposersLayerPaintsTheSizeItIsGiven) {
    PainterRig rig;
    Scene scene;
    // The layer draws from the scene's own menu, which needs the rig's font and pictures to come
    // out the same as a directly painted one.
    scene.menu.menuFont = rig.menu.menuFont;
    scene.menu.menuPictures = rig.menu.menuPictures;
    scene.menu.screen = "volume";
    Canvas whole(400, 300);
    drawMenuLayer(scene, whole, 400, 300);
    expectSamePicture(whole, painted(scene.menu, 400, 300), "layer-whole");

    Canvas target(500, 320);
    // A colour the menu doesn't leave behind, so any pixel touched outside the 400 x 300 part
    // would show.
    target.clear(0x00ABCDEF);
    drawMenuLayer(scene, target, 400, 300);
    // Painted on a canvas of exactly that size: the layout has to follow the size passed in and
    // not the larger target.
    const Canvas small = painted(scene.menu, 400, 300);
    expectSamePicture(region(target, {0, 0, 400, 300}), small, "layer-part");
    // Column 400 and row 300 are the first ones outside the part.
    EXPECT_EQ(target.pixel(400, 0), 0x00ABCDEFu) << "nothing right of it";
    EXPECT_EQ(target.pixel(0, 300), 0x00ABCDEFu) << "nothing below it";
}

}  // namespace
}  // namespace morvath

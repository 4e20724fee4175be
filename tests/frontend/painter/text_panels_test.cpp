// The text blocks under the rows: their texts as tables, the achievement page's range, and the
// credits with their undecoded bytes, scrolling and clip.
#include "frontend/painter/text_panels.h"

#include <gtest/gtest.h>

#include "frontend/painter/menu_painter.h"
#include "painter_rig.h"

namespace morvath {
namespace {

using testing::expectSamePicture;
using testing::PainterRig;

// The folder and extension are dropped, then the part after the first underscore is put above the
// part before it. Later underscores stay: "a_b_c" gives "b_c" over "a". A name without one takes a
// single line, and the last line counts from 1.
TEST(TextPanels, ReplayNamesSplitAtTheirFirstUnderscore) {
    PainterRig rig;
    Menu& menu = rig.menu;
    EXPECT_EQ(replayPanelText(menu), L"No recorded gameplay yet.");
    menu.replays = {"replays/2026-01-02 10-00_Colony Hive L111.qxr", "replays/plain.qxr", "replays/a_b_c.qxr"};
    struct Case {
        std::uint32_t selected;
        std::wstring text;
    } cases[] = {
        {0, L"Colony Hive L111\n2026-01-02 10-00\n1 / 3"},
        {1, L"plain\n2 / 3"},
        {2, L"b_c\na\n3 / 3"},
        {9, L"b_c\na\n3 / 3"},  // past the list: the last
    };
    for (const Case& c : cases) {
        // Selection 9 is past the three replays and gives the text of the last one, counter
        // included.
        menu.selectedReplay = c.selected;
        EXPECT_EQ(replayPanelText(menu), c.text) << c.selected;
    }
}

TEST(TextPanels, AchievementsByPositionAndById) {
    PainterRig rig;
    Menu& menu = rig.menu;
    EXPECT_EQ(unlockedAchievementText(menu), L"No achievements unlocked yet.");
    menu.unlockedAchievementIds = {3, 9};
    // The position is a zero-based index into the unlocked ids, so 1 picks id 9, worth 9 % 7 = 2
    // points, and is shown as 2 / 2.
    menu.achievementPosition = 1;
    EXPECT_EQ(unlockedAchievementText(menu), L"Title 9\nDoes 9\n2 points   2 / 2");
    menu.achievementPosition = 40;
    EXPECT_EQ(unlockedAchievementText(menu), L"Title 9\nDoes 9\n2 points   2 / 2") << "past the list: the last";

    menu.achievementBrowseId = 3;
    EXPECT_EQ(achievementText(menu), L"3/101   Title 3\nDoes 3\nLocked   3G\n\n0/101 unlocked   0/1500G")
        << "none unlocked";
    // `unlocked` is indexed by the achievement's id itself, so it needs a slot 101. The points of
    // the unlocked ones are added up: 3 + 3 = 6. The total of 1500 does not come from this rig's
    // table, whose points for ids 1 to 101 add up to 300.
    menu.achievements.unlocked[3] = true;
    menu.achievements.unlocked[101] = true;  // 101 % 7 = 3 points
    EXPECT_EQ(achievementText(menu), L"3/101   Title 3\nDoes 3\nUnlocked   3G\n\n2/101 unlocked   6/1500G");

    // Ids outside 1..101 show the nearest end instead of leaving the frame half painted.
    menu.achievementBrowseId = 102;
    // Only the beginning is compared: 17 characters hold the counter and the start of "Title 101".
    EXPECT_EQ(achievementText(menu).substr(0, 17), L"101/101   Title 1");
    menu.achievementBrowseId = 0;
    EXPECT_EQ(achievementText(menu).substr(0, 15), L"1/101   Title 1");

    // Without a text source the title and description are empty and the points 0, but the unlocked
    // count still comes from the menu. The browse id is still 0, so this is achievement 1, which
    // is locked.
    menu.services.pageTexts = nullptr;
    EXPECT_EQ(achievementText(menu), L"1/101   \n\nLocked   0G\n\n2/101 unlocked   0/1500G") << "no table";
}

// Runs are stored oldest first and shown newest first, so position p reads entry size - 1 - p: of
// three runs, position 0 reads entry 2. A position past the end, such as 7, stays on the oldest
// run.
TEST(TextPanels, RunHistoryCountsFromTheNewest) {
    PainterRig rig;
    Menu& menu = rig.menu;
    EXPECT_EQ(runHistoryText(menu), L"No Survival runs recorded.");
    menu.survivalHistory = {SurvivalRun{L"Oldest", 1, 0, 0, 0, 0, 0, 0, 10, L"Quit"},
                            SurvivalRun{L"Middle", 1, 0, 0, 0, 0, 0, 0, 20, L"Quit"},
                            SurvivalRun{L"Newest", 1, 0, 0, 0, 0, 0, 0, 30, L"Victory"}};
    struct Case {
        std::uint32_t position;
        std::wstring text;
    } cases[] = {
        {0, L"Newest  1/3\nScore 30"}, {1, L"Middle  2/3\nScore 20"}, {2, L"Oldest  3/3\nScore 10"}, {7, L"Oldest  3/3\nScore 10"}};
    for (const Case& c : cases) {
        menu.historyPosition = c.position;
        EXPECT_EQ(runHistoryText(menu), c.text) << c.position;
    }
    // Each result line is followed by a line break, the last one too.
    rig.texts.resultLines = {L"Victory", L"Score: 30"};
    EXPECT_EQ(survivalResultsText(menu), L"Victory\nScore: 30\n");
}

TEST(TextPanels, CreditsBytesAreCharactersOfTheirOwn) {
    PainterRig rig;
    Menu& menu = rig.menu;
    const std::wstring header = creditsText(menu);
    EXPECT_EQ(header.substr(0, 32), L"Morvath: Brenvilled\r\nv0.9.1-beta") << "no file: the header alone";
    EXPECT_EQ(header.substr(header.size() - 21), L"\r\nOriginal Game\r\n\r\n\r\n");
    // The file is written after the first call and still appears in the next one, so its absence
    // is not remembered. Each byte becomes one character of the same value: the UTF-8 pair C3 A9
    // gives two characters and the single byte E9 gives one.
    rig.root.writeText(kCreditsFile, "Caf\xC3\xA9 \xE9t\xE9\n");  // UTF-8, then Latin-1
    EXPECT_EQ(creditsText(menu), header + L"Caf\u00C3\u00A9 \u00E9t\u00E9\n");

    // Each byte above 127 is drawn as one "?".
    rig.show("credits");
    Canvas actual(640, 480);
    drawMenu(menu, actual);
    // The replacement has one question mark for each high byte, two for the UTF-8 letter, so both
    // texts have the same length and wrap alike.
    rig.root.writeText(kCreditsFile, "Caf?? ?t?\n");
    Canvas questionMarks(640, 480);
    drawMenu(menu, questionMarks);
    expectSamePicture(actual, questionMarks, "credits-bytes");
}

TEST(TextPanels, CreditsScrollByTheRowPitchInsideTheirClip) {
    PainterRig rig;
    Menu& menu = rig.menu;
    rig.root.writeText(kCreditsFile, "Line\n");
    rig.show("credits", 0);
    // 640 x 480: the clip (64, 120, 576, 384), pitch 20, scale 480 / 700.
    const double scale = 480 / 700.0;
    // Builds the expected picture with the text starting at `top` under a fixed clip. The
    // rectangle reaches 10000 pixels below the clip, so the clip is what cuts the text off at the
    // bottom.
    const auto credits = [&](int top) {
        Canvas canvas(640, 480);
        ClipScope clip(canvas);
        canvas.intersectClip({64, 120, 576, 384});
        menu.menuFont.drawWrapped(canvas, creditsText(menu), {64, top, 576, 384 + 10000}, scale, {255, 255, 255}, true);
        return canvas;
    };
    // Calls the panel painter directly on an empty canvas, with no backdrop or rows, so a pixel
    // that no text touches remains 0.
    const auto panel = [&](std::uint32_t row) {
        menu.selectedRow = row;
        Canvas canvas(640, 480);
        drawTextPanels(menu, canvas, 640, 480, 20);
        return canvas;
    };
    expectSamePicture(panel(0), credits(120), "credits-row0");
    // Three rows at a pitch of 20 move the text up by 60, from 120 to 60, while the clip stays
    // where it was.
    expectSamePicture(panel(3), credits(60), "credits-row3");
    const Canvas scrolled = panel(3);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 640; ++x) ASSERT_EQ(scrolled.pixel(x, y), 0u) << "clipped above h / 4: " << x << "," << y;
    }
    // 0xFFFFFFFF * 20 does not fit in 32 bits, so this row tries the scroll offset at its extreme.
    // Only the absence of an exception is checked, not the picture.
    EXPECT_NO_THROW(panel(0xFFFFFFFF)) << "no row is too far";
}

// The expected rectangles are fractions of a 640 x 650 canvas: 325 is half the height, 260 two
// fifths, 216 a third truncated and 108 a sixth truncated. The mission text alone is scaled by
// height / 700 and aligned left; the other blocks use scale 1 and are centred.
TEST(TextPanels, EachScreenDrawsItsBlockInItsRectangle) {
    PainterRig rig;
    Menu& menu = rig.menu;
    menu.missionText = L"Mission words";
    menu.coopLobbyText = L"Lobby words";
    menu.coopScoresText = L"Score words";
    rig.texts.resultLines = {L"Result words"};
    struct Case {
        ScreenId screen;
        std::wstring text;
        Rect rect;
        double scale;
        bool centred;
    } cases[] = {
        {"mission", L"Mission words", {80, 108, 560, 325}, 650 / 700.0, false},
        {"coop-lobby", L"Lobby words", {64, 325, 576, 550}, 1.0, true},
        {"coop-scores", L"Score words", {64, 325, 576, 550}, 1.0, true},
        {"coop-results", L"Score words", {64, 325, 576, 550}, 1.0, true},
        {"replays", L"No recorded gameplay yet.", {64, 325, 576, 595}, 1.0, true},
        {"stats", L"Statistics", {64, 325, 576, 595}, 1.0, true},
        {"unlocked achievements", L"No achievements unlocked yet.", {64, 325, 576, 595}, 1.0, true},
        {"achievements", achievementText(menu), {64, 260, 576, 595}, 1.0, true},
        {"survival-history", L"No Survival runs recorded.", {64, 216, 576, 595}, 1.0, true},
        {"survival results", L"Result words\n", {64, 216, 576, 595}, 1.0, true},
    };
    for (const Case& c : cases) {
        // Only the screen name changes between cases, so it alone decides which text, rectangle
        // and scale are used.
        menu.screen = c.screen;
        Canvas actual(640, 650);
        drawTextPanels(menu, actual, 640, 650, 24);
        Canvas expected(640, 650);
        menu.menuFont.drawWrapped(expected, c.text, c.rect, c.scale, {255, 255, 255}, c.centred);
        expectSamePicture(actual, expected, "panel-" + c.screen);
    }
    // A screen without a text block must leave the canvas exactly as it was created.
    menu.screen = "options";
    Canvas none(640, 650);
    drawTextPanels(menu, none, 640, 650, 24);
    expectSamePicture(none, Canvas(640, 650), "panel-none");
}

}  // namespace
}  // namespace morvath

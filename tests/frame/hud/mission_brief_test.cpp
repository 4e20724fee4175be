/*
 * Checks the mission brief and the replay bar by drawing them into small canvases and comparing
 * the result with pictures built by hand from the same fonts and canvas primitives. The drawing
 * tests set state on a scene, call the drawing function and pass the target and expected canvas to
 * expectSamePicture with a label. The brief's drawing tests share one fixture that supplies the
 * scene, the common background and the keyboard footer, so a test adds just the text, cursor or
 * prompt it is about. Time goes in as a tick, so typing progress and cursor blinking follow from
 * the numbers in the test.
 */
#include "frame/hud/mission_brief.h"

#include <gtest/gtest.h>

#include "frame/hud/replay_bar.h"
#include "hud_rig.h"
#include "render/controller_hints.h"

namespace morvath {
namespace {

using testing::expectSamePicture;
using testing::HudRig;

// The typing cursor uses this colour too, not just the two headings.
constexpr Rgb kHeading = Rgb::fromHex(0x33E633);
constexpr Rgb kNormal = Rgb::fromHex(0x28A03C);
constexpr Rgb kHighlight = Rgb::fromHex(0x4DFF4D);

// 100 visible characters in words of ten, with spaces, line feeds and highlight codes between.
std::wstring hundredCharacterBrief() {
    std::wstring text;
    for (int word = 0; word < 10; ++word) {
        // The codes are characters of their own around word 3. The string thus holds 100 letters,
        // 2 codes and 10 × 2 separators, 122 characters in all, of which just the letters count as
        // visible.
        if (word == 3) text += L'\x01';
        text += std::wstring(10, static_cast<wchar_t>(L'A' + word));
        if (word == 3) text += L'\x02';
        // Words 3 and 7 are followed by two line feeds and the others by two spaces, so both kinds
        // of separator are present and neither may cost typing time.
        text += word % 4 == 3 ? L"\n\n" : L"  ";
    }
    return text;
}

TEST(MissionBrief, AHundredCharacterBriefIsWhollyRevealedAfterTwoAndAHalfSeconds) {
    Scene scene;
    scene.mission.markedBriefing = hundredCharacterBrief();
    ASSERT_EQ(briefVisibleCharacters(scene.mission.markedBriefing), 100u);
    scene.briefStartTick = 10000;
    struct Case {
        std::uint64_t now;
        std::size_t revealed;
    } cases[] = {{10000, 0}, {10024, 0}, {10025, 1}, {12499, 99}, {12500, 100}, {99999, 100}, {9000, 0}};
    // One character takes 25 ms and the division is cut down: 24 / 25 gives 0, 2499 / 25 gives 99.
    // Long after the end the count stays at 100. Tick 9000 lies before the start and must give 0,
    // although the unsigned difference 9000 - 10000 would wrap to a huge number.
    for (const Case& c : cases) EXPECT_EQ(briefRevealedCharacters(scene, c.now), c.revealed) << c.now;
    scene.briefRevealed = true;
    EXPECT_EQ(briefRevealedCharacters(scene, 10000), 100u) << "a key revealed it all";
}

struct BriefScreen {
    HudRig rig;
    // Refers into the rig above, so the rig must stay declared first. A copy of this struct would
    // still refer to the rig of the original.
    Scene& scene = rig.scene;

    BriefScreen() {
        scene.mission.briefShowing = 1;
        scene.mission.still = {2, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0}};
        scene.briefStartTick = 1000;
    }

    // What every brief screen at 512 × 360 shows (sw = sh = 1): the still and the headings.
    Canvas background() const {
        Canvas c(512, 360);
        // Each of the four still pixels covers a block of 256 × 180.
        c.stretchNearest(ImageView::of(scene.mission.still.pixels, 2, 2), c.bounds());
        scene.panelFont.drawLine(c, L"Incoming data transfer ...", 14, 20, 1.1, kHeading);
        scene.panelFont.drawLine(c, L"Mission brief:", 14, 50, 1.1, kHeading);
        return c;
    }
    // Draws the footer text between two 10-pixel squares. The left one is fixed at 26, while the
    // right one starts 20 pixels after the measured end of the text and so moves with its wording.
    void keyboardFooter(Canvas& c, const std::wstring& text) const {
        scene.panelFont.drawLine(c, text, 56, 332, 1.1, Rgb::fromHex(0xF0F0F0));
        c.fillRect({26, 333, 36, 343}, Rgb{255, 190, 200});
        const int x = 56 + scene.panelFont.textWidth(text, 1.1) + 20;
        c.fillRect({x, 333, x + 10, 343}, Rgb{255, 190, 200});
    }
    int width(const std::wstring& text) const { return scene.panelFont.textWidth(text, 1.1); }
};

TEST(MissionBrief, HighlightCodesSwitchColoursAndLineFeedsStartNewLines) {
    BriefScreen brief;
    // A hex escape takes in as many hex digits as follow it. The n and the space end these two; a
    // word starting with a to f right after a code would be swallowed into it.
    brief.scene.mission.markedBriefing = L"Go \x01now\x02 fast\nEnd";
    brief.scene.briefRevealed = true;
    Canvas target(512, 360);
    drawMissionBrief(target, brief.scene, 1300);  // 300 ms in: the cursor is showing

    Canvas expected = brief.background();
    const BitmapFont& font = brief.scene.panelFont;
    const int space = brief.width(L" ");
    // Words are placed one by one and a space only moves x on, so the colour change at each code
    // falls on a word boundary.
    int x = 14;
    font.drawLine(expected, L"Go", x, 84, 1.1, kNormal);
    x += brief.width(L"Go") + space;
    font.drawLine(expected, L"now", x, 84, 1.1, kHighlight);
    x += brief.width(L"now") + space;
    font.drawLine(expected, L"fast", x, 84, 1.1, kNormal);
    font.drawLine(expected, L"End", 14, 99, 1.1, kNormal);
    font.drawLine(expected, L"*", 14 + brief.width(L"End"), 99, 1.1, kHeading);
    brief.keyboardFooter(expected, L"Hit Enter to Continue...");
    expectSamePicture(target, expected, "brief-colours");
}

TEST(MissionBrief, WordsWrapBefore430AndTypingStopsMidWordWithTheCursorAfterIt) {
    BriefScreen brief;
    std::wstring text;
    for (int word = 0; word < 9; ++word) text += std::wstring(10, static_cast<wchar_t>(L'a' + word)) + L" ";
    // 2110 / 25 is 84.4, so 84 letters are out; the spare 10 ms keep the tick off the boundary.
    brief.scene.mission.markedBriefing = text;
    // 84 characters typed: eight words and four letters of the ninth.
    const std::uint64_t now = 1000 + 84 * 25 + 10;  // cursor phase floor(2110 × 15 / 4000) = 7: showing
    Canvas target(512, 360);
    drawMissionBrief(target, brief.scene, now);

    Canvas expected = brief.background();
    const BitmapFont& font = brief.scene.panelFont;
    // The width of ten a's stands in for the other words too, which relies on the rig's font
    // giving these letters equal widths.
    const int word = brief.width(std::wstring(10, L'a'));
    const int step = word + brief.width(L" ");
    int x = 14, y = 84, cursorX = 0;
    for (int k = 0; k < 9; ++k) {
        // The test uses the full width of the word even for the ninth, of which just four letters
        // show. The word therefore sits on its final line from its first letter and does not jump
        // down while it is typed.
        if (k > 0 && x + word > 430) x = 14, y += 15;
        const std::wstring shown = k < 8 ? std::wstring(10, static_cast<wchar_t>(L'a' + k)) : L"iiii";
        font.drawLine(expected, shown, x, y, 1.1, kNormal);
        cursorX = x + brief.width(shown);
        x += step;
    }
    ASSERT_EQ(y, 99) << "the fixture wraps once";
    font.drawLine(expected, L"*", cursorX, y, 1.1, kHeading);
    brief.keyboardFooter(expected, L"Loading data");
    expectSamePicture(target, expected, "brief-wrap");
}

TEST(MissionBrief, WithoutStillOrTextTheHeadingsCursorAndFooterStandOnBlack) {
    BriefScreen brief;
    brief.scene.mission.still = {};
    Canvas target(512, 360);
    target.clear(0x00FF00FF);  // what the window held before
    drawMissionBrief(target, brief.scene, 1300);
    Canvas expected(512, 360);
    // Without a still the whole frame has to turn black, or the colour left in the target would
    // show through. With no text either, zero of zero characters counts as fully revealed, hence
    // the footer that invites the player to continue.
    expected.fillRect(expected.bounds(), Rgb{});
    brief.scene.panelFont.drawLine(expected, L"Incoming data transfer ...", 14, 20, 1.1, kHeading);
    brief.scene.panelFont.drawLine(expected, L"Mission brief:", 14, 50, 1.1, kHeading);
    brief.scene.panelFont.drawLine(expected, L"*", 14, 84, 1.1, kHeading);
    brief.keyboardFooter(expected, L"Hit Enter to Continue...");
    expectSamePicture(target, expected, "brief-empty");
}

TEST(MissionBrief, GamepadPromptRevealsThenContinues) {
    BriefScreen brief;
    brief.scene.menu.padInputActive = true;
    brief.scene.menu.padFamily = PadFamily::PlayStation;
    brief.scene.mission.markedBriefing = L"Hold the line.";
    for (const bool revealed : {false, true}) {
        brief.scene.briefRevealed = revealed;
        Canvas target(512, 360);
        // At the start tick the cursor phase is 0, which hides it, so the text and the prompt are
        // all that differ between the two passes.
        drawMissionBrief(target, brief.scene, 1000);  // nothing typed yet, the cursor hidden
        Canvas expected = brief.background();
        if (revealed) {
            brief.scene.panelFont.drawLine(expected, L"Hold", 14, 84, 1.1, kNormal);
            brief.scene.panelFont.drawLine(expected, L"the", 14 + brief.width(L"Hold "), 84, 1.1, kNormal);
            brief.scene.panelFont.drawLine(expected, L"line.", 14 + brief.width(L"Hold the "), 84, 1.1, kNormal);
        }
        // The pad prompt replaces the keyboard footer and its squares. Its scale is the frame
        // height over 700.
        drawControllerHints(expected, brief.scene.menu.menuFont, {{0, revealed ? L"Continue" : L"Reveal briefing"}},
                            PadFamily::PlayStation, 512, 320, 360 / 700.0);
        expectSamePicture(target, expected, revealed ? "brief-pad-continue" : "brief-pad-reveal");
    }
}

TEST(ReplayBar, TellsHowToPauseTakePhotosAndLeave) {
    HudRig rig;
    Scene& scene = rig.scene;
    EXPECT_EQ(replayBarText(false), L"REPLAY   Space: pause   P: photo mode   Esc: exit");
    EXPECT_EQ(replayBarText(true), L"REPLAY PAUSED   Space: resume   P: photo mode   Esc: exit");

    // The steps below change one scene in turn, so each picture depends on the state set before
    // it. Without a playback the bar must leave the canvas untouched.
    Canvas idle(700, 700);
    drawReplayBar(idle, scene);
    expectSamePicture(idle, Canvas(700, 700), "replay-not-playing");

    scene.replayPlayingBack = true;
    scene.replayFile.paused = true;
    Canvas keyboard(700, 700);
    drawReplayBar(keyboard, scene);
    Canvas expected(700, 700);
    scene.fontBundleFont.drawWrapped(expected, replayBarText(true), {12, 652, 688, 690}, 1.0, Rgb{255, 255, 255}, true);
    expectSamePicture(keyboard, expected, "replay-keyboard");

    // Pad input swaps the text line for button hints; the replay is still paused, so the first
    // hint reads Resume.
    scene.menu.padInputActive = true;
    Canvas pad(700, 700);
    drawReplayBar(pad, scene);
    Canvas padExpected(700, 700);
    drawControllerHints(padExpected, scene.menu.menuFont, {{0, L"Resume"}, {2, L"Photo mode"}, {1, L"Exit"}}, 0, 700,
                        660, 1.0);
    expectSamePicture(pad, padExpected, "replay-pad");

    // Photo mode wins over a running playback and pad input, both still set here.
    scene.photo.active = true;
    Canvas photo(700, 700);
    drawReplayBar(photo, scene);
    expectSamePicture(photo, Canvas(700, 700), "replay-photo-mode");
}

}  // namespace
}  // namespace morvath

/*
 * Draws the screen that stands in for a game frame: a still or black, two headings, the briefing
 * typed out over time, a blinking cursor and a footer. How much is typed follows from the time
 * since the brief began, so no typing position is stored and a late frame catches up by itself.
 * Progress is counted in visible characters: briefRevealedCharacters gives the number,
 * typeBriefing stops at it, and the footer's wording depends on whether it is below the total.
 */
#include "frame/hud/mission_brief.h"

#include <algorithm>
#include <string>

#include "frame/hud/hud_scale.h"
#include "render/controller_hints.h"

namespace morvath {

namespace {

constexpr std::uint64_t kMillisecondsPerCharacter = 25;
// The cursor shows during every other 266⅔ ms.
constexpr std::uint64_t kCursorPhases = 15;
constexpr std::uint64_t kCursorPeriod = 4000;

constexpr wchar_t kHighlightOn = 1;
constexpr wchar_t kHighlightOff = 2;
constexpr wchar_t kFirstDrawn = 3;
// A space is 32, so spaces, line feeds and colour codes take no typing time.
constexpr wchar_t kFirstVisible = 33;

constexpr Rgb kHeading = Rgb::fromHex(0x33E633);
constexpr Rgb kHighlighted = Rgb::fromHex(0x4DFF4D);
constexpr Rgb kNormal = Rgb::fromHex(0x28A03C);
constexpr Rgb kFooterText = Rgb::fromHex(0xF0F0F0);
constexpr Rgb kFooterSquare{255, 190, 200};

// Positions stretch with width and height separately, while the text scale follows the height
// alone.
struct BriefLayout {
    double sw = 1.0;  // width / 512
    double sh = 1.0;  // height / 360
    double scale = 1.1;
};

// Types the briefing: words wrap at x = 430 sw, line feeds start new lines, codes 1 and 2 switch
// the colour, and drawing stops after `revealed` visible characters. Returns where the cursor goes.
Point typeBriefing(Canvas& target, const BitmapFont& font, std::wstring_view text, const BriefLayout& l,
                   std::size_t revealed) {
    const int left = truncToInt(14 * l.sw);
    const int limit = truncToInt(430 * l.sw);
    // The floor of one pixel keeps lines advancing on a very small target.
    const int step = std::max(1, truncToInt(15 * l.sh));
    const int space = font.textWidth(L" ", l.scale);
    Point pen{left, truncToInt(84 * l.sh)};
    bool firstOnLine = true;
    Rgb colour = kNormal;
    std::size_t shown = 0;
    std::wstring run;
    int runX = pen.x;
    // Draws the collected letters as one piece in the current colour. It has to run before the
    // colour changes and before the pen moves to another line, since it reads both at the time of
    // the call.
    const auto flush = [&] {
        if (!run.empty()) font.drawLine(target, run, runX, pen.y, l.scale, colour);
        run.clear();
        runX = pen.x;
    };

    std::size_t i = 0;
    while (i < text.size() && shown < revealed) {
        const wchar_t unit = text[i];
        // Spaces move the pen but never wrap; the word that follows makes that decision.
        if (unit == L' ') {
            pen.x += space;
            ++i;
            continue;
        }
        if (unit == L'\n') {
            pen = {left, pen.y + step};
            firstOnLine = true;
            ++i;
            continue;
        }
        // The last word has no separator after it, so the search result is cut to the text's size.
        const std::size_t end = std::min(text.find_first_of(L" \n", i), text.size());
        int wordWidth = 0;
        // The whole word is measured, including letters not revealed yet. Otherwise a word would
        // start on one line and jump to the next while being typed.
        for (std::size_t k = i; k < end; ++k) {
            if (text[k] >= kFirstDrawn) wordWidth += font.textWidth(text.substr(k, 1), l.scale);
        }
        // A word that is already first on its line stays there even when it is too wide, since
        // wrapping it would only leave a blank line.
        if (!firstOnLine && pen.x + wordWidth > limit) pen = {left, pen.y + step};
        firstOnLine = false;
        runX = pen.x;
        for (; i < end && shown < revealed; ++i) {
            const wchar_t u = text[i];
            if (u == kHighlightOn || u == kHighlightOff) {
                // The letters collected so far still belong to the old colour.
                flush();
                colour = u == kHighlightOn ? kHighlighted : kNormal;
                continue;
            }
            if (u < kFirstDrawn) continue;
            run.push_back(u);
            pen.x += font.textWidth(text.substr(i, 1), l.scale);
            // Only visible characters count towards `revealed`, matching briefVisibleCharacters.
            // If the two differed, typing would stop early or the footer would change at the wrong
            // time.
            if (u >= kFirstVisible) ++shown;
        }
        flush();
    }
    return pen;
}

void drawKeyboardFooter(Canvas& target, const BitmapFont& font, const BriefLayout& l, bool hidden) {
    const std::wstring_view text = hidden ? L"Loading data" : L"Hit Enter to Continue...";
    const int y = truncToInt(332 * l.sh);
    const int textX = truncToInt(56 * l.sw);
    const int side = std::max(4, truncToInt(10 * l.sw));
    const int firstX = truncToInt(26 * l.sw);
    // The second square stands as far right of the text as the first stands left of it.
    const int gap = std::max(0, textX - (firstX + side));
    const int squareTop = y + truncToInt(l.sw);
    font.drawLine(target, text, textX, y, l.scale, kFooterText);
    target.fillRect(Rect::ofSize(firstX, squareTop, side, side), kFooterSquare);
    target.fillRect(Rect::ofSize(textX + font.textWidth(text, l.scale) + gap, squareTop, side, side), kFooterSquare);
}

}  // namespace

std::size_t briefVisibleCharacters(std::wstring_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](wchar_t u) { return u >= kFirstVisible; }));
}

std::size_t briefRevealedCharacters(const Scene& scene, std::uint64_t nowMs) {
    const std::size_t total = briefVisibleCharacters(scene.mission.markedBriefing);
    if (scene.briefRevealed) return total;
    // The subtraction is unsigned, so a clock reading before the start would wrap to a huge value
    // and reveal the whole text at once.
    const std::uint64_t elapsed = nowMs >= scene.briefStartTick ? nowMs - scene.briefStartTick : 0;
    // After 1000 ms, 1000 / 25 = 40 characters are shown, capped at the total.
    return static_cast<std::size_t>(std::min<std::uint64_t>(total, elapsed / kMillisecondsPerCharacter));
}

void drawMissionBrief(Canvas& target, const Scene& scene, std::uint64_t nowMs) {
    const int w = target.width();
    const int h = target.height();
    const BriefingStill& still = scene.mission.still;
    // The pixel count is checked against the stated size, so a still with too few pixels falls
    // back to black instead of being read past its end.
    if (still.width != 0 && still.height != 0 &&
        still.pixels.size() >= static_cast<std::size_t>(still.width) * still.height) {
        target.stretchNearest(ImageView::of(still.pixels, static_cast<int>(still.width), static_cast<int>(still.height)),
                              target.bounds());
    } else {
        // Without a still the brief stands on black, never on whatever the target held before.
        target.fillRect(target.bounds(), Rgb{});
    }

    BriefLayout l;
    l.sw = w / 512.0;
    l.sh = h / 360.0;
    // At height 720, `sh` is 2 and the text scale 2.2.
    l.scale = 1.1 * l.sh;
    const BitmapFont& font = scene.panelFont;
    font.drawLine(target, L"Incoming data transfer ...", truncToInt(14 * l.sw), truncToInt(20 * l.sh), l.scale, kHeading);
    font.drawLine(target, L"Mission brief:", truncToInt(14 * l.sw), truncToInt(50 * l.sh), l.scale, kHeading);

    const std::wstring_view text = scene.mission.markedBriefing;
    const std::size_t revealed = briefRevealedCharacters(scene, nowMs);
    const Point cursor = typeBriefing(target, font, text, l, revealed);
    const std::uint64_t elapsed = nowMs >= scene.briefStartTick ? nowMs - scene.briefStartTick : 0;
    // Odd phases show the cursor: 300 ms give 4500 / 4000 = 1, shown, and 600 ms give 9000 / 4000
    // = 2, hidden. Multiplying first keeps the uneven phase length exact over time.
    if ((elapsed * kCursorPhases / kCursorPeriod) % 2 == 1) font.drawLine(target, L"*", cursor.x, cursor.y, l.scale, kHeading);

    // While text is still hidden, the pad prompt offers to reveal it and the keyboard footer reads
    // as loading.
    const bool hidden = revealed < briefVisibleCharacters(text);
    if (scene.menu.padInputActive) {
        // The pad prompt stands where the menus put theirs.
        drawControllerHints(target, scene.menu.menuFont,
                            {{PadButtonCode::South, hidden ? L"Reveal briefing" : L"Continue"}}, scene.menu.padFamily,
                            w, h - 40, h / 700.0);
    } else {
        drawKeyboardFooter(target, font, l, hidden);
    }
}

}  // namespace morvath

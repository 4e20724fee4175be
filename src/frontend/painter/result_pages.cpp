/*
 * Paints the pause page and the results, assessment and password pages, and supplies the footer
 * that the common menu frame also uses. The pause page scales from a 480 pixel height and pairs
 * the entry list with a panel chosen by the selected row. The result pages are laid out in 320 x
 * 240 design units, which Page maps into a 4:3 area of the window. Password and assessment text is
 * first built as a list of lines and then drawn, while the results page recomputes its counting
 * numbers from the menu's clock on each paint. Both page painters clear the canvas to black before
 * anything else.
 */
#include "frontend/painter/result_pages.h"

#include <algorithm>
#include <array>

#include "frontend/menu_navigation.h"
#include "frontend/painter/automap.h"
#include "render/controller_hints.h"
#include "render/viewport.h"

namespace morvath {

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
// The pause list.
constexpr Rgb kPauseSelectedFill{16, 94, 40};
constexpr Rgb kPauseFill{0, 32, 12};
constexpr Rgb kWeaponInHand{235, 235, 235};
constexpr Rgb kPauseSelectedText{51, 255, 102};
constexpr Rgb kPauseText{24, 130, 52};
// The result pages.
constexpr Rgb kPageGreen{51, 255, 51};
constexpr Rgb kPageRed{255, 32, 32};
constexpr Rgb kPasswordError{255, 48, 48};
constexpr Rgb kUnlitBar{0, 8, 0};
constexpr Rgb kBarTick{175, 190, 55};

// Sizes the weapon table in pauseRowPanel and limits which rows drawPausePage may mark as the
// weapon in hand.
constexpr std::uint32_t kPauseWeaponRows = 5;
constexpr std::uint32_t kPasswordLine = 16;  // symbols on one line of a password
// The bar heights and colours use the literals 39, 19 and 20, which go with this count and must
// change along with it.
constexpr std::uint32_t kResultBars = 40;
constexpr std::uint64_t kRowCountMs = 1500;  // each results row counts up for 1.5 s
// Stands in on the results page when the menu's threshold is 0.
constexpr std::uint32_t kDefaultPassThreshold = 50;

// Same order as menu.results; index 2, the mission result, is also read by assessmentPageLines.
constexpr std::array<const wchar_t*, 3> kResultLabels = {L"Creatures:", L"Secrets:", L"Mission:"};

// The clamp keeps the conversion within int's range; the fraction is dropped toward zero.
int trunc(double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); }

std::wstring percent(std::uint64_t value) { return std::to_wstring(value) + L"%"; }

// The 320 x 240 page fitted into the window.
struct Page {
    Rect area;
    double t = 0;  // text scale

    // Design units to window pixels: in an area 960 wide starting at 160, x(110) is 160 + 330 =
    // 490.
    int x(double designX) const { return area.left + trunc(designX * area.width() / 320.0); }
    int y(double designY) const { return area.top + trunc(designY * area.height() / 240.0); }
    // Each edge is converted on its own, so rectangles that share a design edge also share the
    // pixel edge, with no gap from rounding.
    Rect rect(int left, int top, int right, int bottom) const { return {x(left), y(top), x(right), y(bottom)}; }
};

// Centres within the page area, not the whole canvas, and measures at the same scale it draws
// with.
void centredLine(const Menu& menu, Canvas& canvas, const Page& page, std::wstring_view text, int designY, Rgb colour) {
    const int x = page.area.left + (page.area.width() - menu.menuFont.textWidth(text, page.t)) / 2;
    menu.menuFont.drawLine(canvas, text, x, page.y(designY), page.t, colour);
}

void appendEntries(std::vector<PageLine>& lines, const Menu& menu, const std::vector<std::wstring>& entries,
                   int firstY) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entries stand 20 units apart, so a first line at 155 is followed by 175. Capping the
        // index keeps the int arithmetic from overflowing.
        lines.push_back({entries[i], firstY + 20 * static_cast<int>(std::min<std::size_t>(i, 1'000'000)),
                         i == menu.selectedRow ? kWhite : kPageGreen});
    }
}

void drawPageLines(const Menu& menu, Canvas& canvas, const Page& page, const std::vector<PageLine>& lines) {
    for (const PageLine& line : lines) centredLine(menu, canvas, page, line.text, line.designY, line.colour);
}

void resultsPage(const Menu& menu, Canvas& canvas, const Page& page) {
    centredLine(menu, canvas, page, L"MISSION ASSESSMENT", 24, kPageGreen);
    const std::uint64_t now = nowMs(menu);
    // An opening time later than the clock counts as no time passed; the unsigned subtraction
    // would otherwise wrap to a huge value.
    const std::uint64_t elapsed = now > menu.resultsOpenedAt ? now - menu.resultsOpenedAt : 0;
    const std::uint32_t threshold = menu.passThreshold == 0 ? kDefaultPassThreshold : menu.passThreshold;
    for (std::uint32_t k = 0; k < kResultLabels.size(); ++k) {
        const int base = 48 * static_cast<int>(k);
        const std::uint32_t shown = shownResult(menu.results[k], k, elapsed, menu.resultsRevealed);
        // The colour follows the number being shown, so with a non-zero threshold a counting row
        // starts red and turns green once it reaches the threshold.
        const Rgb colour = shown < threshold ? kPageRed : kPageGreen;
        menu.menuFont.drawLine(canvas, kResultLabels[k], page.x(26), page.y(base + 70), page.t, colour);
        menu.menuFont.drawLine(canvas, percent(shown), page.x(110), page.y(base + 60), page.t, colour);
        const std::uint32_t lit = litResultBars(shown);
        for (std::uint32_t i = 0; i < kResultBars; ++i) {
            const int left = 110 + 4 * static_cast<int>(i);
            // Bars grow from 4 units to 26: bar 20 is 4 + 440 / 39 = 15 units high.
            const int height = 4 + 22 * static_cast<int>(i) / 39;
            // Bars share a base line and grow upward; unlit ones are still painted, in the dark
            // colour. Each is 2 units wide in a step of 4, and its tick goes below, in the gap to
            // its left.
            canvas.fillRect(page.rect(left, base + 85 - height, left + 2, base + 85), i < lit ? resultBarColour(i) : kUnlitBar);
            canvas.fillRect(page.rect(left - 2, base + 88, left - 1, base + 89), kBarTick);
        }
    }
}

// Passes the menu's clock on in seconds, so 1500 ms becomes 1.5.
void drawModel(const Menu& menu, Canvas& canvas, std::uint32_t id, bool optionSet, int x, int y, int width, int height) {
    menu.inventoryModels.draw(canvas, id, optionSet, x, y, width, height, static_cast<double>(nowMs(menu)) / 1000.0);
}

void pausePanel(const Menu& menu, Canvas& canvas, int x0, int panelWidth, int m, double s) {
    const int h = canvas.height();
    // The selected row alone decides which kind of panel is drawn; the list on the left does not
    // affect it.
    const PauseRowPanel panel = pauseRowPanel(menu.selectedRow);
    const BitmapFont& font = menu.menuFont;
    switch (panel.kind) {
        case PauseRowPanel::Weapon: {
            // The vertical bands are chosen not to meet: at height 480 the large model covers 10
            // to 240, the small one 244 to 364, and the text lines start at 384 and 412.
            drawModel(menu, canvas, panel.bigModel, false, x0, m, panelWidth, trunc(h * 0.48));
            drawModel(menu, canvas, panel.smallModel, false, x0, trunc(h * 0.51), panelWidth, trunc(h * 0.25));
            const PauseWeaponText text = pauseWeaponText(menu, panel.weapon);
            font.drawLine(canvas, text.state, x0, trunc(h * 0.8), s, kPauseSelectedText);
            font.drawLine(canvas, text.ammunition, x0, trunc(h * 0.86), s, kPauseText);
            break;
        }
        case PauseRowPanel::Batteries:
            drawModel(menu, canvas, panel.bigModel, false, x0, m, panelWidth, trunc(h * 0.68));
            font.drawLine(canvas, std::to_wstring(menu.batteries) + L" Available", x0, trunc(h * 0.79), s, kWhite);
            break;
        case PauseRowPanel::Mission: {
            font.drawLines(canvas, menu.missionText, x0, m, s * 0.75, kPauseSelectedText);
            // Keeps the map above the footer, whose top is 84 pixels from the bottom with pad
            // hints and 46 without.
            const int off = menu.padInputActive ? -84 : -48;
            const int top = m + trunc(h * 0.4);
            // The height is what remains down to that limit: at height 480 without a pad, 480 - 48
            // - 202 = 230.
            drawAutomapPanel(canvas, menu, x0, top, panelWidth, h + off - top, std::max(1, trunc(s * 1.5)));
            break;
        }
        case PauseRowPanel::SaveOrLoad:
            drawModel(menu, canvas, panel.bigModel, true, x0, m, panelWidth, trunc(h * 0.7));
            break;
        case PauseRowPanel::None: break;
    }
}

}  // namespace

std::vector<PageLine> passwordPageLines(const Menu& menu, const std::vector<std::wstring>& entries) {
    const std::wstring& typed = menu.typedPassword;
    std::vector<PageLine> lines = {{L"ENTER PASSWORD", 35, kPageGreen}, {typed.substr(0, kPasswordLine), 75, kPageGreen}};
    // The size test makes the substr start valid. The second line takes all the remaining symbols,
    // however many were typed.
    if (typed.size() > kPasswordLine) lines.push_back({typed.substr(kPasswordLine), 95, kPageGreen});
    // The message is part of the page here, so drawResultPage leaves out the footer that would
    // repeat it.
    if (!menu.statusText.empty()) lines.push_back({menu.statusText, 120, kPasswordError});
    appendEntries(lines, menu, entries, 155);
    return lines;
}

std::vector<PageLine> assessmentPageLines(const Menu& menu, const std::vector<std::wstring>& entries) {
    // A passed mission without a password falls back to the result line and the "MISSION COMPLETE"
    // title.
    const bool showPassword = menu.missionPassed && !menu.levelPassword.empty();
    const wchar_t* title = !menu.missionPassed ? L"MISSION FAILED" : (showPassword ? L"LEVEL PASSWORD" : L"MISSION COMPLETE");
    std::vector<PageLine> lines = {{title, 49, kPageGreen}};
    if (showPassword) {
        const std::wstring& password = menu.levelPassword;
        lines.push_back({password.substr(0, kPasswordLine), 79, kPageGreen});
        // A password of exactly 16 symbols adds an empty second line; with fewer, substr would
        // throw. Symbols past the 32nd are not shown.
        if (password.size() >= kPasswordLine) lines.push_back({password.substr(kPasswordLine, kPasswordLine), 99, kPageGreen});
    } else {
        lines.push_back({L"Mission: " + percent(menu.results[2]), 80, menu.missionPassed ? kPageGreen : kPageRed});
        if (!menu.missionPassed) lines.push_back({L"Required: " + percent(menu.passThreshold), 99, kPageRed});
    }
    appendEntries(lines, menu, entries, 145);
    return lines;
}

PauseWeaponText pauseWeaponText(const Menu& menu, std::uint32_t weapon) {
    // A weapon past the end reads as the last one. The ammunition array must not be empty, or size
    // - 1 would wrap; the owned and clip arrays use the same index.
    const std::size_t k = std::min<std::size_t>(weapon, menu.weaponAmmo.size() - 1);
    PauseWeaponText text;
    // Being selected takes precedence over the owned flag, which is then not consulted.
    text.state = k == menu.selectedWeapon ? L"Selected" : (menu.weaponOwned[k] ? L"Available" : L"Not available");
    text.ammunition = L"Ammunition " + std::to_wstring(menu.weaponAmmo[k]);
    if (menu.weaponClips[k] != 0) text.ammunition += L"   Clips " + std::to_wstring(menu.weaponClips[k]);
    return text;
}

PauseRowPanel pauseRowPanel(std::uint32_t row) {
    // Rows 0..4 list the weapons in the order the pause menu names them.
    static constexpr std::array<PauseRowPanel, kPauseWeaponRows> kWeapons = {{
        {PauseRowPanel::Weapon, 0, 0, 9},   // 9mm Pistol
        {PauseRowPanel::Weapon, 1, 1, 10},  // Shotgun
        {PauseRowPanel::Weapon, 4, 3, 13},  // Flamethrower
        {PauseRowPanel::Weapon, 2, 2, 11},  // Carbine
        {PauseRowPanel::Weapon, 3, 4, 14},  // Auto gun
    }};
    // Row order is not weapon order, so callers must compare the panel's weapon number and not the
    // row.
    if (row < kWeapons.size()) return kWeapons[row];
    if (row == 5) return {PauseRowPanel::Batteries, 0, 7, 0};
    if (row == 6) return {PauseRowPanel::Mission, 0, 0, 0};
    if (row == 7) return {PauseRowPanel::SaveOrLoad, 0, 5, 0};
    // Rows past 7 get a default panel.
    return {};
}

std::uint32_t shownResult(std::uint32_t value, std::uint32_t row, std::uint64_t elapsedMs, bool revealed) {
    // Once revealed, or after the whole reveal time, the final value is returned without counting.
    if (revealed || elapsedMs >= kResultsRevealMs) return value;
    // Row k starts counting k * 1500 ms after the page opens. The subtraction is signed so that a
    // row still waiting goes negative and clamps to 0.
    const std::int64_t counted = static_cast<std::int64_t>(elapsedMs) - static_cast<std::int64_t>(kRowCountMs * row);
    const std::int64_t part = std::clamp<std::int64_t>(counted, 0, kRowCountMs);
    // Row 1 with value 80 at 2250 ms has counted for 750 ms and shows 750 * 80 / 1500 = 40.
    return static_cast<std::uint32_t>(part * value / static_cast<std::int64_t>(kRowCountMs));
}

std::uint32_t litResultBars(std::uint32_t shown) {
    // 80 percent lights 32 bars and 2 percent lights none. The 64-bit product cannot overflow, and
    // values above 100 stop at 40.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{shown} * kResultBars / 100, kResultBars));
}

Rgb resultBarColour(std::uint32_t bar) {
    // The first half runs from red at bar 0 to yellow at bar 19 by raising green.
    if (bar < 20) return {255, static_cast<std::uint8_t>(255 * bar / 19), 0};
    // The second half starts at yellow again on bar 20 and lowers red until bar 39 is pure green;
    // the cap keeps 39 - bar from wrapping.
    return {static_cast<std::uint8_t>(255 * (39 - std::min<std::uint32_t>(bar, 39)) / 19), 255, 0};
}

FooterPlacement footerPlacement(int width, int height, bool padInputActive, bool statusShown) {
    // Pad hints need the space at the bottom, so the footer moves up: at height 600 its box is 516
    // to 554 instead of 554 to 592. A status message hides the hints on the common frame and keeps
    // the lower place.
    const int off = padInputActive && !statusShown ? -46 : -8;
    return {{width / 12, height + off - 38, 11 * width / 12, height + off}, padInputActive ? height / 800.0 : height / 700.0};
}

void drawFooter(const Menu& menu, Canvas& canvas, const std::wstring& text, int width, int height) {
    // The menu's status decides just the placement; the text itself is the caller's choice.
    const FooterPlacement footer = footerPlacement(width, height, menu.padInputActive, !menu.statusText.empty());
    menu.menuFont.drawWrapped(canvas, text, footer.rect, footer.scale, kWhite, true);
}

void drawPausePage(const Menu& menu, Canvas& canvas, const std::vector<std::wstring>& entries,
                   const std::wstring& helpText) {
    const int w = canvas.width();
    const int h = canvas.height();
    const double s = h / 480.0;
    // At height 480 the margin is 10, the row pitch 23 and the list 164 wide.
    const int m = trunc(s * 10);
    const int pitch = trunc(s * 23);
    const int listWidth = trunc(s * 164);
    canvas.fillRect(canvas.bounds(), kBlack);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool selected = i == menu.selectedRow;
        // Worked out in double and clamped by trunc, so a large index cannot overflow int.
        const int y = trunc(m + static_cast<double>(i) * pitch);
        // Two pixels of each pitch stay black as a gap between rows.
        canvas.fillRect({m, y, m + listWidth, y + pitch - 2}, selected ? kPauseSelectedFill : kPauseFill);
        Rgb colour = selected ? kPauseSelectedText : kPauseText;
        // The row limit matters because the Mission row's panel also carries weapon 0 and would
        // match when weapon 0 is in hand. This colour replaces the selected one, and the fill
        // still shows the selection.
        if (i < kPauseWeaponRows && pauseRowPanel(static_cast<std::uint32_t>(i)).weapon == menu.selectedWeapon)
            colour = kWeaponInHand;
        menu.menuFont.drawLine(canvas, entries[i], m + trunc(s * 4), y + 2, s, colour);
    }
    // The panel takes the space right of the list: at 640 x 480 it starts at 189 and is 441 wide.
    const int x0 = m + listWidth + trunc(s * 15);
    pausePanel(menu, canvas, x0, w - x0 - m, m, s);
    drawFooter(menu, canvas, menu.statusText.empty() ? helpText : menu.statusText, w, h);
    if (menu.padInputActive) {
        drawControllerHints(canvas, menu.menuFont, {{100, L"Select"}, {0, L"Use / select"}, {1, L"Resume"}},
                            menu.padFamily, w, h - trunc(s * 25), s * 0.7);
    }
}

void drawResultPage(const Menu& menu, Canvas& canvas, const std::vector<std::wstring>& entries,
                    const std::wstring& helpText) {
    const int w = canvas.width();
    const int h = canvas.height();
    // The black stays visible around the 4:3 area and behind the page when there is no usable
    // backdrop.
    canvas.fillRect(canvas.bounds(), kBlack);
    Page page;
    page.area = fitAspectRect(w, h, 4, 3);
    // A page 240 pixels high gives a text scale of 0.75.
    page.t = page.area.height() / 320.0;
    const MenuPicture& backdrop = menu.menuBackdrop;
    // A backdrop with a zero side or too few pixels is skipped, so the stretch stays inside the
    // buffer.
    if (backdrop.width > 0 && backdrop.height > 0 && backdrop.pixels.size() >= std::size_t{backdrop.width} * backdrop.height) {
        canvas.stretchNearest(ImageView::of(backdrop.pixels, static_cast<int>(backdrop.width), static_cast<int>(backdrop.height)),
                              page.area);
    }
    const bool password = menu.screen == "password";
    if (password) {
        drawPageLines(menu, canvas, page, passwordPageLines(menu, entries));
    } else if (menu.screen == "results") {
        resultsPage(menu, canvas, page);
    } else {
        drawPageLines(menu, canvas, page, assessmentPageLines(menu, entries));
    }
    // A password status already stands in red among the page lines; in the other cases the footer
    // shows the status or, failing that, the help.
    if (!(password && !menu.statusText.empty()))
        drawFooter(menu, canvas, menu.statusText.empty() ? helpText : menu.statusText, w, h);
    if (menu.padInputActive) {
        std::vector<ControllerHint> hints;
        if (password) hints = {{0, L"Enter"}, {1, L"Back"}};
        else if (menu.screen == "results") hints = {{0, L"Continue"}};
        else hints = {{100, L"Select"}, {0, L"Confirm"}};
        // Pixels per design unit, so the hints scale with the page while their position is
        // measured from the window's bottom.
        const double unit = page.area.height() / 240.0;
        drawControllerHints(canvas, menu.menuFont, hints, menu.padFamily, w, h - trunc(unit * 23), unit * 0.65);
    }
}

}  // namespace morvath

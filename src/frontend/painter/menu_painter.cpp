/*
 * Draws the open menu back to front: backdrop, arena preview, title, entry rows, bars, panels,
 * footer and pad hints. drawMenu builds the entry list and the help text first, then either hands
 * both to the pause or result painter and returns, or runs the common frame. Row positions come
 * from one MenuRows layout shared by the rows, the preview, the warning and the field-of-view bar,
 * so these must keep using the same values to stay aligned. Most sizes scale with the canvas
 * height, with 600 pixels as scale 1. drawMenuLayer runs the same painting in a smaller corner of
 * a target.
 */
#include "frontend/painter/menu_painter.h"

#include <algorithm>
#include <array>
#include <cwctype>

#include "frontend/input/menu_pointer.h"
#include "frontend/painter/arena_preview.h"
#include "frontend/painter/automap.h"
#include "frontend/painter/result_pages.h"
#include "frontend/painter/text_panels.h"
#include "frontend/screens/entry_help.h"
#include "frontend/screens/screen_entries.h"
#include "render/controller_hints.h"

namespace morvath {

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kSelectedFill{10, 65, 25};
constexpr Rgb kSelectedText{235, 255, 235};
constexpr Rgb kRowText{51, 210, 90};
constexpr Rgb kFovTrack{12, 50, 22};
constexpr Rgb kFovFill{60, 220, 95};
constexpr Rgb kVersionColour{51, 140, 70};

// fieldOfViewBar divides by the distance between these two bounds, so they must differ.
constexpr std::uint32_t kFovLowest = 50;
constexpr std::uint32_t kFovHighest = 110;
constexpr std::uint32_t kFovRow = 5;  // the bar lies under the fifth row
// Rows below this index on "controller-bindings" index padBindings and kPadActionNames; later rows
// are drawn as ordinary labels.
constexpr std::uint32_t kPadActionRows = 9;

constexpr const wchar_t* kGeneralHint = L"Arrow keys: select/change   Enter: confirm   Esc: back";
constexpr const wchar_t* kOptionsKeyHint = L"   F1: Options";
constexpr const wchar_t* kFunSkullWarning = L"Enabling any Fun Skull makes the run unscored.";

// The Skull icon: 12 rows of 16 cells; each character but '.' picks one of five brushes.
constexpr std::array<const char*, 12> kSkullIcon = {
    "....########....", "..##++++++**##..", ".#++++***+++++#.", "#++++++#####+++#",
    "#+++###:::::##+#", ".####:::::###++#", ".....#####+o#++#", "........#+###++#",
    "........##++##+#", ".........#o*o##.", ".........######.", "..........####..",
};
// Must match the length of the icon's strings, since drawSkullIcon indexes each string up to this
// count.
constexpr int kSkullColumns = 16;
constexpr int kSkullRows = 12;

struct SkullBrush {
    char symbol;
    Rgb enabled;
    Rgb disabled;
};
// '.' has no brush, so those cells are left unpainted and the backdrop shows through.
constexpr std::array<SkullBrush, 5> kSkullBrushes = {{
    {'#', {15, 29, 24}, {7, 14, 12}},
    {':', {45, 76, 60}, {22, 38, 30}},
    {'+', {91, 144, 115}, {45, 72, 57}},
    {'*', {155, 217, 176}, {77, 108, 88}},
    {'o', {211, 240, 208}, {105, 120, 104}},
}};

// Rounds toward zero. The clamp comes first because converting a double outside int's range is
// undefined.
int trunc(double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); }

bool isResultPage(const ScreenId& s) { return s == "results" || s == "assessment" || s == "password"; }

// Skips a picture with a zero side or with fewer pixels than its size claims, so the stretch does
// not read past the buffer.
void drawPicture(Canvas& canvas, const MenuPicture& picture, const Rect& target) {
    if (picture.width == 0 || picture.height == 0 || picture.pixels.size() < std::size_t{picture.width} * picture.height) return;
    canvas.stretchNearest(ImageView::of(picture.pixels, static_cast<int>(picture.width), static_cast<int>(picture.height)),
                          target);
}

// (x, y) is the top-left corner; the icon spans 16 * cell by 12 * cell pixels.
void drawSkullIcon(Canvas& canvas, int x, int y, int cell, bool enabled) {
    for (int r = 0; r < kSkullRows; ++r) {
        for (int c = 0; c < kSkullColumns; ++c) {
            const char symbol = kSkullIcon[static_cast<std::size_t>(r)][c];
            for (const SkullBrush& brush : kSkullBrushes) {
                if (brush.symbol != symbol) continue;
                canvas.fillRect(Rect::ofSize(x + c * cell, y + r * cell, cell, cell), enabled ? brush.enabled : brush.disabled);
            }
        }
    }
}

// The difficulty the " *" marker points at: the co-op session's while one runs.
std::uint32_t activeDifficulty(const Menu& menu) { return menu.coopActive ? menu.coopDifficulty : menu.difficulty; }

void drawRows(const Menu& menu, Canvas& canvas, const std::vector<std::wstring>& entries, const MenuRows& layout) {
    const int w = canvas.width();
    const int h = canvas.height();
    const double s = h / 600.0;
    const ScreenId& screen = menu.screen;
    const int lineH = layout.rowHeight;
    const MenuRowMetrics metrics = menuRowMetrics(screen, lineH, h);
    // Runs parallel to the entries: row i shows skull skulls[i], and rows past the end of this
    // list get no icon.
    const std::vector<std::uint32_t> skulls = isSkullScreen(screen) ? skullsForScreen(screen) : std::vector<std::uint32_t>{};
    const BitmapFont& font = menu.menuFont;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        int y = layout.top + static_cast<int>(i) * lineH;
        // Opens a gap between the first and second rows for the arena preview, which drawMenu
        // paints there with the same band height.
        if (screen == "survival" && i > 0) y += survivalPreviewBand(h);
        const bool selected = i == menu.selectedRow;
        // On "main" the selection shows through the "> " prefix and the text colour instead of a
        // filled bar.
        if (selected && screen != "main") canvas.fillRect({w / 8, y, 7 * w / 8, y + lineH}, kSelectedFill);
        if (screen == "controller-bindings" && i < kPadActionRows) {
            // A binding row is drawn as a pad hint in place of its label, so the fill behind it is
            // what marks the selection.
            const std::vector<ControllerHint> hint = {{menu.padBindings[i], kPadActionNames[i]}};
            drawControllerHints(canvas, font, hint, menu.padFamily, w, y + metrics.hintTop, s);
            continue;
        }
        std::wstring label = (selected ? L"> " : L"  ") + entries[i];
        // The marker joins the label before it is measured, so centring takes it into account.
        if (screen == "difficulty" && i == activeDifficulty(menu)) label += L" *";
        const Rgb colour = selected ? kSelectedText : kRowText;
        const int textWidth = font.textWidth(label, metrics.entryScale);
        // Centres text 16 * entryScale pixels high: a 30 pixel row at scale 1 starts its text 7
        // pixels down.
        const int textY = y + (lineH - trunc(metrics.entryScale * 16)) / 2;
        if (i < skulls.size()) {
            // Icon, gap and label are centred as one block: width 800, label 200 and block 39 give
            // x = 280.
            const int x = (w - (textWidth + metrics.iconBlock)) / 2;
            const std::uint32_t skull = skulls[i];
            // The shift binds tighter than &, so this tests bit number `skull`: mask 8 enables
            // skull 3.
            drawSkullIcon(canvas, x, y + metrics.iconTop, metrics.iconCell, (menu.skullMask >> skull & 1u) != 0);
            font.drawLine(canvas, label, x + metrics.iconBlock, textY, metrics.entryScale, colour);
        } else {
            font.drawLine(canvas, label, (w - textWidth) / 2, textY, metrics.entryScale, colour);
        }
    }
}

void drawVersionLabel(const Menu& menu, Canvas& canvas) {
    const double scale = versionLabelScale(menu.menuFont, canvas.height());
    // The scale is 0 when the font has no line height, and then there is nothing to draw.
    if (scale <= 0) return;
    const int width = menu.menuFont.textWidth(kGameVersion, scale);
    const int height = trunc(menu.menuFont.lineHeight * scale);
    menu.menuFont.drawLine(canvas, kGameVersion, canvas.width() - 12 - width, canvas.height() - 8 - height, scale,
                           kVersionColour);
}

// The common frame's screen panels, in their order: the mission text with the automap, then the
// other text blocks and the credits.
void drawPanels(const Menu& menu, Canvas& canvas, int rowPitch) {
    const int w = canvas.width();
    const int h = canvas.height();
    drawTextPanels(menu, canvas, w, h, rowPitch);
    const int pen = std::max(1, h / 320);
    if (menu.screen == "map") {
        // Starts where the title's box ends and stops 56 pixels above the bottom: at height 600 it
        // runs from 120 to 544.
        drawAutomapPanel(canvas, menu, w / 8, h / 5, 3 * w / 4, h - 56 - h / 5, pen);
    } else if (menu.screen == "mission") {
        // Begins slightly above the middle, at 276 for height 600, and ends at the same 544 as on
        // "map".
        const int top = h / 2 - trunc(h * 0.04);
        drawAutomapPanel(canvas, menu, w / 8, top, 3 * w / 4, h - 56 - top, pen);
    }
}

}  // namespace

MenuRowMetrics menuRowMetrics(const ScreenId& screen, int lineH, int height) {
    const double s = height / 600.0;
    MenuRowMetrics m;
    // "main" and the Skull screens shrink text to the row pitch: 12 pixel rows at height 600 give
    // 0.75, so 16 units of text fill the row exactly.
    m.entryScale = screen == "main" || isSkullScreen(screen) ? std::min(lineH * 0.0625, s) : s;
    // Integer steps with a floor of 1, so tiny rows still get an icon: pitch 27 gives 1, pitch 28
    // gives 2.
    m.iconCell = lineH / 14 < 2 ? 1 : lineH / 14;
    m.iconGap = std::max(lineH / 4, 4);
    // For pitch 30 this is 16 * 2 + 7 = 39 pixels.
    m.iconBlock = kSkullColumns * m.iconCell + m.iconGap;
    m.iconTop = (lineH - kSkullRows * m.iconCell) / 2;
    m.hintTop = (lineH - trunc(s * 20)) / 2;
    return m;
}

std::wstring menuTitle(const ScreenId& screen) {
    if (screen == "main") return {};
    std::wstring title;
    // Ids not named here become their own title, so "controller-bindings" reads
    // "CONTROLLER-BINDINGS".
    if (screen == "survival-skulls") title = L"Creature Skulls";
    else if (screen == "scoring-skulls") title = L"Scoring Skulls";
    else if (screen == "fun-skulls") title = L"Fun Skulls";
    else if (screen == "survival-history") title = L"Run History";
    else for (const char c : screen) title.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    for (wchar_t& c : title) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return title;
}

FieldOfViewBar fieldOfViewBar(int width, int top, int lineH, std::uint32_t fov) {
    const int x0 = width / 3;
    const int length = std::max(width / 3, 1);
    // The lower edge of the fifth row; the bar takes three pixel lines just above it.
    const int bottom = top + static_cast<int>(kFovRow) * lineH;
    // Clamping before the subtraction keeps an unsigned value below 50 from wrapping round.
    const std::int64_t degrees = std::clamp(fov, kFovLowest, kFovHighest) - kFovLowest;
    // With a 300 pixel track, 80 degrees gives 30 * 300 / 60 = 150 pixels.
    const int filled = static_cast<int>(degrees * length / (kFovHighest - kFovLowest));
    return {{x0, bottom - 4, x0 + length, bottom - 1}, {x0, bottom - 4, x0 + filled, bottom - 1}};
}

std::wstring footerText(const Menu& menu, const std::wstring& helpText) {
    if (!menu.statusText.empty()) return menu.statusText;
    std::wstring text = helpText;
    // On "main" with the keyboard this leaves the text non-empty even without help, so the general
    // hint is not used there.
    if (menu.screen == "main" && !menu.padInputActive) text += kOptionsKeyHint;
    return text.empty() ? kGeneralHint : text;
}

std::vector<ControllerHint> menuHints(const ScreenId& screen) {
    if (screen == "main") return {{PadButtonCode::DirectionPad, L"Navigate"}, {0, L"Confirm"}, {3, L"Options"}};
    if (screen == "controller-bindings") return {{PadButtonCode::DirectionPad, L"Choose"}, {0, L"Assign"}, {1, L"Back"}};
    return {{PadButtonCode::DirectionPad, L"Navigate"}, {0, L"Confirm"}, {1, L"Back"}};
}

double versionLabelScale(const BitmapFont& font, int height) {
    if (font.lineHeight == 0) return 0;
    // Height 960 asks for 20 pixels, a scale of 1.25 for a 16 pixel font; below 624 the floor of
    // 12 applies.
    return std::max(12, height / 48) / static_cast<double>(font.lineHeight);
}

void drawMenu(const Menu& menu, Canvas& canvas) {
    const int w = canvas.width();
    const int h = canvas.height();
    const ScreenId& screen = menu.screen;
    const std::vector<std::wstring> list = entries(menu);
    // A selected row past the list gives an empty entry text instead of an out-of-range read.
    const std::wstring help =
        entryHelpText(menu, menu.selectedRow < list.size() ? std::wstring_view(list[menu.selectedRow]) : std::wstring_view());

    if (screen == "pause") {
        drawPausePage(menu, canvas, list, help);
        return;
    }
    if (isResultPage(screen)) {
        drawResultPage(menu, canvas, list, help);
        return;
    }

    // "mission" gets plain black; picture 0 belongs to "main" and picture 1 to the other screens.
    if (screen == "mission") canvas.fillRect(canvas.bounds(), kBlack);
    else drawPicture(canvas, menu.menuPictures[screen == "main" ? 0 : 1], canvas.bounds());

    const MenuRows layout = menuLayout(screen, h, static_cast<std::uint32_t>(list.size()));
    if (screen == "survival") drawArenaPreview(menu, canvas, w, layout.top + layout.rowHeight, survivalPreviewBand(h));

    const double s = h / 600.0;
    if (screen != "main") menu.menuFont.drawWrapped(canvas, menuTitle(screen), {w / 8, h / 10, 7 * w / 8, h / 5}, s, kWhite, true);

    // These two screens show their panel in place of the rows, though their entries still feed the
    // layout and the help.
    if (screen != "map" && screen != "credits") drawRows(menu, canvas, list, layout);

    if (screen == "fun-skulls") {
        const int top = layout.top + static_cast<int>(list.size()) * layout.rowHeight + 4;
        menu.menuFont.drawWrapped(canvas, kFunSkullWarning, {w / 10, top, 9 * w / 10, h - 52}, h / 700.0, kWhite, true);
    }
    if (screen == "graphics") {
        // Painted after the rows, because the fifth row's highlight would otherwise cover the bar.
        const FieldOfViewBar bar = fieldOfViewBar(w, layout.top, layout.rowHeight, menu.fov);
        canvas.fillRect(bar.track, kFovTrack);
        canvas.fillRect(bar.filled, kFovFill);
    }

    drawPanels(menu, canvas, layout.rowHeight);

    if (screen == "main") drawVersionLabel(menu, canvas);

    drawFooter(menu, canvas, footerText(menu, help), w, h);
    // A status message takes the hints' place; footerPlacement uses the same condition to raise
    // the footer and make room for them.
    if (menu.padInputActive && menu.statusText.empty())
        drawControllerHints(canvas, menu.menuFont, menuHints(screen), menu.padFamily, w, h - 40, h / 700.0);
}

void drawMenuLayer(Scene& scene, Canvas& target, int width, int height) {
    width = std::clamp(width, 0, target.width());
    height = std::clamp(height, 0, target.height());
    if (width == target.width() && height == target.height()) {
        drawMenu(scene.menu, target);
        return;
    }
    // Must come before the span is sized, since height - 1 would turn negative for an empty area.
    if (width == 0 || height == 0) return;
    // A canvas over the target's own rows, so the menu is laid out for the smaller size.
    const std::size_t words = static_cast<std::size_t>(target.stride()) * static_cast<std::size_t>(height - 1) +
                              static_cast<std::size_t>(width);
    // The part shares the target's pixels and keeps its stride, so rows land in place. The last
    // row needs just `width` words: stride 800 and 640 x 480 give 800 * 479 + 640 = 383840.
    Canvas part(std::span<std::uint32_t>(target.row(0), words), width, height, target.stride());
    drawMenu(scene.menu, part);
}

}  // namespace morvath

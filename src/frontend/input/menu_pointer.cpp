/*
 * Turns pointer positions into menu row numbers and acts on them. hover and click both ask rowAt,
 * which picks one of three geometries by screen name and yields -1 off the rows. hover only moves
 * the selection, while click selects the row and then passes Enter to handleKey, so mouse and
 * keyboard share one path. The field-of-view slider is the exception: click sets and stores its
 * value here. menuLayout supplies the row positions for the ordinary list screens.
 */
#include "frontend/input/menu_pointer.h"

#include <algorithm>
#include <cmath>

#include "frontend/input/menu_keys.h"
#include "frontend/screens/screen_entries.h"
#include "frontend/settings_file.h"

namespace morvath {

namespace {

// Counted from 0 on "graphics"; click and onFieldOfViewSlider both depend on it matching that
// screen's entry order.
constexpr std::uint32_t kFovRow = 4;
constexpr std::int64_t kFovLowest = 50;
constexpr std::int64_t kFovSpan = 60;  // 50..110 degrees
constexpr std::int64_t kFovStep = 5;

// The two branches meet at 540 (540 / 27 = 20), and the cap of 34 is reached from height 918.
std::int32_t defaultRowHeight(std::int64_t height) {
    return height < 540 ? 20 : static_cast<std::int32_t>(std::min<std::int64_t>(height / 27, 34));
}

// The lower bound is applied last, so a quotient of 0 on a crowded screen becomes 1 and rowBelow
// never divides by zero.
std::int32_t between(std::int64_t value, std::int64_t low, std::int64_t high) {
    return static_cast<std::int32_t>(std::max(std::min(value, high), low));
}

// A row counted down from `first`, or -1 above it.
std::int64_t rowBelow(std::int64_t y, std::int64_t first, std::int64_t rowHeight) {
    // The test is needed because integer division truncates toward zero: a pixel just above
    // `first` would otherwise count as row 0.
    return y >= first ? (y - first) / rowHeight : -1;
}

// "password" and "assessment" lay their rows out on a centred 4:3 page.
std::int64_t pageRow(const Menu& menu, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    // For 1920x1080 the page is 1440x1080 with left 240 and scale 4.5, so rows are 90 high and
    // "password" starts at 697 (155 * 4.5, truncated).
    std::int64_t areaWidth = width;
    std::int64_t areaHeight = 3 * width / 4;
    if (3 * width > 4 * height) {
        areaWidth = 4 * height / 3;
        areaHeight = height;
    }
    const std::int64_t left = (width - areaWidth) / 2;
    const std::int64_t areaTop = (height - areaHeight) / 2;
    const double scale = static_cast<double>(std::max<std::int64_t>(areaHeight, 1)) / 240.0;
    const std::int64_t rowHeight = std::max<std::int64_t>(static_cast<std::int64_t>(20 * scale), 1);
    const double firstRow = menu.screen == "password" ? 155.0 : 145.0;  // on the 240-line page
    const std::int64_t first = areaTop + static_cast<std::int64_t>(firstRow * scale);
    if (x < left || x >= left + std::max<std::int64_t>(areaWidth, 1)) return -1;
    return rowBelow(y, first, rowHeight);
}

// "pause" keeps its rows in a column at the left.
std::int64_t pauseRow(std::int64_t x, std::int64_t y, std::int64_t height) {
    const double scale = static_cast<double>(height) / 480.0;
    // Serves as both the left margin and the top of the first row.
    const auto edge = static_cast<std::int64_t>(10 * scale);
    const std::int64_t rowHeight = std::max<std::int64_t>(static_cast<std::int64_t>(23 * scale), 1);
    if (x < edge || x > static_cast<std::int64_t>(174 * scale)) return -1;
    return rowBelow(y, edge, rowHeight);
}

std::int64_t listRow(const Menu& menu, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                     std::uint32_t count) {
    const MenuRows rows = menuLayout(menu.screen, static_cast<std::int32_t>(height), count);
    if (menu.screen == "survival") {
        // The preview band lies between row 0 and row 1. At height 1080 row 0 covers 216..249 and
        // the band 250..637, which hits nothing; y = 638 is moved up by 388 to 250 and gives row
        // 1.
        const std::int64_t bandTop = std::int64_t{rows.top} + rows.rowHeight;
        const std::int64_t band = survivalPreviewBand(static_cast<std::int32_t>(height));
        if (y >= bandTop && y < bandTop + band) return -1;
        if (y >= bandTop + band) y -= band;
    }
    if (!(width / 8 < x && x < 7 * width / 8)) return -1;
    return rowBelow(y, rows.top, rows.rowHeight);
}

bool isCoopGuestPage(const Menu& menu) {
    return menu.coopActive && !menu.coopHost && (menu.screen == "coop-scores" || menu.screen == "coop-results");
}

}  // namespace

// The count only matters on "main" and the skull screens, where rows shrink to fit above 52 pixels
// kept free at the bottom. On "main" at height 1080 the top is 766, so 10 entries get (1080 - 766
// - 52) / 10 = 26 pixels each. A count of 0 is treated as 1 to keep the division valid.
MenuRows menuLayout(const ScreenId& screen, std::int32_t height, std::uint32_t entryCount) {
    const std::int64_t h = height;
    const std::int32_t b = defaultRowHeight(h);
    const std::int64_t count = std::max<std::int64_t>(entryCount, 1);
    if (screen == "main") {
        const std::int64_t top = h * 71 / 100;
        return {static_cast<std::int32_t>(top), between((h - top - 52) / count, 1, b)};
    }
    if (screen == "survival") return {static_cast<std::int32_t>(h / 5), between(h / 23, 1, b)};
    if (screen == "fun-skulls" || screen == "scoring-skulls") {
        return {static_cast<std::int32_t>(h / 5), between((4 * h / 5 - 52) / count, 1, b)};
    }
    return {static_cast<std::int32_t>(h / 5), b};
}

std::int32_t survivalPreviewBand(std::int32_t height) { return static_cast<std::int32_t>(36 * std::int64_t{height} / 100); }

std::int32_t rowAt(const Menu& menu, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    const auto count = static_cast<std::uint32_t>(entries(menu).size());
    std::int64_t row = -1;
    if (menu.screen == "password" || menu.screen == "assessment") {
        row = pageRow(menu, x, y, width, height);
    } else if (menu.screen == "pause") {
        row = pauseRow(x, y, height);
    } else {
        row = listRow(menu, x, y, width, height, count);
    }
    // The geometry knows no last row, so a point below the list is rejected here; an empty list
    // always gives -1.
    return row >= 0 && row < count ? static_cast<std::int32_t>(row) : -1;
}

// Returns true only when the selection changed, so resting on the selected row neither repeats the
// sound nor clears the status text.
bool hover(Menu& menu, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    menu.menuSound = MenuSound::None;
    if (menu.keyRebindAction >= 0 || menu.padRebindAction >= 0 || menu.coopEditField >= 0) return false;
    if (menu.screen == "results" || menu.screen == "credits" || isCoopGuestPage(menu)) return false;
    const std::int32_t row = rowAt(menu, x, y, width, height);
    if (row < 0 || static_cast<std::uint32_t>(row) == menu.selectedRow) return false;
    menu.selectedRow = static_cast<std::uint32_t>(row);
    menu.statusText.clear();
    menu.menuSound = MenuSound::Move;
    return true;
}

MenuCommand click(Menu& menu, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    menu.menuSound = MenuSound::None;
    if (menu.screen == "results") return handleKey(menu, MenuKey::Enter);
    // Comes before the row lookup so that the button itself answers the waiting binding, wherever
    // the pointer is.
    if (menu.keyRebindAction >= 0) return handleKey(menu, MenuKey::LeftMouse);
    const std::int32_t row = rowAt(menu, x, y, width, height);
    if (row < 0) return MenuCommandCode::None;
    menu.selectedRow = static_cast<std::uint32_t>(row);
    if (menu.screen == "graphics" && menu.selectedRow == kFovRow) {
        // The slider spans the middle third of the width. At width 1920, x = 960 gives 320 * 60 /
        // 640 / 5 = 6 steps, hence 80 degrees; points left or right of the third clamp to 50 and
        // 110.
        const std::int64_t third = width / 3;
        const double slider = static_cast<double>(x - third) * kFovSpan / std::max<std::int64_t>(third, 1) / kFovStep;
        const double steps = std::round(slider);  // halves away from zero
        const auto fov = static_cast<std::uint32_t>(
            steps < 0 ? kFovLowest : kFovLowest + std::min<double>(kFovStep * steps, kFovSpan));
        // Clicking the current value again writes no settings and plays no sound.
        if (fov == menu.fov) return MenuCommandCode::None;
        menu.fov = fov;
        menu.menuSound = MenuSound::Move;
        storeSettings(menu);
        return MenuCommandCode::SettingsChanged;
    }
    return handleKey(menu, MenuKey::Enter);
}

// Tests the height only, not x. Passing 0 entries is fine because the "graphics" layout ignores
// the count.
bool onFieldOfViewSlider(const Menu& menu, std::int32_t y, std::int32_t height) {
    if (menu.screen != "graphics") return false;
    const MenuRows rows = menuLayout(menu.screen, height, 0);
    const std::int64_t top = std::int64_t{rows.top} + std::int64_t{kFovRow} * rows.rowHeight;
    return y >= top && y < top + rows.rowHeight;
}

}  // namespace morvath

/*
 * Builds the text blocks of the menu's text screens from the current Menu state and draws them
 * wrapped through the menu font. drawTextPanels is the entry point: it sends the credits to their
 * own clipped, scrolling path, and otherwise asks panelFor for a text, rectangle, scale and
 * alignment chosen by screen name. The text builders only read the menu, so a changed selection
 * shows on the next draw. Texts that depend on the page-text service come out empty or with
 * default values when none is plugged in.
 */
#include "frontend/painter/text_panels.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/system/utf8.h"
#include "scene/achievement_store.h"
#include "scene/menu_page_texts.h"

namespace morvath {

namespace {

constexpr Rgb kPanelColour{255, 255, 255};
// Shown as the total in achievementText; it is a fixed number, not a sum over the achievement
// table.
constexpr std::uint32_t kPointsOfAll = 1500;
// The product line, version and makers above the credits file.
constexpr const wchar_t* kCreditsTitle = L"Morvath: Brenvilled\r\n";
constexpr const wchar_t* kCreditsMakers = L"The Morvath native-port project";

std::wstring number(std::uint64_t value) { return std::to_wstring(value); }

// The position inside a list of `count` (count > 0): positions past the end show the last entry.
std::size_t within(std::uint32_t position, std::size_t count) { return std::min<std::size_t>(position, count - 1); }

// Without a page-text service the result is a default AchievementInfo, so callers need no null
// check of their own.
AchievementInfo achievementInfo(const Menu& menu, std::uint32_t id) {
    return menu.services.pageTexts ? menu.services.pageTexts->achievement(id) : AchievementInfo{};
}

// A panel of the table: the text, its rectangle, scale and alignment.
struct Panel {
    std::wstring text;
    Rect rect;
    double scale = 0;
    // Centring is the default; only the mission text turns it off.
    bool centred = true;
};

// The text panel of the screen, if it has one.
bool panelFor(const Menu& menu, int w, int h, Panel& panel) {
    // Fills `panel` and returns true for a screen with a block, and leaves it untouched otherwise.
    // A screen whose text is empty still returns true.
    const ScreenId& s = menu.screen;
    // Left, top, right and bottom in window pixels, by integer division: 1280 x 720 gives 128,
    // 360, 1152, 665. The scale below follows the height alone, about 1.11 there.
    const Rect lower{w / 10, h / 2, 9 * w / 10, h - 55};
    const double small = h / 650.0;
    if (s == "mission") {
        panel = {menu.missionText, {w / 8, h / 6, 7 * w / 8, h / 2}, h / 700.0, false};
    } else if (s == "coop-lobby") {
        panel = {menu.coopLobbyText, {w / 10, h / 2, 9 * w / 10, h - 100}, h / 650.0};
    } else if (s == "coop-scores" || s == "coop-results") {
        panel = {menu.coopScoresText, {w / 10, h / 2, 9 * w / 10, h - 100}, h / 650.0};
    } else if (s == "replays") {
        panel = {replayPanelText(menu), lower, small};
    } else if (s == "stats") {
        panel = {menu.services.pageTexts ? menu.services.pageTexts->statsText(menu) : std::wstring(), lower, small};
    } else if (s == "unlocked achievements") {
        panel = {unlockedAchievementText(menu), lower, small};
    } else if (s == "achievements") {
        // The tables that need more lines start higher than `lower`: at 2/5 of the height here, at
        // 1/3 for the two Survival screens.
        panel = {achievementText(menu), {w / 10, 2 * h / 5, 9 * w / 10, h - 55}, small};
    } else if (s == "survival-history") {
        panel = {runHistoryText(menu), {w / 10, h / 3, 9 * w / 10, h - 55}, small};
    } else if (s == "survival results") {
        panel = {survivalResultsText(menu), {w / 10, h / 3, 9 * w / 10, h - 55}, small};
    } else {
        return false;
    }
    return true;
}

// Scrolls by moving the top of the whole text up one row pitch per selected row, while the clip
// keeps the visible window still. With h = 720, a pitch of 30 and row 10, the text starts at 180 -
// 300 = -120.
void drawCredits(const Menu& menu, Canvas& canvas, int w, int h, int rowPitch) {
    ClipScope clip(canvas);
    canvas.intersectClip({w / 10, h / 4, 9 * w / 10, 4 * h / 5});
    // The row is the scroll position; far past the text it only moves the text further off.
    const std::int64_t top = std::max<std::int64_t>(h / 4 - std::int64_t{menu.selectedRow} * rowPitch, -1'000'000'000);
    // The lower bound on `top` keeps this cast within int. The bottom edge lies 10000 pixels below
    // the clip window, leaving room for a text much longer than the window.
    menu.menuFont.drawWrapped(canvas, creditsText(menu), {w / 10, static_cast<int>(top), 9 * w / 10, 4 * h / 5 + 10000},
                              h / 700.0, kPanelColour, true);
}

}  // namespace

std::wstring replayPanelText(const Menu& menu) {
    if (menu.replays.empty()) return L"No recorded gameplay yet.";
    const std::size_t position = within(menu.selectedReplay, menu.replays.size());
    const std::wstring stem = plat::toWide(menu.replays[position].stem().string());
    const std::size_t mark = stem.find(L'_');
    // Only the first "_" splits the name: "0007_Hive_2" shows "Hive_2" above "0007". A name
    // without one is shown whole.
    std::wstring text = mark == std::wstring::npos ? stem : stem.substr(mark + 1) + L"\n" + stem.substr(0, mark);
    return text + L"\n" + number(position + 1) + L" / " + number(menu.replays.size());
}

std::wstring unlockedAchievementText(const Menu& menu) {
    const std::vector<std::uint32_t>& ids = menu.unlockedAchievementIds;
    if (ids.empty()) return L"No achievements unlocked yet.";
    // Returning early on an empty list matters here, as within() computes count - 1 and needs at
    // least one entry.
    const std::size_t position = within(menu.achievementPosition, ids.size());
    const AchievementInfo info = achievementInfo(menu, ids[position]);
    return info.title + L"\n" + info.description + L"\n" + number(info.points) + L" points   " + number(position + 1) +
           L" / " + number(ids.size());
}

std::wstring achievementText(const Menu& menu) {
    // Ids count from 1, so 0 shows the first achievement.
    const std::uint32_t id = std::clamp<std::uint32_t>(menu.achievementBrowseId, 1, kAchievementCount);
    const AchievementInfo info = achievementInfo(menu, id);
    std::wstring text = number(id) + L"/101   " + info.title + L"\n" + info.description + L"\n";
    text += menu.achievements.isUnlocked(id) ? L"Unlocked   " : L"Locked   ";
    text += number(info.points) + L"G\n\n";
    std::uint64_t unlocked = 0;
    std::uint64_t points = 0;
    // Totals are recounted from the store on each call, so an unlock shows without any cached sum
    // to refresh.
    for (std::uint32_t c = 1; c <= kAchievementCount; ++c) {
        if (!menu.achievements.isUnlocked(c)) continue;
        ++unlocked;
        points += achievementInfo(menu, c).points;
    }
    return text + number(unlocked) + L"/101 unlocked   " + number(points) + L"/" + number(kPointsOfAll) + L"G";
}

std::wstring runHistoryText(const Menu& menu) {
    const std::vector<SurvivalRun>& runs = menu.survivalHistory;
    if (runs.empty()) return L"No Survival runs recorded.";
    const std::size_t k = within(menu.historyPosition, runs.size());
    // The newest run is at the back of the list, so positions count from the end: with 5 runs,
    // position 1 reads index 3 and is labelled "2/5".
    const SurvivalRun& run = runs[runs.size() - 1 - k];
    const std::wstring summary = menu.services.pageTexts ? menu.services.pageTexts->survivalRunSummary(run) : L"";
    return run.name + L"  " + number(k + 1) + L"/" + number(runs.size()) + L"\n" + summary;
}

std::wstring survivalResultsText(const Menu& menu) {
    std::wstring text;
    if (!menu.services.pageTexts) return text;
    for (const std::wstring& line : menu.services.pageTexts->survivalResultLines()) text += line + L"\n";
    return text;
}

std::wstring creditsText(const Menu& menu) {
    std::wstring text = std::wstring(kCreditsTitle) + kGameVersion + L"\r\n\r\nCreated by\r\n" + kCreditsMakers +
                        L"\r\n\r\nwith assistance from AI\r\n\r\n\r\n---\r\n\r\n\r\nOriginal Game\r\n\r\n\r\n";
    // A file that cannot be opened yields no bytes, and the built-in heading is returned alone.
    // The cast through unsigned char below stops bytes above 127 from turning negative where char
    // is signed.
    std::ifstream file(menu.dataRoot / kCreditsFile);
    // Each byte is one character, undecoded: bytes above 127 are characters the font shows as "?".
    for (auto byte = std::istreambuf_iterator<char>(file); byte != std::istreambuf_iterator<char>(); ++byte)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*byte)));
    return text;
}

void drawTextPanels(const Menu& menu, Canvas& canvas, int width, int height, int rowPitch) {
    if (menu.screen == "credits") {
        drawCredits(menu, canvas, width, height, rowPitch);
        return;
    }
    Panel panel;
    if (panelFor(menu, width, height, panel))
        menu.menuFont.drawWrapped(canvas, panel.text, panel.rect, panel.scale, kPanelColour, panel.centred);
}

}  // namespace morvath

/*
 * Picks the newest run folder under the logs and words the messages about a failed run. Each
 * folder name is turned into a RunKey, earlierRunFolder() compares two keys, and newestLogFolder()
 * keeps the latest name met in one pass over the listing. The two text builders take just the
 * folder's name and touch no files.
 */
#include "launcher/failed_run_report.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace morvath::launcher {

namespace {

// "YYYY-MM-DD_hh-mm-ss": digits, with '-' and '_' at their places.
constexpr std::string_view kStampShape = "0000-00-00_00-00-00";

// Sort key of one folder name. The views point into the caller's name, so a key must not outlive
// it.
struct RunKey {
    bool stamped = false;
    std::string_view stamp;  // the time stamp, or the whole name when not stamped
    unsigned long long number = 0;

    // false sorts below true, so a name without a stamp counts as earlier than a stamped one.
    auto tied() const { return std::tie(stamped, stamp, number); }
};

bool stampAt(std::string_view name) {
    if (name.size() < kStampShape.size()) return false;
    for (std::size_t i = 0; i < kStampShape.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (kStampShape[i] == '0' ? !digit : name[i] != kStampShape[i]) return false;
    }
    return true;
}

RunKey keyOf(std::string_view name) {
    if (!stampAt(name)) return {.stamped = false, .stamp = name, .number = 0};
    const std::string_view rest = name.substr(kStampShape.size());
    // A bare stamp is the first run of its second, so it sorts before "_2".
    if (rest.empty()) return {.stamped = true, .stamp = name, .number = 1};
    // At most nine digits may follow the '_', which cannot overflow the number; "_10" gives 10 and
    // so comes after "_9".
    if (rest.size() < 2 || rest.size() > 10 || rest[0] != '_') return {.stamped = false, .stamp = name, .number = 0};
    unsigned long long number = 0;
    const std::string_view digits = rest.substr(1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars stops at the first non-digit, so "_2x" ends early and counts as unstamped.
    if (error != std::errc() || end != digits.data() + digits.size()) return {.stamped = false, .stamp = name, .number = 0};
    return {.stamped = true, .stamp = name.substr(0, kStampShape.size()), .number = number};
}

}  // namespace

bool earlierRunFolder(std::string_view a, std::string_view b) {
    const RunKey ka = keyOf(a);
    const RunKey kb = keyOf(b);
    if (ka.tied() != kb.tied()) return ka.tied() < kb.tied();
    return a < b;  // "_02" and "_2": one order, whatever the listing's
}

std::optional<std::filesystem::path> newestLogFolder(const std::filesystem::path& logs) {
    std::optional<std::filesystem::path> newest;
    std::error_code error;
    std::filesystem::directory_iterator entries(logs, error);
    if (error) return newest;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error) break;
        std::error_code typeError;
        // An entry whose type cannot be read is passed over and the search goes on.
        if (!entries->is_directory(typeError)) continue;
        const std::string name = entries->path().filename().string();
        if (!newest || earlierRunFolder(newest->filename().string(), name)) newest = entries->path();
    }
    return newest;
}

std::string failedRunStatus(std::string_view folderName) {
    std::string text = "The game closed with an error. Its log is in game/logs/";
    text += folderName;
    text += " - attach it to a bug report on the project's GitHub Issues page.";
    return text;
}

std::string failedRunQuestion(std::string_view folderName, bool crashed) {
    std::string text = crashed ? "The game crashed." : "The game closed with an error.";
    text += "\n\nA report was saved in:\ngame/logs/";
    text += folderName;
    text += "\n\nTo help get it fixed, open a bug report on the project's GitHub Issues page and attach session.log";
    if (crashed) text += " and crash.txt";
    text += " from that folder.\n\nOpen the folder now?";
    return text;
}

}  // namespace morvath::launcher

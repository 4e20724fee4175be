/*
 * Walks the whole tree below the level folder and keeps the smallest matching path, because the
 * order in which a directory iterator yields its entries is unspecified.
 */
#include "checks/harness/level_files.h"

#include <system_error>

namespace morvath::checks {

std::filesystem::path findLevelFileByNumber(const std::filesystem::path& root, const std::string& number) {
    if (number.empty()) return {};
    const std::string name = "L" + number + "LEV.MAP";
    std::filesystem::path first;
    std::error_code error;
    std::filesystem::recursive_directory_iterator entries(root / "GameData" / "PS1" / "CD",
                                                          std::filesystem::directory_options::skip_permission_denied,
                                                          error);
    // Errors arrive in the error code instead of being thrown. A missing folder skips the loop and
    // gives an empty path; a failure midway ends the walk with the best match so far.
    for (; !error && entries != std::filesystem::recursive_directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& path = entries->path();
        if (path.filename().string() != name) continue;
        if (first.empty() || path.native() < first.native()) first = path;
    }
    return first;
}

}  // namespace morvath::checks

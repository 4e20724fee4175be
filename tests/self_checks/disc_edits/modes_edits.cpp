// Disc edits for the campaign-end checks (passwords, thresholds, the end of a level, death).

#include <fstream>
#include <stdexcept>
#include <string>

#include "disc_edit.h"

namespace morvath::self_checks {
namespace {

// What an earlier run may have left in a check's private folder below decompilation/reports: a
// file at its top and a progress slot in its saves. The check empties the folder when it starts.
void leftoverFiles(const std::filesystem::path& root, std::span<const std::string> arguments) {
    if (arguments.size() != 1 || arguments[0].empty() ||
        arguments[0].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") !=
            std::string::npos) {
        throw std::invalid_argument("one folder name");
    }
    const std::filesystem::path folder = root / "decompilation" / "reports" / arguments[0];
    for (const std::filesystem::path& file : {folder / "leftover.txt", folder / "decompilation/user/saves/slot2.sav"}) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "left by an earlier run\n";
        if (!out) throw std::runtime_error("cannot write " + file.string());
    }
}
const DiscEditRegistration kLeftoverFiles{{"leftover-files", "<folder below decompilation/reports>", leftoverFiles}};

}  // namespace
}  // namespace morvath::self_checks

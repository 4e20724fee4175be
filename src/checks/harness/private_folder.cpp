/*
 * Builds and empties the folders that checks write into. The guards run before remove_all, which
 * deletes recursively, so their order must stay.
 */
#include "checks/harness/private_folder.h"

#include <algorithm>
#include <stdexcept>

#include "platform/system/child_process.h"

namespace morvath::checks {
namespace {

// Dots and separators are refused, so a name such as ".." cannot lead the deletion out of the
// reports folder.
bool plainFolderName(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace

std::filesystem::path freshPrivateFolder(const std::filesystem::path& root, std::string_view name) {
    if (!plainFolderName(name)) throw std::runtime_error("Not a private folder name: " + std::string(name));
    // An empty root would make the paths below relative to the working directory.
    if (root.empty() || !std::filesystem::is_directory(root / "GameData") ||
        !std::filesystem::is_directory(root / "decompilation")) {
        throw std::runtime_error("Not a game installation: " + root.string());
    }
    const std::filesystem::path folder = root / "decompilation" / "reports" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string perProcessFolderName(std::string_view prefix) {
    return std::string(prefix) + std::to_string(plat::currentProcessId());
}

}  // namespace morvath::checks

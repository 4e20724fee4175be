/*
 * Empties and remakes one check's folder, testing the name and then the root before anything is
 * deleted.
 */
#include "checks/harness/fixture_folder.h"

#include <stdexcept>
#include <string>

namespace morvath::checks {

std::filesystem::path freshFixtureFolder(const std::filesystem::path& root, std::string_view name) {
    const std::filesystem::path leaf(name);
    if (name.empty() || leaf.has_parent_path() || leaf.is_absolute() || name == "." || name == "..")
        throw std::runtime_error("Bad fixture folder name: " + std::string(name));
    if (!std::filesystem::is_directory(root / "GameData") || !std::filesystem::is_directory(root / "decompilation"))
        throw std::runtime_error("Not a game installation: " + root.string());
    const std::filesystem::path folder = root / "decompilation" / "reports" / leaf;
    // A folder that does not exist yet is no error here.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace morvath::checks

#pragma once
// A check's private user folder below <root>/decompilation/reports: what it hands Menu::init as
// the user root, so that its settings, saves, achievements and replays never touch the player's
// own under decompilation/user.

#include <filesystem>
#include <string>
#include <string_view>

namespace morvath::checks {

// <root>/decompilation/reports/<name>, emptied (whatever an earlier run, or an earlier process
// with the same id, left there) and made again. `name` is one plain folder name of letters,
// digits, '_' and '-'; the root must hold the GameData and decompilation folders, so a program
// started from an unexpected place never deletes anything outside an installation. Throws
// std::runtime_error "Not a game installation: <root>" or "Not a private folder name: <name>"
// before anything is deleted, and the file system's error when the folder cannot be emptied or made.
std::filesystem::path freshPrivateFolder(const std::filesystem::path& root, std::string_view name);

// <prefix> followed by this process's decimal id ("menu_test_4711"): the folder of a check that
// keeps one per run.
std::string perProcessFolderName(std::string_view prefix);

}  // namespace morvath::checks

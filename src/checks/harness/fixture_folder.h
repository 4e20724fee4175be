#pragma once
// A check's private user folder under decompilation/reports, emptied when the check starts: a
// file left there by an earlier run (a settings file that rebinds a button, or one that cannot
// be read) must not decide what this run sees.

#include <filesystem>
#include <string_view>

namespace morvath::checks {

// <root>/decompilation/reports/<name>, emptied and made anew. Deletes only there, and only when
// `root` holds both GameData and decompilation, so a root worked out wrongly deletes nothing:
// throws std::runtime_error "Not a game installation: <root>" then, and for a name that is not
// one plain folder name.
std::filesystem::path freshFixtureFolder(const std::filesystem::path& root, std::string_view name);

}  // namespace morvath::checks

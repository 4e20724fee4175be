#pragma once
// Changes to a copy of the fixture disc before a self-check runs on it: damage that a check must
// catch, or files a command needs (a replay to check). Each topic keeps its kinds in its own
// <topic>_edits.cpp and registers them with a DiscEditRegistration at namespace scope:
//
//   void enclosedLevel(const std::filesystem::path& root, std::span<const std::string> args) {...}
//   const DiscEditRegistration kEnclosedLevel{{"enclosed-level", "<level code>", enclosedLevel}};
//
// and the runner applies one as `self_check_disc_edit <installation> <kind> <argument>...`.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvath::self_checks {

struct DiscEdit {
    std::string_view kind;
    std::string_view usage;  // the arguments, for the tool's usage text
    // `root` is the installation (it holds GameData); throws std::exception on bad arguments.
    void (*apply)(const std::filesystem::path& root, std::span<const std::string> arguments);
};

std::vector<DiscEdit>& discEdits();

struct DiscEditRegistration {
    explicit DiscEditRegistration(DiscEdit edit) { discEdits().push_back(edit); }
};

// The installed file of a level code: GameData/PS1/CD/SECT<first two digits>/L<code>LEV.MAP.
std::filesystem::path installedLevelPath(const std::filesystem::path& root, const std::string& code);

}  // namespace morvath::self_checks

// Disc edits for the devices checks.

#include <fstream>
#include <stdexcept>
#include <string>

#include "disc_edit.h"
#include "frontend/settings_file.h"

namespace morvath::self_checks {
namespace {

// A check's settings folder below decompilation/reports holding a settings.cfg the game cannot
// read (larger than any settings file it reads), which it therefore never writes over: nothing
// chosen there persists.
void unreadableSettings(const std::filesystem::path& root, std::span<const std::string> arguments) {
    if (arguments.size() != 1 || arguments[0].find_first_not_of(
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") !=
                                     std::string::npos) {
        throw std::invalid_argument("one folder name");
    }
    const std::filesystem::path path = settingsPath(root / "decompilation" / "reports" / arguments[0]);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << std::string(kSettingsFileLimit + 1, '#');
    if (!out) throw std::runtime_error("cannot write " + path.string());
}
const DiscEditRegistration kUnreadableSettings{{"unreadable-settings", "<folder below decompilation/reports>",
                                                unreadableSettings}};

// A settings file left in a check's fixture folder by an earlier run, with Fire moved off the
// right trigger onto the south button (Grenade on the right trigger): the check must not read it.
void staleFireBinding(const std::filesystem::path& root, std::span<const std::string> arguments) {
    if (arguments.size() != 1) throw std::invalid_argument("one fixture folder name");
    MenuSettings settings;
    settings.padBindings[PadAction::Fire] = 0;
    settings.padBindings[PadAction::Grenade] = 33;
    const std::filesystem::path path = settingsPath(root / "decompilation" / "reports" / arguments[0]);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << settingsText(settings);
    if (!out) throw std::runtime_error("cannot write " + path.string());
}
const DiscEditRegistration kStaleFireBinding{{"stale-fire-binding", "<fixture folder>", staleFireBinding}};

}  // namespace
}  // namespace morvath::self_checks

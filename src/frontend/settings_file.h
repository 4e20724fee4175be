#pragma once
// settings.cfg under the user root: "key value" pairs, one a line, in a fixed key order. The
// reader is forgiving (unknown keys are skipped, out-of-range values clamped or ignored per key)
// and skips a pair whose value is no number, so one damaged line costs that one setting and never
// the ones after it. The writer replaces the whole file at once, so a failed save leaves the old
// file as it was; a file that was there but could not be read is never written over.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/system/read_file.h"
#include "scene/menu.h"

namespace morvath {

// userRoot/decompilation/user/settings.cfg
std::filesystem::path settingsPath(const std::filesystem::path& userRoot);

// The file is about a kilobyte; anything past this is not read at all.
inline constexpr std::size_t kSettingsFileLimit = 64 * 1024;

// Applies the file's pairs, in order, onto `settings` (later pairs override earlier ones).
// Tokens are separated by blanks, tabs and line ends (CR LF reads like LF). A value that is no
// number skips its pair; when that value began a new line, the key alone is skipped and the
// value's token is read as the next key.
void readSettings(std::string_view text, MenuSettings& settings);

// Reads the file at `path` onto `settings`; a missing file, or something there that is no
// regular file of at most kSettingsFileLimit bytes that can be read, changes nothing. Says which.
plat::FileReadStatus loadSettings(MenuSettings& settings, const std::filesystem::path& path);

// The file's text: every setting on its own line in the fixed order, monitorDevice last and only
// when one is chosen.
std::string settingsText(const MenuSettings& settings);

// Writes the menu's settings to settingsPath(userRoot), creating its folders. Throws the file
// system's error when the folders cannot be made and std::runtime_error "Cannot save menu
// settings" when the file cannot be written; the old file then stays whole. Writes nothing while
// the menu's settingsFileUnreadable is set.
void saveSettings(const Menu& menu);

// The menu's way to keep a changed setting: through its services' saveSettings slot (the writer
// above once the menu has started up), lets that writer's errors through; nothing without one.
void storeSettings(const Menu& menu);

}  // namespace morvath

#pragma once
// settings.cfg under the user root: "key value" pairs, one a line, in a fixed key order. The
// reader is forgiving (unknown keys are skipped, out-of-range values clamped or ignored per key)
// and stops quietly at the first value that is no number, keeping the pairs before it. The
// writer replaces the whole file at once, so a failed save leaves the old file as it was.

#include <filesystem>
#include <string>
#include <string_view>

#include "scene/menu.h"

namespace morvath {

// userRoot/decompilation/user/settings.cfg
std::filesystem::path settingsPath(const std::filesystem::path& userRoot);

// Applies the file's pairs, in order, onto `settings` (later pairs override earlier ones).
// Tokens are separated by blanks, tabs and line ends (CR LF reads like LF).
void readSettings(std::string_view text, MenuSettings& settings);

// Reads the file at `path` onto `settings`; a missing or unreadable file changes nothing.
void loadSettings(MenuSettings& settings, const std::filesystem::path& path);

// The file's text: every setting on its own line in the fixed order, monitorDevice last and only
// when one is chosen.
std::string settingsText(const MenuSettings& settings);

// Writes the menu's settings to settingsPath(userRoot), creating its folders. Throws the file
// system's error when the folders cannot be made and std::runtime_error "Cannot save menu
// settings" when the file cannot be written; the old file then stays whole.
void saveSettings(const Menu& menu);

// The menu's way to keep a changed setting: through its services' saveSettings slot (the writer
// above once the menu has started up), lets that writer's errors through; nothing without one.
void storeSettings(const Menu& menu);

}  // namespace morvath

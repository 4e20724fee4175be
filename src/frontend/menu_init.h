#pragma once
// The menu's start-up: binding the data and user roots, the playtest marker, the monitor list,
// the save slots, the menu font and inventory models, the menu pictures, and last the player's
// settings.cfg. The game program runs it once after the first level load; self-checks run it
// with a private user folder.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/menu.h"

namespace morvath {

// Under the user root: its presence (not its content) unlocks the Extermination entries.
inline constexpr const char* kMarrowfenPlaytestMarker = "decompilation/user/marrowfen-playtest.txt";

// An empty `userRoot` means the data root holds the user's files too. Throws the font, model,
// logo bundle and still loaders' errors and "Original menu image is incomplete"; the menu's font,
// models, pictures and settings are then as they were. A missing settings file keeps the
// settings in memory; so does one that cannot be read, which also sets settingsFileUnreadable. Plugs saveSettings into the menu's services unless one is there already.
void initMenu(Menu& menu, const std::filesystem::path& dataRoot, const std::filesystem::path& userRoot);

// The index of the monitor to use: the first whose id equals `monitorDevice` exactly, else the
// first primary one, else 0 (also for an empty list).
std::size_t findMonitorIndex(const std::vector<plat::MonitorInfo>& monitors, const std::string& monitorDevice);

}  // namespace morvath

#pragma once
// launcher.cfg: the chosen renderer, one decimal index and a line feed. The game never reads it.

#include <filesystem>
#include <string_view>

namespace morvath::launcher {

inline constexpr int kRendererCount = 4;

// The name the game program takes after --renderer, by index: 0 "dx11", 1 "dx12", 2 "vulkan",
// 3 "software"; any other index gives "dx11".
std::string_view rendererName(int index);

// The saved index when the file holds one of 0..3 (read as a formatted stream reads an int);
// else 0, also when the file is missing.
int readLauncherConfig(const std::filesystem::path& path);

// Writes the index (0 in place of anything outside 0..3) and a line feed, replacing the file.
// A failure is ignored: the choice is then simply not kept.
void writeLauncherConfig(const std::filesystem::path& path, int index);

}  // namespace morvath::launcher

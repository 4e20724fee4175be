#pragma once
// launcher.cfg: the chosen renderer, one decimal index and a line feed. The game never reads it.
// The renderers are the ones this build has: 0 OpenGL (the GPU renderer), 1 Software.

#include <filesystem>
#include <string_view>

namespace morvath::launcher {

inline constexpr int kRendererCount = 2;

// The name the game program takes after --renderer, by index: 0 "opengl", 1 "software"; any
// other index gives "opengl".
std::string_view rendererName(int index);

// The saved index when the file holds one of 0..1 (read as a formatted stream reads an int);
// else 0, also when the file is missing.
int readLauncherConfig(const std::filesystem::path& path);

// Writes the index (0 in place of anything outside 0..1) and a line feed, replacing the file.
// A failure is ignored: the choice is then simply not kept.
void writeLauncherConfig(const std::filesystem::path& path, int index);

}  // namespace morvath::launcher

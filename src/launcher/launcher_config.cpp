/*
 * Keeps the chosen renderer's index in a one-line text file and passes it through the same range
 * check when reading and when writing, so a damaged or hand-edited file falls back to renderer 0.
 */
#include "launcher/launcher_config.h"

#include <fstream>

namespace morvath::launcher {

namespace {
bool validRenderer(int index) { return index >= 0 && index < kRendererCount; }
}  // namespace

std::string_view rendererName(int index) {
    constexpr std::string_view kNames[kRendererCount] = {"opengl", "software"};
    return validRenderer(index) ? kNames[index] : kNames[0];
}

int readLauncherConfig(const std::filesystem::path& path) {
    std::ifstream in(path);
    int value = 0;
    if (!(in >> value)) return 0;
    return validRenderer(value) ? value : 0;
}

void writeLauncherConfig(const std::filesystem::path& path, int index) {
    std::ofstream out(path, std::ios::trunc);
    out << (validRenderer(index) ? index : 0) << '\n';
}

}  // namespace morvath::launcher

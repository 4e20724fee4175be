#include "world/assets/level_tables.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace morvath {

namespace {

constexpr int kFirstTrack = 2;
constexpr int kLastTrack = 99;

std::filesystem::path importerFolder(const std::filesystem::path& root) { return root / "GameData" / "PS1"; }

// The bank path is a data file's word joined to the disc folder: it must not be able to name a
// file anywhere else.
bool staysInsideDiscFolder(const std::filesystem::path& relative) {
    if (relative.has_root_name() || relative.has_root_directory()) return false;
    return std::none_of(relative.begin(), relative.end(), [](const auto& part) { return part == ".."; });
}

}  // namespace

int levelMusicTrack(const std::filesystem::path& root, const std::string& levelName) {
    std::ifstream in(importerFolder(root) / "level_music.txt");
    std::string name;
    int track = 0;
    while (in >> name >> track) {
        if (name == levelName && track >= kFirstTrack && track <= kLastTrack) return track;
    }
    return -1;
}

std::string levelSoundBankPath(const std::filesystem::path& root, const std::string& levelName) {
    std::ifstream in(importerFolder(root) / "level_sfx.txt");
    std::string name;
    std::string bank;
    while (in >> name >> bank) {
        if (name != levelName) continue;
        const std::filesystem::path relative(bank);
        if (!staysInsideDiscFolder(relative)) {
            throw std::runtime_error("Sound bank path outside GameData/PS1/CD: " + bank);
        }
        // A name the file system cannot look up (too long, through a file) names no bank: the
        // table never throws for it.
        std::error_code lookupFailed;
        if (std::filesystem::exists(importerFolder(root) / "CD" / relative, lookupFailed)) return bank;
    }
    return {};
}

}  // namespace morvath

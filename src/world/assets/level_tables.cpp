#include "world/assets/level_tables.h"

#include <fstream>
#include <system_error>

namespace morvath {

namespace {

constexpr int kFirstTrack = 2;
constexpr int kLastTrack = 99;

std::filesystem::path importerFolder(const std::filesystem::path& root) { return root / "GameData" / "PS1"; }

// The bank path is a data file's word joined to the disc folder: it must not name a file anywhere
// else. A path whose ".." parts stay inside once resolved ("SFX/../SFX/B1.VB") is fine.
bool staysInsideDiscFolder(const std::filesystem::path& relative) {
    if (relative.empty() || relative.has_root_name() || relative.has_root_directory()) return false;
    const std::filesystem::path normal = relative.lexically_normal();
    return !normal.empty() && *normal.begin() != ".." && normal != ".";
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
        // A pair that would leave the disc folder is skipped like one whose bank is missing.
        if (!staysInsideDiscFolder(relative)) continue;
        // A name the file system cannot look up (too long, through a file) names no bank: the
        // table never throws for it.
        std::error_code lookupFailed;
        if (std::filesystem::exists(importerFolder(root) / "CD" / relative, lookupFailed)) return bank;
    }
    return {};
}

}  // namespace morvath

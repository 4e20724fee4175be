#pragma once
// The importer's two per-level text tables beside the disc files: GameData/PS1/level_music.txt
// (level code, track number) and GameData/PS1/level_sfx.txt (level code, sound bank path
// relative to GameData/PS1/CD). Both are keyed by the three-character level code ("111" for
// L111LEV.MAP), which is what every caller passes.

#include <filesystem>
#include <string>

namespace morvath {

// The track 2..99 of the first line naming the level with a track in that range; -1 when the
// table is missing, ends, or holds a track that does not read as a number.
int levelMusicTrack(const std::filesystem::path& root, const std::string& levelName);

// The bank path of the first line naming the level whose bank file exists, else "". Never
// throws: a path that would leave GameData/PS1/CD (absolute, or climbing out through "..") is
// skipped like a missing bank and never opened.
std::string levelSoundBankPath(const std::filesystem::path& root, const std::string& levelName);

}  // namespace morvath

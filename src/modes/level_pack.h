#pragma once
// An arena folder's level.txt and level map, read into a LevelPack: "key=value" lines, numbers
// read the way C's atoi reads them, defaults, clamps of lives and waves, the folder's map file and
// the checks that every cell lies inside the map. Bad content never throws; it makes the pack
// invalid, and the caller reports it.
//
//   name=Colony Hive
//   size=12,9
//   start=2,3
//   door=5,0,0,1,5:1;6:1
//   ammo=3:4;8:2

#include <filesystem>
#include <string_view>
#include <vector>

#include "scene/game_modes.h"

namespace morvath {

inline constexpr const char* kLevelPackFile = "level.txt";

// The cell pairs of a "x:y;x:y;..." list. Items without ":" and empty items are skipped; y is 0
// when nothing follows the ":".
std::vector<ArenaCell> parseIntPairs(std::string_view text);

// True when `doors` is empty, or when every door's cell and every one of its spawn cells lies
// inside the pack's size and every door has a spawn cell. Negative coordinates lie outside.
bool cellListsInsideMap(const std::vector<ArenaDoor>& doors, const LevelPack& pack);

// Applies level.txt's lines onto `pack`, in order (a later line overrides an earlier one; door
// lines append), then clamps: lives 0 gives 5 and above 98 (as unsigned) 99; waves 0 gives 10
// and above 29 (as unsigned) 30. Lines end at LF, with one CR before it dropped.
void readLevelPackText(std::string_view text, LevelPack& pack);

// The folder's level map: the entry whose 11-character name is "L" or "l", three characters, and
// "LEV.MAP". Of several, the first in byte order, so that every installation of the same files
// picks the same map. Empty when none matches or the folder cannot be listed.
std::filesystem::path findLevelPackMap(const std::filesystem::path& folder);
// The same rule with the name's first character one of `firstLetters` (the Extermination decks
// take "L" only).
std::filesystem::path findLevelMap(const std::filesystem::path& folder, std::string_view firstLetters);

// The pack's checks, in order: a map path; width and height 3..127; the start inside; 1..32
// doors unless the mode is "exterminate"; every ammo, supply, health and reserve ammo cell
// inside; cellListsInsideMap.
bool isValidLevelPack(const LevelPack& pack);

// Resets `pack` to the defaults, then reads `folder`/level.txt and the folder's map into it.
// False when level.txt cannot be read or the pack fails its checks; `pack` then holds the
// defaults and whatever was read.
bool loadLevelPack(const std::filesystem::path& folder, LevelPack& pack);

}  // namespace morvath

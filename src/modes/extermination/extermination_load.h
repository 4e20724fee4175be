#pragma once
// Loading an Extermination level: one of the disc's level maps in GameData/Marrowfen/<level>,
// dressed with the folder's own files (deck_files.h): the creatures made tougher, the level's
// Synthetics turned into the three Handlers of the squad, the ID tags, billboards and access
// panels, the deck parts and elevators, the carbine loadout and the mission brief; in level 4,
// the Queen's Lair, the Queen released and an Autogun laid out in front of the player.

#include <cstdint>
#include <optional>
#include <utility>

#include "original/enemies/enemy_record.h"
#include "scene/scene.h"

namespace morvath {

inline constexpr std::uint32_t kExterminationLevels = 4;
inline constexpr std::uint32_t kQueensLairLevel = 4;
inline constexpr std::uint32_t kEggChambersLevel = 3;

// Loads Extermination level 1..4 into the Scene. Throws std::runtime_error with the text naming
// what is wrong: "Extermination mission data is missing" (also for a level outside 1..4),
// "Extermination deck map is missing", "Extermination objective lies outside the map",
// "Extermination requires three squad members", "Invalid Marrowfen tag location", "Invalid
// Marrowfen panel link", "An Extermination ID tag's crate or locker is missing", "Invalid
// Extermination elevator", "Extermination deck parts do not match its map", "Marrowfen has no ID
// tags", "Could not release the Queen"; the level load's own errors pass through. An error found
// before the level load changes nothing; one after it leaves the Scene outside Extermination with
// its level marked not loaded, so that nothing plays on a deck set up by halves.
void loadExtermination(Scene& scene, std::uint32_t level);

// A creature of kinds 1..6 made tougher: its health × 13 / 10 (kinds 1..4) or × 7 / 4 (kinds 5
// and 6), its recovery timer 0; kinds 2..6 also get their speed × 1.12 rounded, idle timer 8 and
// hearing range × 8 / 5. Signed words are kept within 16 bits. Other kinds are left alone.
void toughenCreature(original::EnemyRecord creature);

// The cell (column, row) the Queen's Lair's Autogun goes on: the first usable of two cells ahead
// of the player, one cell ahead and the player's own; none when none is usable. A cell is usable
// inside the grid, not solid, not blocked, with no occupant and more than 32 × 32 units of
// headroom.
std::optional<std::pair<std::uint32_t, std::uint32_t>> autogunCell(Scene& scene);

}  // namespace morvath

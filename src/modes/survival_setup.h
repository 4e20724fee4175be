#pragma once
// The one-time set-up of a Survival arena after its level has loaded: the player on the pack's
// start with the pack's weapons, the spawn doors found among the level's doors and closed, then
// per mode the Queen's throne with her egg sac's collision spans and the first supplies
// (Survival), or the sealed doors and five Queens around the player (Dirov'i Ravoder), or only
// the banner (an arena of the mode "exterminate").

#include <array>
#include <cstdint>
#include <string>

#include "scene/scene.h"

namespace morvath {

// What a weapon of the pack hands out: {pickup type, first amount, second amount}.
struct WeaponHandOut {
    std::uint16_t type = 0;
    std::uint16_t first = 0;
    std::uint16_t second = 0;
};
// By weapon 0..4: pistol, shotgun, carbine, autogun, flamethrower.
inline constexpr std::array<WeaponHandOut, 5> kSurvivalWeaponHandOut = {{
    {0, 15, 9}, {1, 60, 0}, {2, 100, 4}, {4, 100, 4}, {3, 250, 0}}};
// Dirov'i Ravoder gives, after the weapons, one ammunition supply of every weapon
// (survival::kWeaponAmmo).

inline constexpr std::uint32_t kDirovRavoderQueens = 5;
inline constexpr std::int32_t kQueenSpacingCells = 5;  // Queens stand at least this far apart and from the start

// The 12-bit yaw that faces a target dx, dz away (world units): round(atan2(-dx, dz) × 4096 / 2π)
// in its low 12 bits.
std::uint32_t yawTowards(double dx, double dz);

// The banner a Survival run starts with: "SURVIVAL - 10 WAVES, 5 LIVES" for a pack named exactly
// "Survival", else the pack's name in its place.
std::wstring survivalStartBanner(const LevelPack& pack, std::int32_t lives);

// Runs the set-up on the loaded arena; false when the arena does not fit its level: a grid size
// other than the pack's, fewer spawn entries than the mode needs (2, Dirov'i Ravoder 6), a pack
// door with no level door on its cell, a throne Queen or a Dirov'i Ravoder Queen that cannot be
// spawned, or fewer than five Queen cells.
bool setUpSurvivalArena(Scene& scene);

// Puts the player on the pack's start cell, healthy (100), briefly immune to damage (90 ticks).
void placeSurvivalStart(Scene& scene);

// Spawns the throne Queen from spawn entry 0 and holds her out of play, and builds the collision
// spans of her egg sac around her; false when she cannot be spawned.
bool buildArenaSpans(Scene& scene);

}  // namespace morvath

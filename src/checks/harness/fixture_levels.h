#pragma once
// The fixture levels: a real level of the installation loaded into the Scene and reduced to the
// one record a check works on, so that the check can test one rule at a time. Each reloads its
// level through Scene::load, rewrites parts of the Scene and of the image directly and returns the
// image address of that record; none draws, ticks or writes a file. Each leaves the Scene's level
// path on its level, so that a later load without a new path reloads the plain fixture level.
//
// What each throws passes through unchanged: Scene::load's errors (a missing or damaged level),
// std::out_of_range "Mapped game data address outside buffer" from the image accessors, and the
// enemy component's; the two enemy fixtures throw "Fixture level spawned no enemy" when the
// spawn they made produced none (it always does on a valid level).

#include <cstdint>

#include "scene/scene.h"

namespace morvath::checks {

// The first level (GameData/PS1/CD/SECT11/L111LEV.MAP, loaded as in play) with its furniture
// cleared: menu closed at FOV 70, no brief; no display geometry, doors, lifts, panels or
// object catalogue, pickups reset; no active enemy (the records stay); the player at the origin
// facing yaw and pitch 0, not interpolated; difficulty 1 and the gate byte 1 in the image; and one
// active ProjectileRecord at (128, 640, 1024) moving (0, 0, 256) a tick, type 0, life 10 of 20.
// Returns that record.
std::uint32_t loadFirstLevelFixture(Scene& scene);

// The second level (GameData/PS1/CD/SECT11/L112LEV.MAP, loaded as stored) turned into open floor
// at height 0 (every cell cleared, ceiling 4096, visible everywhere), without doors, lifts,
// panels or object catalogue, with exactly one spawn of `kind` at cell (10, 10) of `strength`
// (one byte), brought in by a new enemy component at difficulty 1; the player stands 600 units
// in -z of it (on it for the hazards 18 and 19), health copy 100, standing still, yaw 0. Returns
// the enemy's record (kinds 16 to 19 are the environmental hazards).
std::uint32_t loadSingleSpawnFixture(Scene& scene, std::uint32_t kind, std::int32_t strength);

// The first level (loaded as in play) turned into a walled room: every cell cleared but its first
// four bytes, the border cells blocked walls (flags 0x80, type 20), ceilings 4096, and the nine
// cells of rows and columns 7 to 9 raised to `blockHeight` x 32 (one byte); one LEAPER spawn at
// (8, 8) of strength 255 brought in by a new enemy component at difficulty 1. Returns the leaper,
// standing on the centre of the block.
std::uint32_t loadLeaperBoxFixture(Scene& scene, std::int32_t blockHeight);

}  // namespace morvath::checks

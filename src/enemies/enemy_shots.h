#pragma once
// The two shots an enemy fires natively: the aimed shot (projectile type 5, routine 0x2A8BC) and
// the lobbed grenade (type 13, routine 0x2AB70). Each takes a projectile record, places it above
// the enemy with a velocity along the enemy's heading, and links it into the active list when it
// starts inside the level grid (else frees it again). No free record: nothing happens.

#include <cstdint>

#include "original/image/player_control_memory.h"
#include "original/player/player_movement.h"

namespace morvath {

void fireEnemyShot(original::PlayerControlMemory mem, original::SineTable sine, std::uint32_t enemy);
void fireEnemyHeavyShot(original::PlayerControlMemory mem, original::SineTable sine, std::uint32_t enemy);

}  // namespace morvath

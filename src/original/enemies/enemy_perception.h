#pragma once
// An enemy's body sense: turning toward a wanted heading at its turn rate, the sprite view the
// player sees, its zone's waypoint as a target, whether its velocity reaches the target within a
// step, and whether it sees or hears the player.

#include <cstdint>

#include "original/enemies/enemy_record.h"
#include "original/runtime/hook_chain.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

// An entry of the level's zone waypoint table (one per zone).
struct ZoneWaypointLayout {
    static constexpr std::uint32_t kSize = 8;
    static constexpr std::uint32_t kColumn = 0;  // u8
    static constexpr std::uint32_t kRow = 1;     // u8
    static constexpr std::uint32_t kFlags = 3;   // u8, kWaypointShift* bits
};
inline constexpr std::uint8_t kWaypointShiftX = 0x01;  // the point lies 256 further along x
inline constexpr std::uint8_t kWaypointShiftZ = 0x02;  // the point lies 256 further along z

// The octant of a 12-bit heading, rounded: ((heading + 256) >> 9) & 7.
std::uint8_t headingOctant(std::uint32_t heading);
// The enemy's heading octant relative to the direction from the player to it, rounded: the
// sprite view the player sees (0 shows its back, 4 its front).
std::uint8_t viewFromPlayer(const EnemyRecord& r);

// Sets the wanted heading and turns the heading toward it by at most the turn rate (the shorter
// way round); updates the heading octant.
void turnEnemyToward(PlayerControlMemory mem, std::uint32_t enemy, std::uint16_t wanted);

// Chooses the sprite view from the heading octant and the bearing to the player; when it
// changes, sets the mirror flag for the kinds drawn mirrored and starts the view's sequence
// through `hooks` (EGGS start nothing).
void updateEnemyFacing(PlayerControlMemory mem, std::uint32_t enemy, const OriginalHook& hooks);

// Takes the waypoint of the enemy's zone as its target point.
void targetZoneWaypoint(PlayerControlMemory mem, std::uint32_t enemy);

// kResultTrue when the velocity reaches the target point within one step (the last measured
// target differences), else 0; 0 for an enemy at rest.
PlayerControlResult targetWithinStep(PlayerControlMemory mem, std::uint32_t enemy);

// The enemy's cell's visibility bits meet the player's view mask.
bool cellVisibleToPlayer(PlayerControlMemory mem, std::uint32_t enemy);

// 1 when the enemy's cell is visible to the player and the bearing to the player lies within
// its view half-angle of its heading, else 0.
PlayerControlResult enemySeesPlayer(PlayerControlMemory mem, std::uint32_t enemy);

// kResultTrue when the player is within half the hearing range, or within the whole range while
// the player makes noise; never from a cell with faces that the player cannot see. Else 0.
PlayerControlResult enemyHearsPlayer(PlayerControlMemory mem, std::uint32_t enemy);

}  // namespace morvath::original

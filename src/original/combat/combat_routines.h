#pragma once
// What an enemy's hit and death lead to (hurt reaction, death with its tallies, drop and death
// animation), the explosion over two rings of grid cells, and the motion and animation routines
// they share. withCombatRuntime makes them answer their routine ids.

#include <cstdint>

#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

// Image words of the combat routines besides the records.
struct CombatLayout {
    static constexpr std::uint32_t kHeadingAngles = 2319144;  // 3 × i16, left by setHeadingVelocity
    static constexpr std::uint32_t kInnerRingCells = 2320180;  // 8 × u32 cell addresses, 0 = none
    static constexpr std::uint32_t kOuterRingCells = 2320116;  // 16 × u32 cell addresses, 0 = none
    static constexpr std::uint32_t kInnerRingSize = 8;
    static constexpr std::uint32_t kOuterRingSize = 16;
};

// Sequence numbers the hurt and death reactions start.
inline constexpr std::int16_t kWarCeilDeathSequence = 8;
inline constexpr std::int16_t kDogCeilDeathSequence = 10;

// r.velocity = the vector (0, vy, speed) turned by (heading & 0xFFF) ^ 0x800 about y; vy stays.
// Leaves the angle triple at 2319144 and its matrix at 657960; the geometry state is restored.
void setHeadingVelocity(PlayerControlMemory mem, std::uint32_t record, std::uint32_t heading, std::int16_t speed);

// Points the enemy's animation at entry n of its sequence table and takes the first frame.
void startAnimationSequence(PlayerControlMemory mem, std::uint32_t record, std::int16_t sequence);

// Stops the enemy: no horizontal velocity, no upward velocity, movement word cleared.
void stopEnemyMotion(PlayerControlMemory mem, std::uint32_t enemy);

// Hurt state, recovery timer, knock-back and the kind's hurt sequence.
void enemyHurt(PlayerControlMemory mem, std::uint32_t enemy);

// Dying state, kill tallies, the item drop and the kind's death sequence.
void enemyDeath(PlayerControlMemory mem, std::uint32_t enemy, const OriginalHook& hooks);

// The explosion at the position vector `position` in cell `cell`: damages what stands in the
// unshielded cells of the inner (8) and outer (16) rings around it.
void detonateExplosion(PlayerControlMemory mem, std::uint32_t position, std::uint32_t cell, const OriginalHook& hooks);

// The layer answering the five routine ids above (always with 0); the rest goes to `next`.
OriginalHook withCombatRuntime(const OriginalHook& next);

}  // namespace morvath::original

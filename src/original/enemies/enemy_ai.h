#pragma once
// The enemy AI layer: how enemies measure the player (distance, bearing, range class), the
// spawn counters of the spawn table, a ceiling enemy's drop, the alert that starts an attack and
// the close-range strike that ends one. withEnemyAI answers those routines and the four task
// routines of the enemies' state machines (enemy_state_machines.h), which it runs over a chain
// that holds a second copy of the layer, since they call the layer's routines by id.

#include <cstdint>

#include "original/runtime/hook_chain.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

// Globals the AI routines read besides the records.
struct EnemyAiLayout {
    static constexpr std::uint32_t kLeaperHoldsPlayer = 658101;  // u8, bit 0: a LEAPER has latched on
    static constexpr std::uint8_t kLeaperHoldsPlayerBit = 0x01;
    static constexpr std::uint32_t kWakeGate = 609181;           // u8, bit 0: idle enemies may wake
    static constexpr std::uint8_t kWakeGateBit = 0x01;
    static constexpr std::uint32_t kReviveGate = 658577;         // u8, bit 7: dead far enemies revive
    static constexpr std::uint8_t kReviveGateBit = 0x80;
    static constexpr std::uint8_t kEnemiesActBit = 0x01;         // of the render gate: enemies act this tick
};

// Distances at or above this, on either axis, are not measured: horizontalDistance answers it.
inline constexpr std::uint32_t kUnmeasuredDistance = 0x4000;

// Range classes (+115 against the player, +117 against the target point).
inline constexpr std::uint8_t kRangeClose = 0;     // under 1024
inline constexpr std::uint8_t kRangeNear = 1;      // under the near threshold
inline constexpr std::uint8_t kRangeFar = 2;       // under the far threshold
inline constexpr std::uint8_t kRangeDistant = 3;
inline constexpr std::uint8_t kRangeOutOfReach = 4;  // more than 0x3FFF away

// sqrt(v) × 1024 from the image's 256-entry table: v is shifted down two bits at a time below
// 256 and the entry shifted back up by one bit per step.
std::uint32_t integerSquareRoot(PlayerControlMemory mem, std::uint32_t v);

// Distance in the x/z plane between the objects at `a` and `b` (i16 x at +0, z at +4), or
// kUnmeasuredDistance when either difference exceeds 0x3FFF.
std::uint32_t horizontalDistance(PlayerControlMemory mem, std::uint32_t a, std::uint32_t b);

// The 12-bit angle from the object at `from` to the object at `to` (0 along -z, 1024 along +x);
// 4096 straight along -z, which callers mask to 0; 0 for points too close to tell.
std::uint32_t bearingBetween(PlayerControlMemory mem, std::uint32_t from, std::uint32_t to);

// The class of a horizontal distance against an enemy's near and far thresholds.
std::uint8_t rangeClass(std::uint32_t distance, std::int16_t nearRange, std::int16_t farRange);

// The enemy's axis differences, distance and range class against the player (+16, +96, +115)
// or against its own target point (+32, +100, +117).
void measurePlayerRange(PlayerControlMemory mem, std::uint32_t record);
void measureTargetRange(PlayerControlMemory mem, std::uint32_t record);

// Adds `amount` to spawn entry `entry`'s counter, capped at its target; spawns the entry through
// `chain` when the counter then equals the target (and was not there already for a rise).
void advanceSpawnCounter(PlayerControlMemory mem, std::int8_t amount, std::uint8_t entry, const OriginalHook& chain);

// A WARCEIL or DOGCEIL lets go of the ceiling and becomes a WAR or DOG; then starts `sequence`
// through `chain` unless it is kNoSequence.
inline constexpr std::uint16_t kNoSequence = 0xFFFF;
void dropFromCeiling(PlayerControlMemory mem, std::uint32_t record, std::uint16_t sequence, const OriginalHook& chain);

// The enemy has noticed the player: attack timer 60, state attacking, and the kind's attack
// (a leap, a latch, an attack sequence) chosen by the player's range class.
void alertEnemy(PlayerControlMemory mem, std::uint32_t task, std::uint32_t record, const OriginalHook& chain);

// A close-range hit on the player at the end of an attack, for the creatures (kinds 2..7) that
// see the player from range class 0 to 2.
void enemyStrike(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& chain);

// The layer answering the routines above and the four enemy task routines; every other id goes
// to `next`. `spawning` is false for the enemy component's first chain (campaign levels) and true
// for its second (once it spawns enemies itself); only runEnemyAI reads it. Copies of the
// returned hook share the chain their task routines run over, built at the first task call.
OriginalHook withEnemyAI(const OriginalHook& next, bool spawning);

}  // namespace morvath::original

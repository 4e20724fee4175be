#pragma once
// What a flying projectile has hit and what the hit does: the tests against the enemies, the
// player, the projectile's own cell and the level's floor and ceiling, and the two damage routines
// every weapon, projectile and explosion ends in. Each routine runs other routines through the
// chain it is given. The natives at the bottom are the rows of the projectile layer's table.

#include <cstdint>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

class EnemyHitIndex;

// Image words the hit tests read and write besides the records.
struct ImpactLayout {
    static constexpr std::uint32_t kLastHitEnemy = 2319128;        // u8: list position of the enemy last hit
    static constexpr std::uint32_t kSecondModeFlag = 647337;       // u8, read with the mode flag
    static constexpr std::uint32_t kObjectBytes = 2319860;         // + n: one byte per level object
    static constexpr std::uint32_t kViewPitch = layout::kViewPitch;
    // Per-enemy slots of the non-campaign rules (read only while the mode flag is set).
    static constexpr std::uint32_t kModeSlots = 4166352;           // + 60 n
    static constexpr std::uint32_t kModeSlotSize = 60;
    static constexpr std::uint32_t kModeSlotWord = 0;              // u32, 0xFFFFFFFF = empty
    static constexpr std::uint32_t kModeSlotX = 36;                // i32
    static constexpr std::uint32_t kModeSlotZ = 40;                // i32
    static constexpr std::uint32_t kModeSlotState = 44;            // i16
    static constexpr std::uint32_t kModeSlotOwner = 56;            // u32, compared with kModeOwner
    static constexpr std::uint32_t kModeOwner = 4166900;           // u32
};

// Floor (selector 0) or ceiling (selector 1) height at grid coordinates (world + origin) over the
// image's cell table; 0 outside the grid.
std::int16_t levelHeightAt(PlayerControlMemory mem, std::uint32_t gx, std::uint32_t gz, std::uint32_t selector);

// Moves the record back by its velocity and points its cell at the new position.
void stepProjectileBack(PlayerControlMemory mem, std::uint32_t record);
// Zeroes the record's velocity.
void stopProjectile(PlayerControlMemory mem, std::uint32_t record);
// Runs the explosion (kRoutineDetonateExplosion) at the record's position vector and cell.
void detonateProjectile(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks);
// Runs the explosion effect (kRoutineExplosionEffect) at the record's position, heightOffset above it.
void projectileBurst(PlayerControlMemory mem, std::uint32_t record, std::int32_t heightOffset, const OriginalHook& hooks);
// Runs the impact mark (kRoutineImpactMark) with the surface code of the record's cell.
void projectileImpactMark(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks);

// The tests: 0xFFFFFFFF on a hit, else 0.
PlayerControlResult projectileCellImpact(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks);
PlayerControlResult projectileLevelImpact(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks);
// With `index` (kept for the length of a projectile pass) only the enemies near the shot are
// tested where that gives the same answer as testing every one.
PlayerControlResult projectileHitsEnemy(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks,
                                        bool aimed, EnemyHitIndex* index = nullptr);
PlayerControlResult projectileHitsPlayer(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks);

// The effect request for an enemy the record hit.
void enemyHitReaction(PlayerControlMemory mem, std::uint32_t enemy, std::uint32_t record, const OriginalHook& hooks);

// Damages an enemy; answers what the hurt or death routine it ends in answers, else 0.
PlayerControlResult damageEnemy(PlayerControlMemory mem, std::uint32_t enemy, std::int16_t damage,
                                std::int16_t explosive, const OriginalHook& hooks);
// Damages level object `index`; at 0 hit points or below it is marked destroyed with a countdown.
void damageLevelObject(PlayerControlMemory mem, std::uint8_t index, std::int16_t damage, const OriginalHook& hooks);

// Natives for the projectile layer's table (a0 = b, a1 = c, a2 = d of the routine).
PlayerControlResult stepProjectileBackNative(const HookCall& call);
PlayerControlResult projectileCellImpactNative(const HookCall& call);
PlayerControlResult projectileLevelImpactNative(const HookCall& call);
PlayerControlResult projectileHitsEnemyNative(const HookCall& call);  // not aimed
PlayerControlResult projectileHitsPlayerNative(const HookCall& call);
PlayerControlResult enemyHitReactionNative(const HookCall& call);     // enemy, record; answers 0
PlayerControlResult damageEnemyNative(const HookCall& call);          // enemy, damage, explosive; answers 0
PlayerControlResult damageLevelObjectNative(const HookCall& call);    // index, damage; answers 0

}  // namespace morvath::original

#pragma once
// What a spawn gives each enemy kind: its sequence table, the per-kind slot whose value goes to
// the animation block, its sprite scale and body extents, and the task routine that runs it.

#include <array>
#include <cstdint>

#include "original/enemies/enemy_record.h"

namespace morvath::original {

struct EnemyKindInfo {
    std::uint32_t sequenceTable;  // image address of the kind's sequence table (+124); 0 for hazards
    std::uint32_t kindSlot;       // image address of the per-kind slot copied into +160; 0 for hazards
    std::uint16_t spriteScale;    // +180 in 1/256; 0 for hazards (not written)
    std::uint16_t halfWidthX, bodyHeight, halfWidthZ;
    std::uint32_t taskRoutine;    // the routine of the enemy's task (SYNTH outside the mode rules)
};

// The row of `kind`, or null for the kinds that create no record (0, 15 and 20..255).
const EnemyKindInfo* enemyKindInfo(std::uint8_t kind);

constexpr bool isEnemyHazard(std::uint8_t kind) {
    return kind >= static_cast<std::uint8_t>(EnemyKind::HazardFirst) &&
           kind <= static_cast<std::uint8_t>(EnemyKind::HazardLast);
}

// The image words the per-kind slots name (all set to one address at level start), and the word
// whose value plus 12 becomes the QUEEN's second animation address.
struct EnemyKindSlotLayout {
    static constexpr std::uint32_t kWar = 2311164;       // WAR and WARCEIL
    static constexpr std::uint32_t kRunner = 2311176;
    static constexpr std::uint32_t kLeaper = 2311180;
    static constexpr std::uint32_t kEggs = 2311184;
    static constexpr std::uint32_t kQueen = 2311200;
    static constexpr std::uint32_t kSynth = 2311204;
    static constexpr std::uint32_t kColonist = 2311208;
    static constexpr std::uint32_t kHatchling = 2311212;
    static constexpr std::uint32_t kSoldier = 2311216;
    static constexpr std::uint32_t kDog = 2311220;       // DOG and DOGCEIL
    static constexpr std::uint32_t kGuard = 2311224;
    static constexpr std::uint32_t kHandler = 2311228;
    static constexpr std::uint32_t kQueenAnimationBase = 609224;
};

// The twelve per-kind slots, for the level set-up that fills them.
inline constexpr std::array<std::uint32_t, 12> kEnemyKindSlots = {
    EnemyKindSlotLayout::kWar,       EnemyKindSlotLayout::kRunner, EnemyKindSlotLayout::kLeaper,
    EnemyKindSlotLayout::kEggs,      EnemyKindSlotLayout::kQueen,  EnemyKindSlotLayout::kSynth,
    EnemyKindSlotLayout::kColonist,  EnemyKindSlotLayout::kHatchling, EnemyKindSlotLayout::kSoldier,
    EnemyKindSlotLayout::kDog,       EnemyKindSlotLayout::kGuard,  EnemyKindSlotLayout::kHandler,
};

}  // namespace morvath::original

/*
 * Keeps one constant row of spawn data per kind number, and enemyKindInfo is the only way to reach
 * it. A row's position is its kind, so adding or moving a row shifts the meaning of those after
 * it. The task routine doubles as the test for whether a kind exists.
 */
#include "original/enemies/enemy_kinds.h"

#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using S = EnemyKindSlotLayout;

// Only the zero task routine matters here: it makes the lookup answer null.
constexpr EnemyKindInfo kNoKind{0, 0, 0, 0, 0, 0, 0};

// Indexed by kind 0..19; rows with task routine 0 create no record.
constexpr std::array<EnemyKindInfo, 20> kKinds = {{
    kNoKind,
    {639444, S::kEggs, 2560, 256, 512, 256, kRoutineRunEggAI},         // 1 EGGS
    {639492, S::kLeaper, 2136, 256, 512, 256, kRoutineRunEnemyAI},     // 2 LEAPER
    {640116, S::kHatchling, 1936, 256, 512, 256, kRoutineRunEnemyAI},  // 3 HATCHLING
    {640268, S::kRunner, 2304, 256, 512, 256, kRoutineRunEnemyAI},     // 4 RUNNER
    {640796, S::kDog, 2560, 256, 768, 256, kRoutineRunEnemyAI},        // 5 DOG
    {639636, S::kWar, 2560, 256, 768, 256, kRoutineRunEnemyAI},        // 6 WAR
    {640908, S::kQueen, 2816, 384, 1536, 384, kRoutineRunQueenAI},     // 7 QUEEN
    {639780, S::kWar, 2560, 256, 256, 256, kRoutineRunEnemyAI},        // 8 WARCEIL
    {639868, S::kDog, 2560, 256, 256, 256, kRoutineRunEnemyAI},        // 9 DOGCEIL
    {641052, S::kColonist, 2100, 256, 512, 256, kRoutineRunColonistAI},// 10 COLONIST
    {640524, S::kGuard, 2048, 256, 768, 256, kRoutineRunEnemyAI},      // 11 GUARD
    {640412, S::kSoldier, 2176, 256, 768, 256, kRoutineRunEnemyAI},    // 12 SOLDIER
    {640636, S::kSynth, 2304, 256, 768, 256, kRoutineRunEnemyAI},      // 13 SYNTH
    {639996, S::kHandler, 2304, 256, 768, 256, kRoutineRunEnemyAI},    // 14 HANDLER
    kNoKind,                                                           // 15
    {0, 0, 0, 256, 768, 256, kRoutineHazardTask16},                    // 16..19: hazards
    {0, 0, 0, 256, 768, 256, kRoutineHazardTask17},
    {0, 0, 0, 256, 768, 256, kRoutineHazardTask18},
    {0, 0, 0, 256, 768, 256, kRoutineHazardTask19},
}};

}  // namespace

const EnemyKindInfo* enemyKindInfo(std::uint8_t kind) {
    // The size test must come first, or kinds from 20 up would index past the table. Kind 15 fails
    // on its zero routine, while hazard 16 passes although its sequence table is 0.
    if (kind >= kKinds.size() || kKinds[kind].taskRoutine == 0) return nullptr;
    return &kKinds[kind];
}

}  // namespace morvath::original

#pragma once
// The enemies' per-tick task routines. Each takes the enemy's TaskRecord (the record is its
// owner) and the chain it calls every other routine through; withEnemyAI runs them over a chain
// that holds a copy of itself, since they call the AI layer's routines by id.
//
// runEnemyAI is the general machine of every kind without a routine of its own: idle (0),
// alerted (2), moving to a target point (3), closing in (4), attacking (5), hurt (6), dying (7),
// dead (8). `spawning` is the layer's flag: false on campaign levels, where far enemies freeze
// and the dead may revive; true once the enemy component spawns its own enemies, where far
// enemies keep acting and SYNTHs fire in bursts of three.
//
// EGGS, the QUEEN and the cocooned COLONIST have machines of their own, which keep a phase in
// task word 1.

#include <cstdint>

#include "original/runtime/hook_chain.h"
#include "original/level/level_grid.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

// A corpse's acid turns the open cell it lies on into mildly corrosive floor (the difficulty
// allowing); the shape goes back to open when the enemy revives.
inline constexpr std::uint8_t kCorpseAcidShape = cell_type::kMildCorrosiveFloor;

void runEnemyAI(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& chain, bool spawning);
void runEggAI(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& chain);
void runQueenAI(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& chain);
void runColonistAI(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& chain);

}  // namespace morvath::original

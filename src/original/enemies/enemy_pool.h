#pragma once
// The enemy pool and the level's spawns: 128 EnemyRecords on a free list and an active list,
// created from the level's SpawnEntry table with their kind's set-up and a task that runs them.

#include <cstdint>
#include <vector>

#include "original/runtime/hook_chain.h"
#include "original/image/image_layout.h"
#include "original/level/level_header.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

// Image words of the pool and the spawn routines besides the records.
struct EnemyPoolLayout {
    static constexpr std::uint32_t kFreeHead = layout::kEnemyFreeHead;      // u32, 0 = empty; chained through +200
    static constexpr std::uint32_t kActiveHead = layout::kEnemyActiveHead;  // u32, 0 = empty; +200 next, +204 previous
    static constexpr std::uint32_t kPoolBase = layout::kEnemyPoolBase;      // u32, 0x300000
    static constexpr std::uint32_t kPoolWord = 2319854;                     // u16, cleared by a reset
    static constexpr std::uint32_t kRecordWords = 2319232;                  // 128 × u32, one per index, cleared by a reset
    static constexpr std::uint32_t kSpawnTable = layout::kSpawnTableAddress;  // u32, the installed SpawnEntry table
    static constexpr std::uint32_t kSpawnCount = 2319856;                   // u16, its entry count
    // 256 × u16: entry k's low byte is the kind a spawn entry of kind k becomes on installation.
    static constexpr std::uint32_t kKindSubstitutionTable = 2287940;
    // + 2k: u16 number of spawn entries of kind k installed (the level header's per-kind totals).
    static constexpr std::uint32_t kInstalledKindCounts = layout::kLevelHeader + LevelHeaderLayout::kTotals;
    // The byte of the player state flags whose bit 1 forbids every spawn.
    static constexpr std::uint32_t kSpawnBlockByte = layout::kPlayerStateFlags + 2;
    static constexpr std::uint8_t kSpawnsBlocked = 0x02;
    // Words of the mode rules a SYNTH spawn writes while the mode flag is set.
    static constexpr std::uint32_t kModeTarget = 2319824;    // u32, 0xFFFFFFFF
    static constexpr std::uint32_t kModeCounter = 2319850;   // u16, 1
};

// Priority of every task a spawn creates.
inline constexpr std::int32_t kEnemyTaskPriority = 50;

// Empties the active list and chains all 128 records onto the free list, record 127 first;
// sets each record's index byte and clears the per-record words. Nothing else of the records
// changes.
void resetEnemyPool(PlayerControlMemory mem);

// (strength + difficulty) × 16, × 64 for a QUEEN entry; 0 for strength 0.
std::uint32_t enemyHealthForDifficulty(PlayerControlMemory mem, std::uint32_t entry);

// Creates the enemy of spawn entry n of the installed table: takes the free head, fills the
// record from the entry and its kind, marks its cell, creates its task through `hooks` and links
// it at the head of the active list. 0 when spawns are blocked, the pool is empty, the entry's
// cell lies outside the level grid (nothing is written then), the kind has no task routine or
// the task pool is full; in the last two cases the record goes back to the free list and its
// cell keeps the occupant it had.
std::uint32_t spawnEnemyRecord(PlayerControlMemory mem, std::int16_t n, const OriginalHook& hooks);

// True when the column and row of the spawn entry at `entry` lie inside the level grid of the
// image's level header. An entry outside it would mark a cell of another row or write past the
// cell table, so it is never spawned.
bool spawnEntryInsideGrid(PlayerControlMemory mem, std::uint32_t entry);

// Installs `count` entries of `table` as the level's spawn table: substitutes kinds (with fresh
// ranges and speed for a substituted LEAPER, DOG or WAR), counts them per kind and spawns,
// through routine kRoutineSpawnEnemyRecord of `hooks`, every entry whose counter equals its target.
void installSpawnEntries(PlayerControlMemory mem, std::uint32_t table, std::uint16_t count, const OriginalHook& hooks);

// resetEnemyPool, then installSpawnEntries with the level header's spawn table and count.
void setupLevelSpawns(PlayerControlMemory mem, const OriginalHook& hooks);

// List steps shared with the AI routines and the enemy component.
// Links `record` at the head of the active list.
void linkActiveEnemy(PlayerControlMemory mem, std::uint32_t record);
// Unlinks `record` from the active list (its neighbours are joined, its previous word cleared).
void unlinkActiveEnemy(PlayerControlMemory mem, std::uint32_t record);
// Puts `record` at the head of the free list.
void pushFreeEnemy(PlayerControlMemory mem, std::uint32_t record);

// The records of the list starting at the head word `head` (kActiveHead or kFreeHead), in list
// order. Throws std::runtime_error "Cyclic enemy list" when the list visits more records than
// the pool holds.
std::vector<std::uint32_t> enemyList(PlayerControlMemory mem, std::uint32_t head);

}  // namespace morvath::original

#pragma once
// The per-tick flight of every active ProjectileRecord: all vectors advance by their velocity,
// then each active record is located, aged and moved by the rules of its type (swept player
// shots, flames, enemy shots, bouncing and falling objects, thrown explosives, player-hitting
// shots), and the records whose rule ends them leave the active list for the free list.

#include <cstdint>
#include <functional>

#include "original/image/image_layout.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

class EnemyHitIndex;

// Told about each record before (starting = true) and after its turn, also when the turn throws.
using ProjectileReport = std::function<void(std::uint32_t record, bool starting)>;

// Image words the flight reads besides the pool and the level header.
struct ProjectileFlightLayout {
    static constexpr std::uint32_t kRenderGate = layout::kRenderGate;  // u8: bit 0 set = objects move
    static constexpr std::uint8_t kObjectsMove = 0x01;
    static constexpr std::uint32_t kMissionIndex = 658560;   // u32: mission of the loaded level
};

// Adds scale × velocity >> 12 to each of `count` position vectors, component by component, with
// 16-bit wrap; vectors are 8 bytes apart in both tables.
void addScaledVectors(PlayerControlMemory mem, std::uint32_t positions, std::uint32_t velocities, std::uint32_t count,
                      std::int32_t scale);

// Recomputes the record's cell word from its position; false (and the word untouched) when the
// position lies outside the grid.
bool locateProjectileCell(PlayerControlMemory mem, std::uint32_t record);

// kRoutineUpdateProjectiles: one tick of every active record. `task` is the running TaskRecord, whose next
// link becomes the scheduler cursor at the end. With `sweep` the player's shots test the level
// and the enemies in sub-steps of at most 64 units along their path. An `index` (storage the
// caller keeps) spares the enemy tests most of their list walks; the results are the same.
void updateProjectiles(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& hooks, bool sweep,
                       const ProjectileReport& report, EnemyHitIndex* index = nullptr);

}  // namespace morvath::original

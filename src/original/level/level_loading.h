#pragma once
// The level routines: they turn a level definition placed at 0x100000 into the level header,
// link the cells and faces to image offsets, reset the cells' run-time bytes and give doors and
// lifts the floor heights of their cells.

#include <cstdint>

#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

// The layer answering the seven level routines; every other id goes to `next`.
OriginalHook withLevelLoading(const OriginalHook& next);

// The natives, for callers that run them directly (the level load). `header` is the image
// offset of the level header (658376 in the running game).
void linkLevelGeometry(PlayerControlMemory mem, std::uint32_t header);
// Builds the header from the definition whose address the header holds at +164, then runs the
// door and lift routines through `chain`.
void initLevelHeader(PlayerControlMemory mem, std::uint32_t header, const OriginalHook& chain);
void prepareLevelCells(PlayerControlMemory mem, std::uint32_t header);
void setDoorFloors(PlayerControlMemory mem, std::uint32_t table, std::uint16_t count);
void setLevelDoorFloors(PlayerControlMemory mem);
void setLiftFloors(PlayerControlMemory mem, std::uint32_t table, std::uint16_t count);
void setLevelLiftFloors(PlayerControlMemory mem);

}  // namespace morvath::original

#pragma once
// The game's difficulty as the console routines read it (routine kRoutineReadDifficulty).

#include <cstdint>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

// 0, 1 or 2.
inline std::uint16_t readDifficulty(PlayerControlMemory mem) { return mem.read16(layout::kDifficulty); }

}  // namespace morvath::original

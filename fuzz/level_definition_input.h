#pragma once
// The level programs' common start: the fuzz input as the level definition at 0x100000 (cut to
// the definition area), the level routines over it, and a chain end that answers 0 to everything.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "original/image/image_layout.h"
#include "original/level/level_loading.h"

namespace morvath::fuzz {

inline constexpr std::size_t kLargestDefinition = 0x130000;

inline original::OriginalHook answerNothing() {
    return [](original::PlayerControlMemory&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
        return original::PlayerControlResult{0};
    };
}

// Writes the input at the definition address and points the definition offset at it.
inline void placeLevelDefinition(original::PlayerControlMemory mem, const std::uint8_t* data, std::size_t size) {
    namespace layout = original::layout;
    mem.writeBytes(layout::kLevelDefinition, {data, std::min(size, kLargestDefinition)});
    mem.write32(layout::kLevelDefinitionOffset, layout::kLevelDefinition);
}

// The level routines over the placed definition: the header, then the cells. Throws
// "Mapped game data address outside buffer" (std::out_of_range) where the definition points
// outside the image.
inline void runLevelRoutines(original::PlayerControlMemory mem, const original::OriginalHook& innermost) {
    original::initLevelHeader(mem, original::layout::kLevelHeader, original::withLevelLoading(innermost));
    original::prepareLevelCells(mem, original::layout::kLevelHeader);
}

}  // namespace morvath::fuzz

#pragma once
// The level programs' common start: the fuzz input as the level definition at 0x100000 (cut to
// the definition area), the level routines over it, and a chain end that answers 0 to everything.
// The routines only ever run on a definition the level file reader accepted, so the programs
// take an input only when it passes the reader's checks (grid sides 1 to 127, counts below
// 0x8000, every table inside the definition): a larger grid or a count past the definition
// would only walk more of the same loops, far slower than the fuzzer's pace.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "original/image/image_layout.h"
#include "original/level/level_loading.h"
#include "world/level/level_map.h"

namespace morvath::fuzz {

inline constexpr std::size_t kLargestDefinition = 0x130000;

// True when the level file reader would hand this definition to the level routines.
inline bool readerAccepts(const std::uint8_t* data, std::size_t size) {
    try {
        checkLevelDefinition({data, size});
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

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

// The level routines over the placed definition: the header, then the cells, through the level
// loading layer over answerNothing (made once: a layer is a fixed table, the same for every
// input). Throws "Mapped game data address outside buffer" (std::out_of_range) where the
// definition points outside the image.
inline void runLevelRoutines(original::PlayerControlMemory mem) {
    static const original::OriginalHook chain = original::withLevelLoading(answerNothing());
    original::initLevelHeader(mem, original::layout::kLevelHeader, chain);
    original::prepareLevelCells(mem, original::layout::kLevelHeader);
}

}  // namespace morvath::fuzz

// Arbitrary bytes as a level file: its MAP0 chunk inside the file, or an error naming the fault.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "world/level/level_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto map0 = morvath::findLevelDefinition({data, size});
        if (map0.data() < data || map0.data() + map0.size() > data + size || map0.size() < 36) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}

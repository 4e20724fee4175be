// Arbitrary bytes as the MAP0 chunk of a Queen's lair: 632 faces on mapped vertices, or an error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "world/level/level_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto eggs = morvath::readEggSacs({data, size});
        const auto n = static_cast<std::int64_t>(eggs.vertices.size());
        for (const auto& f : eggs.faces) {
            if (f.a < 0 || f.a >= n || f.b < 0 || f.b >= n || f.c < 0 || f.c >= n || f.d >= n || f.d < -1) {
                __builtin_trap();
            }
        }
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}

// Arbitrary bytes as a decoded still: its pixels or "Invalid decoded PS1 still"/"Invalid PS1 still extent".
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "world/assets/decoded_still.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        morvath::parseDecodedStill({data, size}, width, height, pixels);
        if (pixels.size() != std::size_t{width} * height) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}

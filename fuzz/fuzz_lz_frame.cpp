// Arbitrary bytes as a compressed frame: u32 size, u16 start offset, then the chunk bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "world/lz_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    const std::uint32_t frameSize = data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t{data[3]} << 24);
    const std::uint32_t start = data[4] | (data[5] << 8);
    try {
        const auto frame = morvath::decompressLzFrame({data + 6, size - 6}, start, frameSize);
        if (frame.size() != frameSize) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}

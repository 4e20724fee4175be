// Arbitrary bytes as a compressed frame: u32 size, u16 start offset, then the chunk bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "core/little_endian.h"
#include "world/assets/lz_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    const std::uint32_t frameSize = morvath::le::u32(data);
    const std::uint32_t start = morvath::le::u16(data + 4);
    try {
        const auto frame = morvath::decompressLzFrame({data + 6, size - 6}, start, frameSize);
        if (frame.size() != frameSize) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}

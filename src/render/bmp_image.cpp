/*
 * Builds a BMP from raw pixel rows by writing header fields at fixed offsets and copying each row
 * whole. The source may have padded rows and may be stored bottom-up.
 */
#include "render/bmp_image.h"

#include <algorithm>

namespace morvath {
namespace {

void put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> topDownBmp(std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                                     std::span<const std::uint8_t> rows, bool lastRowFirst) {
    const std::size_t rowBytes = std::size_t{width} * 4;
    // The vector starts zeroed, and the header fields not written below rely on that.
    std::vector<std::uint8_t> bytes(kBmpHeaderBytes + rowBytes * height);
    std::uint8_t* header = bytes.data();
    header[0] = 'B';
    header[1] = 'M';
    put32(header + 2, static_cast<std::uint32_t>(bytes.size()));
    put32(header + 10, kBmpHeaderBytes);
    put32(header + 14, 40);
    put32(header + 18, width);
    // Widened before negating, since the height is unsigned: 600 becomes 0xFFFFFDA8.
    put32(header + 22, static_cast<std::uint32_t>(-static_cast<std::int64_t>(height)));
    put16(header + 26, 1);
    put16(header + 28, 32);
    for (std::uint32_t row = 0; row < height; ++row) {
        // With three rows and the flag set, the top row comes from source row 2.
        const std::uint32_t source = lastRowFirst ? height - 1 - row : row;
        // Steps by pitch but copies only the pixels: at width 100 and pitch 512, 400 bytes are
        // taken and 112 skipped.
        std::copy_n(rows.data() + std::size_t{pitch} * source, rowBytes, bytes.data() + kBmpHeaderBytes + rowBytes * row);
    }
    return bytes;
}

}  // namespace morvath

/*
 * Serialises a picture into a BMP held in memory, appending header fields and pixels strictly in
 * file order through two little-endian writers. The size check runs first, so the 32-bit size
 * field cannot overflow.
 */
#include "render/bmp_file.h"

#include <stdexcept>

namespace morvath {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Low half first, so a pixel word 0xAARRGGBB comes out as the bytes BB, GG, RR, AA.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

bool fitsTopDownBmp(int width, int height) {
    if (width < 0 || height < 0) return false;
    // Computed in 64 bits, where even two maximal int sides do not wrap. The limit is 1073741810
    // pixels; a zero side passes and gives a file of headers only.
    return std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height) * 4 + kBmpHeaderSize <=
           0xFFFFFFFFu;
}

std::vector<std::uint8_t> encodeTopDownBmp(const ImageView& image) {
    if (!fitsTopDownBmp(image.width, image.height)) throw std::length_error("Picture too large for a BMP file");
    const std::uint64_t pixelBytes = std::uint64_t{static_cast<std::uint32_t>(image.width)} *
                                     static_cast<std::uint32_t>(image.height) * 4;
    std::vector<std::uint8_t> out;
    out.reserve(kBmpHeaderSize + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<std::uint32_t>(kBmpHeaderSize + pixelBytes));
    put16(out, 0);
    put16(out, 0);
    put32(out, kBmpHeaderSize);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(image.width));
    // A height of 2 is stored as 0xFFFFFFFE, the two's complement of the row count.
    put32(out, static_cast<std::uint32_t>(-image.height));
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    // These 24 bytes complete the 40-byte information header, so pixels begin at offset 54.
    for (int field = 0; field < 6; ++field) put32(out, 0);  // no compression, sizes and palette unused
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) put32(out, image.at(x, y));
    }
    return out;
}

}  // namespace morvath

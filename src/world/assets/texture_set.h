#pragma once
// Texture bundles: 256x256 pages of 4- or 8-bit colour indices with 15-bit palettes, expanded
// at load into one ARGB image per (page, palette) pair, plus the bundle's texture rectangles.

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "core/form_chunks.h"

namespace morvath {

struct TextureRect {
    std::uint32_t key;     // image key: (page << 8) + palette
    std::uint32_t x;
    std::uint32_t y;
    std::uint32_t width;   // 1..256
    std::uint32_t height;  // 1..256
};

// The console colour word widened to 0xAARRGGBB: each 5-bit channel as floor(x * 255 / 31);
// alpha 0 for 0x0000 and for magenta 0x7C1F (bit 15 ignored), else 0xFF.
std::uint32_t textureColour(std::uint16_t colour);

class TextureSet {
public:
    static constexpr std::uint32_t kSide = 256;
    static constexpr std::uint32_t kPixels = kSide * kSide;
    static constexpr std::uint32_t kUnknownImagePixel = 0xFFFF00FF;  // opaque magenta

    std::vector<TextureRect> rectangles;
    std::map<std::uint32_t, std::vector<std::uint32_t>> images;  // key -> 65536 pixels, row-major

    // Reads the bundle file. `colourKey` is a colour index drawn fully transparent, or -1.
    // Throws on malformed data; the set is then left empty.
    void load(const std::filesystem::path& bundle, int colourKey);
    // The same from chunks already read.
    void load(const FormChunks& chunks, int colourKey);

    // The pixel at (x, y), both clamped to 0..255; an unknown key gives opaque magenta.
    std::uint32_t pixel(std::uint32_t key, int x, int y) const;
};

}  // namespace morvath

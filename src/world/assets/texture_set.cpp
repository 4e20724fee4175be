/*
 * Expands every page of a bundle once per palette and collects the rectangles that refer to those
 * images. Chunks are paired by the text after their two-letter prefix: TP is the page, CL its
 * palettes, BX its rectangles. The pages are loaded first, because a rectangle is accepted only if
 * the image under its key already exists. Keys join page and palette, so palette 2 of page 3 is 3
 * * 256 + 2 = 770, and pixel looks images up by the same key.
 */
#include "world/assets/texture_set.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "core/little_endian.h"

namespace morvath {

namespace {

constexpr std::size_t kPage4BitSize = 32768;
constexpr std::size_t kPage8BitSize = 65536;
constexpr std::size_t kPaletteHeaderSize = 4;
// The 4-byte header plus one 16-colour palette: 4 + 2 * 16.
constexpr std::size_t kMinimumPaletteChunk = 36;
constexpr std::size_t kRectangleRecordSize = 6;

[[noreturn]] void fail(const char* what) { throw std::runtime_error(what); }

bool startsWith(const std::string& id, const char* prefix) { return id.compare(0, 2, prefix) == 0; }

// The page number is the identifier's rest read as std::stoi reads it (leading digits); an
// identifier without digits throws the standard conversion error.
std::uint32_t pageNumber(const std::string& rest) { return static_cast<std::uint32_t>(std::stoi(rest, nullptr, 10)); }

// Fixed-point x * 255 / 31, rounded down: 16 gives 34504560 >> 18 = 131, and 31 gives 255. The
// largest product, 66852585, fits in 32 bits.
constexpr std::uint32_t widen5(std::uint32_t x) { return (x * 2156535u) >> 18; }

// The caller must have checked that the page has exactly the size that goes with `colours` and
// that the palette holds 2 * colours bytes; nothing is checked here.
void expandPage(const std::vector<std::uint8_t>& page, const std::uint8_t* palette, std::size_t colours,
                int colourKey, std::vector<std::uint32_t>& image) {
    // One lookup per index: the palette, widened once.
    std::array<std::uint32_t, 256> lookup{};
    for (std::size_t v = 0; v < colours; ++v) {
        // A colourKey of -1 matches no index. The keyed entry is zero in all four channels,
        // whereas textureColour clears only the alpha of magenta.
        lookup[v] = static_cast<int>(v) == colourKey ? 0u : textureColour(le::u16(palette + 2 * v));
    }
    // Sixty-four pixels a round, appended to a list that is never filled first: a page is a
    // quarter of a megabyte, and a bundle may expand many.
    constexpr std::size_t kRound = 64;
    std::array<std::uint32_t, kRound> round{};
    image.clear();
    image.reserve(TextureSet::kPixels);
    if (colours == 16) {
        for (std::size_t i = 0; i < kPage4BitSize; i += kRound / 2) {
            for (std::size_t k = 0; k < kRound / 2; ++k) {
                const std::uint8_t both = page[i + k];
                // The low four bits are the left pixel: byte 0x21 gives index 1, then index 2.
                round[2 * k] = lookup[both & 0x0F];
                round[2 * k + 1] = lookup[both >> 4];
            }
            image.insert(image.end(), round.begin(), round.end());
        }
    } else {
        for (std::size_t i = 0; i < kPage8BitSize; i += kRound) {
            for (std::size_t k = 0; k < kRound; ++k) round[k] = lookup[page[i + k]];
            image.insert(image.end(), round.begin(), round.end());
        }
    }
}

}  // namespace

std::uint32_t textureColour(std::uint16_t colour) {
    const std::uint32_t r = widen5(colour & 31u);
    const std::uint32_t g = widen5((colour >> 5) & 31u);
    const std::uint32_t b = widen5((colour >> 10) & 31u);
    // Black is clear only as the full word 0: 0x8000 gives opaque black, 0xFF000000. Magenta keeps
    // its channels under alpha 0, as 0x00FF00FF.
    const bool clear = colour == 0 || (colour & 0x7FFF) == 0x7C1F;
    return (clear ? 0u : 0xFF000000u) | (r << 16) | (g << 8) | b;
}

void TextureSet::load(const std::filesystem::path& bundle, int colourKey) {
    // Emptied before the file is read, since readFormChunks may throw before the other load runs.
    images.clear();
    rectangles.clear();
    load(readFormChunks(bundle), colourKey);
}

void TextureSet::load(const FormChunks& chunks, int colourKey) {
    images.clear();
    rectangles.clear();
    // Built aside and moved in at the end, so a failed load leaves the set empty.
    std::map<std::uint32_t, std::vector<std::uint32_t>> newImages;
    std::vector<TextureRect> newRectangles;

    for (const auto& [id, page] : chunks) {
        if (!startsWith(id, "TP")) continue;
        const std::string rest = id.substr(2);
        const std::uint32_t n = pageNumber(rest);
        const auto cl = chunks.find("CL" + rest);
        if (cl == chunks.end() || cl->second.size() < kMinimumPaletteChunk) fail("Texture palette missing");
        if (page.size() != kPage4BitSize && page.size() != kPage8BitSize) fail("Unexpected texture page extent");
        const std::vector<std::uint8_t>& palettes = cl->second;
        const std::size_t colours = page.size() == kPage4BitSize ? 16 : 256;
        const std::uint64_t count = le::u16(palettes.data());
        // Two 4-bit palettes need 4 + 2 * 2 * 16 = 68 bytes; extra bytes are accepted.
        if (count == 0 || palettes.size() < kPaletteHeaderSize + 2 * count * colours) fail("Truncated texture palettes");
        // The size check above covers every palette read below.
        for (std::uint32_t i = 0; i < count; ++i) {
            expandPage(page, palettes.data() + kPaletteHeaderSize + 2 * i * colours, colours, colourKey,
                       newImages[(n << 8) + i]);
        }
    }

    for (const auto& [id, boxes] : chunks) {
        if (!startsWith(id, "BX")) continue;
        if (boxes.size() < 2) fail("Truncated texture descriptor");
        const std::string rest = id.substr(2);
        const std::uint64_t count = le::u16(boxes.data());
        const std::uint32_t n = pageNumber(rest);
        if (boxes.size() < 2 + kRectangleRecordSize * count) fail("Invalid BX texture rectangles");
        if (count == 0) continue;  // an empty list needs no page
        // at() throws std::out_of_range when no TP chunk has the same suffix.
        const bool fourBit = chunks.at("TP" + rest).size() == kPage4BitSize;
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint8_t* r = boxes.data() + 2 + kRectangleRecordSize * k;
            // Rectangles of an 8-bit page use palette 0 whatever their record says.
            const std::uint32_t key = (n << 8) + (fourBit ? le::u16(r + 4) : 0u);
            if (!newImages.contains(key)) fail("Texture rectangle palette missing");
            // Sides are stored less one, so a byte of 255 means 256.
            newRectangles.push_back({key, r[0], r[1], r[2] + 1u, r[3] + 1u});
        }
    }

    images = std::move(newImages);
    rectangles = std::move(newRectangles);
}

std::uint32_t TextureSet::pixel(std::uint32_t key, int x, int y) const {
    const auto it = images.find(key);
    if (it == images.end()) return kUnknownImagePixel;
    const auto cx = static_cast<std::uint32_t>(std::clamp(x, 0, 255));
    const auto cy = static_cast<std::uint32_t>(std::clamp(y, 0, 255));
    return it->second[(cy << 8) | cx];
}

}  // namespace morvath

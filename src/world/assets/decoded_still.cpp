/*
 * Turns an .rgba still into a size and a pixel list: readDecodedStill finds and reads the file,
 * and parseDecodedStill checks its header and length before touching the outputs.
 */
#include "world/assets/decoded_still.h"

#include <stdexcept>

#include "core/asset_file.h"
#include "core/little_endian.h"

namespace morvath {

namespace {
constexpr std::size_t kHeaderSize = 12;
constexpr std::uint32_t kMaxSide = 2048;
}  // namespace

void parseDecodedStill(std::span<const std::uint8_t> file, std::uint32_t& width, std::uint32_t& height,
                       std::vector<std::uint32_t>& pixels) {
    // The size test comes first, since the signature and both side reads need the 12 header bytes.
    if (file.size() < kHeaderSize || file[0] != 'R' || file[1] != 'G' || file[2] != 'B' || file[3] != 'A') {
        throw std::runtime_error("Invalid decoded PS1 still");
    }
    const std::uint32_t w = le::u32(file.data() + 4);
    const std::uint32_t h = le::u32(file.data() + 8);
    // Both sides are bounded before the length is compared, and it must match exactly: 64 x 32
    // needs 12 + 64 * 32 * 4 = 8204 bytes, so missing and trailing bytes both fail.
    if (w == 0 || w > kMaxSide || h == 0 || h > kMaxSide ||
        file.size() != kHeaderSize + std::uint64_t{w} * h * 4) {
        throw std::runtime_error("Invalid PS1 still extent");
    }
    width = w;
    height = h;
    pixels.resize(std::size_t{w} * h);
    const std::uint8_t* p = file.data() + kHeaderSize;
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = le::u32(p + 4 * i);
}

bool readDecodedStill(const std::filesystem::path& root, const std::string& name, std::uint32_t& width,
                      std::uint32_t& height, std::vector<std::uint32_t>& pixels) {
    const auto path = root / "GameData" / "PS1" / "Decoded" / (name + ".rgba");
    if (!std::filesystem::exists(path)) return false;
    parseDecodedStill(readAssetFile(path), width, height, pixels);
    return true;
}

}  // namespace morvath

#pragma once
// 32-bit BMP files of canvas pictures: a 14-byte file header, a 40-byte information header with
// a negative height (rows top first), then each pixel's word as it lies in memory: blue, green,
// red and the top byte. All fields little-endian.

#include <cstdint>
#include <vector>

#include "render/canvas.h"

namespace morvath {

inline constexpr std::uint32_t kBmpHeaderSize = 54;

// The whole file. Throws std::length_error when the file would not fit its 32-bit size field.
std::vector<std::uint8_t> encodeTopDownBmp(const ImageView& image);

}  // namespace morvath

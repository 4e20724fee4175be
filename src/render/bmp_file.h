#pragma once
// 32-bit BMP files of canvas pictures: a 14-byte file header, a 40-byte information header with
// a negative height (rows top first), then each pixel's word as it lies in memory: blue, green,
// red and the top byte. All fields little-endian.

#include <cstdint>
#include <vector>

#include "render/canvas.h"

namespace morvath {

inline constexpr std::uint32_t kBmpHeaderSize = 54;

// A picture of that size fits the format: sides not negative and the whole file's size within its
// 32-bit field.
bool fitsTopDownBmp(int width, int height);

// The whole file. Throws std::length_error for a picture that does not fit.
std::vector<std::uint8_t> encodeTopDownBmp(const ImageView& image);

}  // namespace morvath

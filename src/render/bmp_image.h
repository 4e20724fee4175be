#pragma once
// 32-bit BMP files with their rows stored top first (a negative height), as screenshots and
// photos are saved: a 14-byte file header, a 40-byte information header, then B, G, R and a
// fourth byte per pixel. All fields little-endian.

#include <cstdint>
#include <span>
#include <vector>

namespace morvath {

inline constexpr std::uint32_t kBmpHeaderBytes = 54;

// The file's bytes for width × height pixels taken from `rows`, one row every `pitch` bytes;
// with `lastRowFirst` the source's last row becomes the picture's top row. `rows` must hold
// pitch × height bytes and pitch must be at least width × 4.
std::vector<std::uint8_t> topDownBmp(std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                                     std::span<const std::uint8_t> rows, bool lastRowFirst = false);

}  // namespace morvath

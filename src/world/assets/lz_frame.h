#pragma once
// Compressed 8-bit sprite and weapon frames: a flag-byte LZ stream that expands to exactly
// `size` colour indices, or the raw indices when exactly `size` bytes follow the start offset.

#include <cstdint>
#include <span>
#include <vector>

namespace morvath {

// Throws "Truncated enemy sprite", "Enemy frame size mismatch",
// "Enemy frame dimensions do not match data" or "Invalid enemy sprite match".
std::vector<std::uint8_t> decompressLzFrame(std::span<const std::uint8_t> data, std::uint32_t start,
                                            std::uint32_t size);

}  // namespace morvath

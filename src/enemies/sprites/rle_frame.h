#pragma once
// The disc's run-length code for enemy sprite frames. A code byte b gives the value b >> 2 (so
// such frames use palette indices 0..63 only) and the count b & 3; a count of 0 takes the next
// byte as the count, and a count byte of 0 ends the frame.

#include <cstdint>
#include <span>
#include <vector>

namespace morvath {

// Exactly `size` palette indices of the frame at `start` of `section`. A frame whose codes do not
// end with exactly `size` indices is taken as raw bytes when the section's tail from `start` holds
// `size` to `size` + 3 bytes (the frames are padded to whole words); otherwise throws
// std::runtime_error "PS1 RLE frame dimensions do not match data".
std::vector<std::uint8_t> decodeRleFrame(std::span<const std::uint8_t> section, std::uint32_t start,
                                         std::uint32_t size);

}  // namespace morvath

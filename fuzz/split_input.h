#pragma once
// Two inputs in one fuzz input: a little-endian u32 length n, then n bytes of the first input
// (fewer when the data ends early), then the second input to the end.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/little_endian.h"

namespace morvath::fuzz {

inline std::pair<std::span<const std::uint8_t>, std::span<const std::uint8_t>> splitInput(const std::uint8_t* data,
                                                                                          std::size_t size) {
    std::span<const std::uint8_t> all(data, size);
    if (size < 4) return {all, {}};
    const std::size_t n = le::u32(data);
    const auto rest = all.subspan(4);
    const std::size_t first = std::min(n, rest.size());
    return {rest.first(first), rest.subspan(first)};
}

inline std::vector<std::uint8_t> joinInput(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
    const auto n = static_cast<std::uint32_t>(first.size());
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                  static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

}  // namespace morvath::fuzz

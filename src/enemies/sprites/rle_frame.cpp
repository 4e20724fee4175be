#include "enemies/sprites/rle_frame.h"

#include <stdexcept>

namespace morvath {

namespace {

// Tails up to this many bytes longer than the frame still hold it raw (word padding).
constexpr std::uint64_t kRawPadding = 3;

// The codes from `start`; false when the walk stops before an end mark that follows exactly
// `size` indices.
bool walkRuns(std::span<const std::uint8_t> section, std::uint32_t start, std::uint32_t size,
              std::vector<std::uint8_t>& out) {
    std::uint64_t pos = start;
    while (pos < section.size()) {
        const std::uint8_t code = section[pos++];
        const std::uint8_t value = code >> 2;
        std::uint32_t count = code & 3;
        if (count == 0) {
            if (pos >= section.size()) return false;
            count = section[pos++];
            if (count == 0) return out.size() == size;  // the end mark
        }
        if (out.size() + count > size) return false;
        out.insert(out.end(), count, value);
    }
    return false;
}

}  // namespace

std::vector<std::uint8_t> decodeRleFrame(std::span<const std::uint8_t> section, std::uint32_t start,
                                         std::uint32_t size) {
    std::vector<std::uint8_t> out;
    out.reserve(size);
    if (walkRuns(section, start, size, out)) return out;

    if (start <= section.size()) {
        const std::uint64_t tail = section.size() - start;
        if (tail >= size && tail <= std::uint64_t{size} + kRawPadding) {
            const auto raw = section.subspan(start, size);
            return std::vector<std::uint8_t>(raw.begin(), raw.end());
        }
    }
    throw std::runtime_error("PS1 RLE frame dimensions do not match data");
}

}  // namespace morvath

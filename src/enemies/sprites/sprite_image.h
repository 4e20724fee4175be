#pragma once
// A decoded picture for the frame composer: ARGB pixels row by row, 0 for transparent, with the
// frame's offsets. The enemy and weapon components make and cache them; a default one is the
// empty sprite.

#include <cstdint>
#include <vector>

namespace morvath {

struct SpriteImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t x = 0;  // offsets of the frame, sign-extended from its record
    std::int32_t y = 0;
    std::vector<std::uint32_t> pixels;  // width * height ARGB words

    bool empty() const { return pixels.empty(); }
};

// The one empty sprite the lookups return by reference when there is nothing to draw.
const SpriteImage& emptySprite();

}  // namespace morvath

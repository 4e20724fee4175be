#pragma once
// Rectangles and sizes on the desktop: monitors, work areas and window frames, in desktop pixels
// with the primary monitor's top-left corner at (0, 0). Half-open like every rectangle of the
// program: (left, top, right, bottom) covers columns left..right-1 and rows top..bottom-1.

#include <cstdint>

namespace morvath::plat {

struct ScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    static constexpr ScreenRect ofSize(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
        return {x, y, x + width, y + height};
    }
    constexpr std::int32_t width() const { return right - left; }
    constexpr std::int32_t height() const { return bottom - top; }
    constexpr bool empty() const { return left >= right || top >= bottom; }
    // True when `inner` lies wholly inside this rectangle.
    constexpr bool contains(const ScreenRect& inner) const {
        return inner.left >= left && inner.top >= top && inner.right <= right && inner.bottom <= bottom;
    }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct ScreenSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

}  // namespace morvath::plat

#pragma once
// The letterboxed game picture inside the window, for controls drawn inside it: the picture's
// size for the chosen aspect and a mouse position relative to its top-left corner.

#include <cstdint>

#include "render/canvas.h"

namespace morvath {

// The "aspect" setting's choices, by index.
struct AspectRatio {
    const char* label;
    std::int64_t width;   // 0: the window's own shape
    std::int64_t height;
};
inline constexpr AspectRatio kAspectRatios[] = {
    {"Auto", 0, 0}, {"4:3", 4, 3}, {"16:9", 16, 9}, {"16:10", 16, 10}, {"21:9", 21, 9}, {"32:9", 32, 9},
};

struct ViewportPosition {
    std::int32_t x = 0;       // mouse, relative to the picture's top-left corner
    std::int32_t y = 0;
    std::int32_t width = 0;   // the picture
    std::int32_t height = 0;
    friend bool operator==(const ViewportPosition&, const ViewportPosition&) = default;
};

// The largest rectangle of the source's shape centred in an area of areaWidth x areaHeight (the
// offsets halved toward zero, width and height at least 1); the whole area when a source side is 0.
Rect fitAspectRect(std::int32_t areaWidth, std::int32_t areaHeight, std::int64_t sourceWidth, std::int64_t sourceHeight);

// `packedPosition` is a mouse message's position: x in the signed low 16 bits, y in the signed
// high 16 bits. The picture is centred in the client area of clientWidth x clientHeight; an
// aspect index outside the table counts as "Auto".
ViewportPosition viewportMousePosition(std::int32_t clientWidth, std::int32_t clientHeight,
                                       std::uint32_t packedPosition, int aspectIndex);

}  // namespace morvath

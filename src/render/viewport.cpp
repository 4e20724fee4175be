/*
 * Fits a picture of a given shape into an area with integer arithmetic and centres it, once as a
 * rectangle and once as a size with the mouse moved to the picture's origin. Both compare shapes
 * by cross-multiplying in 64 bits, so no fraction is rounded before the choice of side.
 */
#include "render/viewport.h"

#include <algorithm>
#include <iterator>

namespace morvath {

Rect fitAspectRect(std::int32_t areaWidth, std::int32_t areaHeight, std::int64_t sourceWidth, std::int64_t sourceHeight) {
    if (sourceWidth == 0 || sourceHeight == 0) return {0, 0, areaWidth, areaHeight};
    const std::int64_t w = areaWidth;
    const std::int64_t h = areaHeight;
    std::int64_t width = w;
    std::int64_t height = h;
    if (w * sourceHeight <= h * sourceWidth) {
        height = w * sourceHeight / sourceWidth;
    } else {
        width = h * sourceWidth / sourceHeight;
    }
    const auto x = static_cast<std::int32_t>((w - width) / 2);
    const auto y = static_cast<std::int32_t>((h - height) / 2);
    return Rect::ofSize(x, y, static_cast<int>(std::max<std::int64_t>(1, width)),
                        static_cast<int>(std::max<std::int64_t>(1, height)));
}

ViewportPosition viewportMousePosition(std::int32_t clientWidth, std::int32_t clientHeight,
                                       std::uint32_t packedPosition, int aspectIndex) {
    // The signed cast keeps positions left of or above the client area negative: 0xFFFF becomes
    // −1, not 65535.
    const auto mouseX = static_cast<std::int16_t>(packedPosition & 0xFFFFu);
    const auto mouseY = static_cast<std::int16_t>(packedPosition >> 16);
    // Index 0 must leave here, since its 0:0 ratio would divide by zero below.
    if (aspectIndex <= 0 || aspectIndex >= static_cast<int>(std::size(kAspectRatios))) {
        return {mouseX, mouseY, clientWidth, clientHeight};
    }
    const AspectRatio& ratio = kAspectRatios[aspectIndex];
    const std::int64_t w = clientWidth;
    const std::int64_t h = clientHeight;
    std::int64_t pictureW = w;
    std::int64_t pictureH = h;
    if (w * ratio.height > h * ratio.width) {
        pictureW = h * ratio.width / ratio.height;  // wider than the ratio: bars left and right
    } else {
        // 1920 × 1080 at 21:9 gives height 822 and a bar of 129, so mouse y 100 becomes −29:
        // positions over the bars are not clamped.
        pictureH = w * ratio.height / ratio.width;
    }
    return {static_cast<std::int32_t>(mouseX - (w - pictureW) / 2), static_cast<std::int32_t>(mouseY - (h - pictureH) / 2),
            static_cast<std::int32_t>(std::max<std::int64_t>(1, pictureW)),
            static_cast<std::int32_t>(std::max<std::int64_t>(1, pictureH))};
}

}  // namespace morvath

#include "render/viewport.h"

#include <algorithm>
#include <iterator>

namespace morvath {

ViewportPosition viewportMousePosition(std::int32_t clientWidth, std::int32_t clientHeight,
                                       std::uint32_t packedPosition, int aspectIndex) {
    const auto mouseX = static_cast<std::int16_t>(packedPosition & 0xFFFFu);
    const auto mouseY = static_cast<std::int16_t>(packedPosition >> 16);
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
        pictureH = w * ratio.height / ratio.width;
    }
    return {static_cast<std::int32_t>(mouseX - (w - pictureW) / 2), static_cast<std::int32_t>(mouseY - (h - pictureH) / 2),
            static_cast<std::int32_t>(std::max<std::int64_t>(1, pictureW)),
            static_cast<std::int32_t>(std::max<std::int64_t>(1, pictureH))};
}

}  // namespace morvath

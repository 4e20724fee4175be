/*
 * Keeps the pixels in one vector, which is filled with zeros only when the size changes or after a
 * release.
 */
#include "platform/video/draw_target.h"

#include <stdexcept>

namespace morvath::plat {

std::span<std::uint32_t> MemoryDrawTarget::acquire(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) throw std::invalid_argument("Draw target needs a non-empty size");
    // At an unchanged size the earlier pixels are kept; spans from before a resize or release must
    // not be used.
    if (!allocated_ || width != width_ || height != height_) {
        pixels_.assign(static_cast<std::size_t>(width) * height, 0);
        width_ = width;
        height_ = height;
        allocated_ = true;
    }
    return pixels_;
}

void MemoryDrawTarget::release() {
    pixels_.clear();
    pixels_.shrink_to_fit();
    width_ = height_ = 0;
    allocated_ = false;
}

}  // namespace morvath::plat

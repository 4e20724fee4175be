#pragma once
// The co-op teammate's marker on the frame: where it goes (in view, or pinned to the frame's edge
// in the teammate's direction when they are off screen or behind) and the diamond drawn straight
// into the frame's pixels, so it shows through walls.

#include <cstddef>
#include <cstdint>
#include <span>

namespace morvath {

struct PartnerMarker {
    std::int32_t x = 0;  // pixels, inside the frame
    std::int32_t y = 0;
    std::int32_t size = 0;  // the diamond's radius in pixels
    bool clamped = false;   // pinned to the edge: off screen, behind or too near
    friend bool operator==(const PartnerMarker&, const PartnerMarker&) = default;
};

// `x`, `y`, `z`: the teammate in camera space (x right, y up, z forwards, world units); `scale`:
// pixels per unit of x / z. The marker's size follows the frame height (at least 4 pixels); an
// edge marker sits on the frame inset by three sizes.
PartnerMarker projectPartnerMarker(double x, double y, double z, double scale, std::int32_t frameWidth,
                                   std::int32_t frameHeight);

// Writes the diamond (white core, cyan body, light ring, dark rim) into the frame's 0xAARRGGBB
// pixels, row-major without padding; pixels outside the frame are skipped. Returns the number of
// pixels written.
std::size_t drawPartnerMarker(std::span<std::uint32_t> pixels, std::int32_t frameWidth, std::int32_t frameHeight,
                              const PartnerMarker& marker);

}  // namespace morvath

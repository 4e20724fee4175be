/*
 * Projects a camera-space point to a frame position, and paints a diamond of concentric bands
 * around such a position. A point outside the inset border is scaled back along its own direction,
 * so the marker still shows which way to look. The painter clips pixel by pixel, so a marker near
 * the border loses its outer part and is not moved.
 */
#include "render/partner_marker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morvath {

namespace {

constexpr double kNearestAhead = 16.0;  // world units; nearer or behind pins the marker to the edge

constexpr std::uint32_t kCoreColour = 0xFFFFFFFF;
constexpr std::uint32_t kRimColour = 0xFF06151B;
constexpr std::uint32_t kBodyColour = 0xFF28DCFF;
constexpr std::uint32_t kRingColour = 0xFFEFFFFF;

std::int32_t placeInside(double centre, double offset, std::int32_t extent) {
    double placed = std::round(centre + offset);  // halves away from zero
    // std::clamp lets a NaN through and converting one to an integer is undefined, so it falls
    // back to the centre.
    if (std::isnan(placed)) placed = std::round(centre);
    const double last = std::max(extent - 1, 0);
    return static_cast<std::int32_t>(std::clamp(placed, 0.0, last));
}

}  // namespace

PartnerMarker projectPartnerMarker(double x, double y, double z, double scale, std::int32_t frameWidth,
                                   std::int32_t frameHeight) {
    PartnerMarker marker;
    marker.size = static_cast<std::int32_t>(std::round(frameHeight / 100.0));
    if (marker.size < 5) marker.size = 4;

    // The floor of 1 keeps the divisions below valid in a frame smaller than the inset.
    const double halfWidth = std::max(0.5 * frameWidth - 3.0 * marker.size, 1.0);
    const double halfHeight = std::max(0.5 * frameHeight - 3.0 * marker.size, 1.0);
    const double depth = std::max(std::abs(z), kNearestAhead);
    double offsetX = x;
    double offsetY = depth;  // behind or too near: point downwards
    const bool ahead = z > kNearestAhead;
    if (ahead) {
        offsetX = x * scale / depth;
        offsetY = -y * scale / depth;
    }
    const double reach = std::max(std::abs(offsetX) / halfWidth, std::abs(offsetY) / halfHeight);
    if (reach > 1.0 || !ahead) {
        // Dividing by reach puts the marker on the inset border. At 1280 by 720 the size is 7 and
        // the half extents are 619 and 339, so an offset of (800, 0) becomes (619, 0). Behind the
        // camera reach can be below 1, and the division then pushes outwards: (0, 100) becomes (0,
        // 339).
        const double shrink = std::max(reach, 0.0001);
        offsetX /= shrink;
        offsetY /= shrink;
        marker.clamped = true;
    }
    marker.x = placeInside(0.5 * frameWidth, offsetX, frameWidth);
    marker.y = placeInside(0.5 * frameHeight, offsetY, frameHeight);
    return marker;
}

std::size_t drawPartnerMarker(std::span<std::uint32_t> pixels, std::int32_t frameWidth, std::int32_t frameHeight,
                              const PartnerMarker& marker) {
    const std::int64_t size = marker.size;
    const std::int64_t reach = size + 2;
    const std::int64_t core = std::max<std::int64_t>(size / 3, 1);
    std::size_t written = 0;
    for (std::int64_t i = -reach; i <= reach; ++i) {
        const std::int64_t row = std::int64_t{marker.y} + i;
        if (row < 0 || row >= frameHeight) continue;
        for (std::int64_t j = -reach; j <= reach; ++j) {
            const std::int64_t column = std::int64_t{marker.x} + j;
            if (column < 0 || column >= frameWidth) continue;
            // Distance in steps along rows and columns gives the diamond shape. For size 7 the
            // core covers 0 to 2, the body 3 to 5, the ring 6 to 7 and the rim 8 to 9.
            const std::int64_t edge = std::abs(i) + std::abs(j);
            if (edge > reach) continue;
            const auto index = static_cast<std::size_t>(row * frameWidth + column);
            if (index >= pixels.size()) continue;
            std::uint32_t colour = kRingColour;
            if (edge <= core) {
                colour = kCoreColour;
            } else if (edge > size) {
                colour = kRimColour;
            } else if (edge < size - 1) {
                colour = kBodyColour;
            }
            pixels[index] = colour;
            ++written;
        }
    }
    return written;
}

}  // namespace morvath

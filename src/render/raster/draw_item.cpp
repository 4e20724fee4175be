/*
 * Takes a camera-space polygon to screen coordinates and cuts polygons at the near plane. Clipping
 * belongs before projection: the projection divides by z without checking it, and the clipper
 * leaves no corner nearer than kNearPlane.
 */
#include "render/raster/draw_item.h"

#include <algorithm>

namespace morvath {

double screenX(const Projection& projection, double x, double z) {
    // With focal length 500 and width 640, x = 2 at z = 10 lands on 420. The clamp bounds the
    // value before projectDrawItem converts it to an integer.
    return std::clamp(x * projection.focalLength / z + projection.width / 2.0, -kScreenLimit, kScreenLimit);
}

double screenY(const Projection& projection, double y, double z) {
    return std::clamp(-y * projection.focalLength / z + projection.height / 2.0, -kScreenLimit, kScreenLimit);
}

// Fills item even when it returns false. Corners past kMaxDrawItemCorners are dropped.
bool projectDrawItem(const Projection& projection, std::span<const RenderVertex> polygon, DrawItem& item) {
    const std::size_t n = std::min(polygon.size(), kMaxDrawItemCorners);
    // Bits of the screen edges every corner lies beyond: left, right, above, below.
    unsigned allOutside = 0xF;
    double depthSum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const RenderVertex& c = polygon[i];
        const double sx = screenX(projection, c.x, c.z);
        const double sy = screenY(projection, c.y, c.z);
        item.preciseX[i] = sx;
        item.preciseY[i] = sy;
        item.x[i] = static_cast<std::int32_t>(sx);
        item.y[i] = static_cast<std::int32_t>(sy);
        item.z[i] = c.z;
        item.u[i] = c.u;
        item.v[i] = c.v;
        item.r[i] = c.r;
        item.g[i] = c.g;
        item.b[i] = c.b;
        unsigned outside = 0;
        if (item.x[i] < 0) outside |= 1;
        if (item.x[i] > projection.width) outside |= 2;
        if (item.y[i] < 0) outside |= 4;
        if (item.y[i] > projection.height) outside |= 8;
        // Only an edge that all corners lie beyond survives the AND. A polygon with one corner off
        // to the left and another off to the right is kept, since it may cross the screen.
        allOutside &= outside;
        depthSum += c.z;
    }
    item.count = static_cast<std::uint32_t>(n);
    item.precise = true;
    item.meanDepth = n == 0 ? 0 : depthSum / static_cast<double>(n);
    return n > 0 && allOutside == 0;
}

namespace {

RenderVertex crossing(const RenderVertex& a, const RenderVertex& b) {
    // The caller passes ends on opposite sides of the plane, so the divisor is not zero. With the
    // plane at 4 and ends at z = 2 and 10, t is 0.25.
    const double t = (kNearPlane - a.z) / (b.z - a.z);
    const auto mix = [t](double p, double q) { return p + (q - p) * t; };
    return {mix(a.x, b.x), mix(a.y, b.y), kNearPlane, mix(a.u, b.u), mix(a.v, b.v),
            mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

}  // namespace

// Walks the edges in order, keeping inside corners and adding a point wherever an edge crosses the
// plane. A triangle with only its second corner too near yields four corners: first, two
// crossings, third. The output must not overlap the input, because it can grow ahead of the corner
// being read.
std::size_t clipNearPlane(std::span<const RenderVertex> polygon, std::span<RenderVertex, kMaxDrawItemCorners> out) {
    std::size_t count = 0;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n && count < out.size(); ++i) {
        const RenderVertex& a = polygon[i];
        const RenderVertex& b = polygon[(i + 1) % n];
        const bool aIn = a.z >= kNearPlane;
        const bool bIn = b.z >= kNearPlane;
        if (aIn) out[count++] = a;
        if (aIn != bIn && count < out.size()) out[count++] = crossing(a, b);
    }
    return count;
}

}  // namespace morvath

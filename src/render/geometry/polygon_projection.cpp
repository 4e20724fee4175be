/*
 * Turns a camera-space polygon into GPU vertices and passes it on if some of it may be visible.
 * The first overload does the projection in one loop that also collects the shared outcode and the
 * depth sum. Only a polygon that survives the edge test is lit, so dropped ones cost no light
 * lookup. The second overload wraps it and feeds the renderer.
 */
#include "render/geometry/polygon_projection.h"

#include <algorithm>
#include <cmath>

namespace morvath {

namespace {

constexpr double kScreenLimit = 100000.0;
constexpr float kNeutral = 128.0f;

// One bit per screen edge, so that the codes of several vertices can be combined with AND.
enum Outcode : unsigned { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };

unsigned outcode(double sx, double sy, int width, int height) {
    // Truncation goes toward zero, so -0.9 still counts as on screen and -1 does not; at width
    // 640, 640.9 is inside and 641 is outside.
    const double x = std::trunc(sx), y = std::trunc(sy);
    return (x < 0 ? kLeft : 0u) | (x > width ? kRight : 0u) | (y < 0 ? kAbove : 0u) | (y > height ? kBelow : 0u);
}

}  // namespace

std::size_t projectPolygon(const Projection& projection, bool gouraud, const FaceLighting& lighting,
                           std::span<const RenderVertex> polygon, ProjectedPolygon& out) {
    const std::size_t count = std::min(polygon.size(), kMaxPolygonVertices);
    if (count == 0) return 0;
    const double f = projection.focalLength;
    const double halfWidth = projection.width / 2.0, halfHeight = projection.height / 2.0;
    // Starts with all bits set and keeps those common to every vertex. A polygon with one corner
    // off to the left and another off to the right shares no bit and is kept, even if it misses
    // the screen.
    unsigned shared = ~0u;
    double depthSum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const RenderVertex& v = polygon[i];
        const double sx = std::clamp(v.x * f / v.z + halfWidth, -kScreenLimit, kScreenLimit);
        const double sy = std::clamp(-v.y * f / v.z + halfHeight, -kScreenLimit, kScreenLimit);
        shared &= outcode(sx, sy, projection.width, projection.height);
        // Written before the drop is decided, so after a return of 0 the contents of out mean
        // nothing. The added half moves texture coordinates to the texel's centre.
        out[i] = GpuVertex{static_cast<float>(sx),
                           static_cast<float>(sy),
                           static_cast<float>(v.z),
                           static_cast<float>((v.u + 0.5) / 256.0),
                           static_cast<float>((v.v + 0.5) / 256.0),
                           static_cast<float>(v.r / 128.0),
                           static_cast<float>(v.g / 128.0),
                           static_cast<float>(v.b / 128.0),
                           1.0f};
        depthSum += v.z;
    }
    if (shared != 0) return 0;
    if (!gouraud) {
        // One packed colour for every vertex.
        const std::uint32_t packed = depthLightFactor(lighting, depthSum / static_cast<double>(count));
        // 128 becomes 1.0, so a bright face can reach 255 / 128, nearly double the texture's
        // colour.
        const float r = static_cast<float>(packed & 0xFF) / kNeutral;
        const float g = static_cast<float>(packed >> 8 & 0xFF) / kNeutral;
        const float b = static_cast<float>(packed >> 16 & 0xFF) / kNeutral;
        for (std::size_t i = 0; i < count; ++i) out[i].r = r, out[i].g = g, out[i].b = b;
    }
    return count;
}

void projectPolygon(const Projection& projection, bool gouraud, const FaceLighting& lighting, GpuRenderer& renderer,
                    std::span<const std::uint32_t> page, bool noFog, std::span<const RenderVertex> polygon) {
    ProjectedPolygon projected;
    const std::size_t count = projectPolygon(projection, gouraud, lighting, polygon, projected);
    // The span points into a local array; addPolygon copies the vertices into its batch before
    // this returns.
    if (count != 0) renderer.addPolygon(page, std::span<const GpuVertex>(projected.data(), count), !noFog);
}

}  // namespace morvath

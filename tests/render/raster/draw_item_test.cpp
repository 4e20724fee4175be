// Making draw items: projection onto the screen, dropping polygons beyond one edge, and cutting
// at the near plane.
#include "render/raster/draw_item.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvath {
namespace {

// One shade fills all three channels, so a corner made by a cut can be checked on r alone.
RenderVertex at(double x, double y, double z, double u = 0, double shade = 128) {
    RenderVertex v;
    v.x = x, v.y = y, v.z = z, v.u = u, v.r = v.g = v.b = shade;
    return v;
}

// Width 200, height 100, scale 100: at depth 100 a world unit is one pixel, so screen x is 100 + x
// and screen y is 50 - y. What is visible there runs from -100 to 100 in x and from -50 to 50 in
// y.
constexpr Projection kScreen{200, 100, 100.0};

TEST(DrawItem, CornersAreProjectedAndRoundedTowardZero) {
    DrawItem item;
    const std::vector polygon{at(0, 0, 100), at(50.5, 25, 100), at(-250.3, -10, 100)};
    ASSERT_TRUE(projectDrawItem(kScreen, polygon, item));
    EXPECT_EQ(item.count, 3u);
    EXPECT_TRUE(item.precise);
    EXPECT_DOUBLE_EQ(item.preciseX[1], 150.5);
    EXPECT_EQ(item.x[1], 150);
    EXPECT_EQ(item.y[1], 25) << "screen y grows downward";
    EXPECT_DOUBLE_EQ(item.preciseX[2], -150.3);
    EXPECT_EQ(item.x[2], -150) << "toward zero, not down";
    EXPECT_DOUBLE_EQ(item.meanDepth, 100);
    // A point almost on the eye's plane lands far away but within the clamp.
    EXPECT_DOUBLE_EQ(screenX(kScreen, 1e9, 32), kScreenLimit);
    // 1e9 × 100 / 32 is about 3.1e9, more than a 32-bit int holds, hence the clamp. The sign turns
    // because screen y grows downward.
    EXPECT_DOUBLE_EQ(screenY(kScreen, 1e9, 32), -kScreenLimit);
}

// A polygon is dropped only when all its corners lie beyond the same edge. In "beyond two edges
// but not one" each corner is off the screen, yet the triangle crosses it. In "just inside" the
// corner (100, -50) lands on (200, 100), equal to the width and height, and that does not count as
// beyond.
TEST(DrawItem, APolygonWhollyBeyondOneEdgeIsNotDrawn) {
    struct Case {
        const char* name;
        std::vector<RenderVertex> polygon;
        bool drawn;
    } cases[] = {
        {"all left", {at(-150, 0, 100), at(-120, 10, 100), at(-101.5, -10, 100)}, false},
        {"all right", {at(101, 0, 100), at(150, 10, 100), at(400, -10, 100)}, false},
        {"all above", {at(0, 51, 100), at(10, 80, 100), at(-10, 60, 100)}, false},
        {"all below", {at(0, -51, 100), at(10, -80, 100), at(-10, -60, 100)}, false},
        {"straddling the left edge", {at(-150, 0, 100), at(-50, 10, 100), at(-120, -10, 100)}, true},
        {"beyond two edges but not one", {at(-150, 0, 100), at(150, 0, 100), at(0, 70, 100)}, true},
        {"just inside at the far edges", {at(100, -50, 100), at(150, -60, 100), at(120, -70, 100)}, true},
    };
    for (const Case& c : cases) {
        DrawItem item;
        EXPECT_EQ(projectDrawItem(kScreen, c.polygon, item), c.drawn) << c.name;
    }
}

TEST(DrawItem, TheNearPlaneCutsAQuadToFiveCornersAndATriangleToFour) {
    std::array<RenderVertex, kMaxDrawItemCorners> out;
    // One corner of a quad behind the eye.
    const std::vector quad{at(-100, 0, 0, 0, 0), at(100, 0, 64), at(100, 50, 64), at(-100, 50, 64)};
    // The cut on the edge from corner 0 to corner 1 comes out first, then corners 1, 2 and 3, then
    // the cut on the closing edge: 3 kept + 2 cuts = 5.
    ASSERT_EQ(clipNearPlane(quad, out), 5u);
    EXPECT_DOUBLE_EQ(out[0].z, kNearPlane) << "the entry point lies on the plane";
    EXPECT_DOUBLE_EQ(out[0].x, 0.0) << "halfway from z 0 to 64";
    EXPECT_DOUBLE_EQ(out[0].r, 64.0) << "shades are interpolated too";
    EXPECT_DOUBLE_EQ(out[4].z, kNearPlane);
    const std::vector triangle{at(0, 0, 10), at(100, 0, 64), at(0, 100, 64)};
    EXPECT_EQ(clipNearPlane(triangle, out), 4u);
    const std::vector behind{at(0, 0, 10), at(100, 0, 31.9), at(0, 100, 0)};
    EXPECT_EQ(clipNearPlane(behind, out), 0u);
    const std::vector front{at(0, 0, 32), at(100, 0, 40), at(0, 100, 50)};
    EXPECT_EQ(clipNearPlane(front, out), 3u) << "a corner on the plane is kept";
}

}  // namespace
}  // namespace morvath

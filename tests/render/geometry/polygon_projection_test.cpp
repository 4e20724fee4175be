/*
 * Checks the step from a camera-space polygon to screen vertices and on to the renderer. A polygon
 * is dropped when its vertices all lie beyond one and the same screen edge; otherwise up to eight
 * vertices are projected and given texture coordinates and a colour. Gouraud polygons keep the
 * shade of each vertex, while flat ones take one colour from the face lighting at their mean
 * depth. One overload returns the projected vertices for inspection, and the other hands them to
 * the renderer.
 */
#include "render/geometry/polygon_projection.h"

#include <gtest/gtest.h>

#include <vector>

#include "original/level/level_header.h"
#include "render/gpu/recorded_renderer.h"

namespace morvath {
namespace {

// Screen x is 320 + 500x / z and screen y is 240 - 500y / z, so at depth 500 one camera unit is
// one pixel.
constexpr Projection k640x480{640, 480, 500.0};

// The default shade of 128 comes out as a brightness of 1.0.
RenderVertex cameraPoint(double x, double y, double z, double u = 0, double v = 0, double shade = 128) {
    RenderVertex p;
    p.x = x, p.y = y, p.z = z, p.u = u, p.v = v, p.r = p.g = p.b = shade;
    return p;
}

// An image whose light record 0 holds (10, 60, 110), and a face lit by it.
struct LitFace {
    original::MappedGameData data;
    DisplayFace face;
    FaceLighting lighting;

    LitFace() {
        const original::PlayerControlMemory mem = data.view();
        original::LevelHeaderView(mem).setU32(original::LevelHeaderLayout::kLightTable, 0x200000);
        mem.write8(0x200000, 10);
        mem.write8(0x200001, 60);
        mem.write8(0x200002, 110);
        // lighting points at the face inside this same object, so a LitFace must stay where it was
        // built; a copy would still refer to the original's face.
        lighting = FaceLighting{mem, &face, nullptr, false, false, nullptr};
    }
};

// Returns the number of projected vertices, where 0 means that the polygon was dropped.
std::size_t project(std::vector<RenderVertex> polygon, bool gouraud = true) {
    LitFace lit;
    ProjectedPolygon out;
    return projectPolygon(k640x480, gouraud, lit.lighting, polygon, out);
}

// The test goes edge by edge, so a polygon can pass without covering a pixel: three corners past
// different edges share no single one and are kept. Coordinates lose their fraction first: x
// -320.5 lands at -0.5, which becomes 0 and counts as inside, while -330 lands at -10 and is
// outside.
TEST(PolygonProjection, PolygonsWhollyBeyondOneEdgeAreDropped) {
    struct Case {
        const char* name;
        std::vector<RenderVertex> polygon;
        std::size_t expected;
    } cases[] = {
        // At z 500 the screen spans x -320..320 and y -240..240 in camera space.
        {"all four left of the screen", {cameraPoint(-400, 0, 500), cameraPoint(-330, 0, 500), cameraPoint(-330, 10, 500),
                                         cameraPoint(-400, 10, 500)}, 0},
        {"straddling the left edge", {cameraPoint(-400, 0, 500), cameraPoint(10, 0, 500), cameraPoint(10, 10, 500),
                                      cameraPoint(-400, 10, 500)}, 4},
        {"all right of the screen", {cameraPoint(330, 0, 500), cameraPoint(400, 0, 500), cameraPoint(400, 5, 500)}, 0},
        {"all above", {cameraPoint(0, 250, 500), cameraPoint(10, 300, 500), cameraPoint(-10, 300, 500)}, 0},
        {"all below", {cameraPoint(0, -250, 500), cameraPoint(10, -300, 500), cameraPoint(-10, -300, 500)}, 0},
        {"beyond different edges only", {cameraPoint(-400, 300, 500), cameraPoint(400, -300, 500),
                                         cameraPoint(400, 300, 500)}, 3},
        {"just past the left edge truncates to 0", {cameraPoint(-320.5, 0, 500), cameraPoint(-320.5, 5, 500),
                                                    cameraPoint(-320.9, 5, 500)}, 3},
        {"on the right edge is inside", {cameraPoint(320, 0, 500), cameraPoint(320, 5, 500), cameraPoint(320.9, 5, 500)}, 3},
        {"nine vertices: the first eight", std::vector<RenderVertex>(9, cameraPoint(0, 0, 500)), 8},
        {"no vertices", {}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(project(c.polygon), c.expected) << c.name;
}

TEST(PolygonProjection, VerticesAreProjectedAndKeepTheirShadeWhenGouraud) {
    LitFace lit;
    ProjectedPolygon out;
    // The first point lands at 320 + 50 = 370 and 240 - 50 = 190. The third would land more than
    // 156 million pixels away and is held at 100000; it is not dropped, because the other two are
    // on screen.
    const std::vector<RenderVertex> polygon = {cameraPoint(100, 100, 1000, 0, 255, 64), cameraPoint(0, 0, 32, 10, 20, 255),
                                               cameraPoint(1e7, -1e7, 32, 0, 0, 128)};
    ASSERT_EQ(projectPolygon(k640x480, true, lit.lighting, polygon, out), 3u);
    // Half a texel is added before dividing by 256, so a coordinate refers to the middle of its
    // texel. Shade is divided by 128, so 64 gives 0.5 and 255 nearly doubles the texture.
    EXPECT_EQ(out[0], (GpuVertex{370, 190, 1000, 0.5f / 256, 255.5f / 256, 0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(out[1], (GpuVertex{320, 240, 32, 10.5f / 256, 20.5f / 256, 255.0f / 128, 255.0f / 128, 255.0f / 128, 1}));
    EXPECT_EQ(out[2].x, 100000.0f) << "clamped";
    EXPECT_EQ(out[2].y, 100000.0f) << "clamped (y grows downward)";
}

TEST(PolygonProjection, FlatPolygonsTakeTheFacesColourAtTheirMeanDepth) {
    LitFace lit;
    ProjectedPolygon out;
    // The depths 1000, 3000 and 2000 average 2000, where the factor is 2400 / 3200 = 0.75. The
    // shades 20, 200 and 90 differ so that any use of them would show.
    const std::vector<RenderVertex> polygon = {cameraPoint(0, 0, 1000, 0, 0, 20), cameraPoint(10, 0, 3000, 0, 0, 200),
                                               cameraPoint(10, 10, 2000, 0, 0, 90)};
    ASSERT_EQ(projectPolygon(k640x480, false, lit.lighting, polygon, out), 3u);
    const std::uint32_t packed = depthLightFactor(lit.lighting, 2000.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].r, static_cast<float>(packed & 0xFF) / 128) << i;
        EXPECT_EQ(out[i].g, static_cast<float>(packed >> 8 & 0xFF) / 128) << i;
        EXPECT_EQ(out[i].b, static_cast<float>(packed >> 16 & 0xFF) / 128) << i;
        EXPECT_EQ(out[i].a, 1.0f) << i;
    }
    EXPECT_EQ(packed, 0xD29A4Fu) << "(2b + 70) × 0.75 + 12 for the bytes 10, 60, 110: 79, 154, 210 (capped)";
}

TEST(PolygonProjection, ThePolygonGoesToTheRendererFoggedUnlessAskedNot) {
    testing::RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    LitFace lit;
    const std::vector<std::uint32_t> page(256 * 256, 0xFF808080u);
    const std::vector<RenderVertex> square = {cameraPoint(-10, -10, 500), cameraPoint(10, -10, 500),
                                              cameraPoint(10, 10, 500), cameraPoint(-10, 10, 500)};
    const std::vector<RenderVertex> offScreen = {cameraPoint(-900, 0, 500), cameraPoint(-800, 0, 500),
                                                 cameraPoint(-800, 5, 500)};
    rig.renderer->beginFrame(640, 480);
    // The first two calls differ in the fog flag alone, which is enough to keep their triangles in
    // separate batches.
    projectPolygon(k640x480, true, lit.lighting, *rig.renderer, page, false, square);
    projectPolygon(k640x480, true, lit.lighting, *rig.renderer, page, true, square);
    projectPolygon(k640x480, true, lit.lighting, *rig.renderer, page, false, offScreen);
    rig.renderer->endFrame(false, 255);
    const auto draws = rig.lastFrame().drawsOn(GpuRenderer::kWorldView);
    ASSERT_EQ(draws.size(), 2u) << "one fogged and one unfogged batch; the polygon off screen is dropped";
    EXPECT_EQ(draws[0]->vertices.size(), 6u) << "a quadrilateral is two triangles";
    EXPECT_EQ(draws[1]->vertices.size(), 6u);
    // The first corner (-10, -10) at depth 500 lands at 320 - 10 and 240 + 10, as screen y grows
    // downward.
    EXPECT_EQ(draws[0]->vertices[0].x, 310.0f);
    EXPECT_EQ(draws[0]->vertices[0].y, 250.0f);
}

}  // namespace
}  // namespace morvath

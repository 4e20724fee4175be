// The renderer with its real shaders on Mesa's software rasteriser (surfaceless EGL), at 64 x 48:
// pictures read back and compared with what the formulas say, within 2 per channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "fixtures/software_gl.h"
#include "render/gpu/gl_renderer_rig.h"
#include "fixtures/temp_root.h"
#include "platform/gpu/gl_device.h"
#include "render/gpu/gpu_renderer.h"
#include "render/photo/photo_filter.h"

namespace morvath {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

struct Rgb8 {
    int r, g, b;
};

Rgb8 rgbOf(std::uint32_t pixel) {
    return {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF), static_cast<int>(pixel & 0xFF)};
}

::testing::AssertionResult near(std::uint32_t pixel, Rgb8 expected, int tolerance = 2) {
    const Rgb8 got = rgbOf(pixel);
    if (std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
        std::abs(got.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), expected ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

GpuVertex at(float x, float y, float z, float u = 0, float v = 0, float shade = 1) {
    return {x, y, z, u, v, shade, shade, shade, 1};
}

std::uint32_t pixelAt(const std::vector<std::uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<std::size_t>(y) * kWidth + x];
}

// A 256 x 256 page of four 128 x 128 quadrants.
std::vector<std::uint32_t> quadrantPage() {
    std::vector<std::uint32_t> page(256 * 256);
    const std::uint32_t colours[4] = {0xFFC02010, 0xFF20C010, 0xFF1020C0, 0xFFC0C0C0};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) page[static_cast<std::size_t>(y) * 256 + x] = colours[(y / 128) * 2 + x / 128];
    return page;
}

// The software rasteriser's fade at a depth, for one channel value.
int fogged(double channel, double z) {
    const double f = std::clamp(std::floor(z / 12) - 170, 0.0, 255.0);
    return static_cast<int>(std::lround(std::min(channel, 255.0) * (255 - f) / 256));
}

TEST(GpuRendererOnGl, ATexturedQuadAndAFoggedTriangleLookAsTheFormulasSay) {
    MORVATH_GL_RENDERER_OR_SKIP(rig, kWidth, kHeight);
    GpuRenderer& renderer = *rig.renderer;
    const auto page = quadrantPage();
    renderer.beginFrame(kWidth, kHeight);
    // The quad over the top-left quarter of the frame, the page's texels centred on its pixels.
    renderer.addPolygon(page, std::vector{at(0, 0, 100, 0, 0), at(32, 0, 100, 1, 0), at(32, 24, 100, 1, 1),
                                          at(0, 24, 100, 0, 1)},
                        false);
    // A fogged triangle of plain colour at depth 3000 in the bottom-right quarter.
    const float depth = 3000;
    std::array triangle{at(32, 24, depth), at(64, 24, depth), at(32, 48, depth)};
    for (GpuVertex& v : triangle) {
        v.r = 1.0f;
        v.g = 0.5f;
        v.b = 0.25f;
    }
    renderer.addTriangle({}, triangle, true, false, false);
    renderer.endFrame(false, 255);

    const auto pixels = rig.readBack();
    EXPECT_TRUE(near(pixelAt(pixels, 4, 4), {0xC0, 0x20, 0x10}));
    EXPECT_TRUE(near(pixelAt(pixels, 28, 4), {0x20, 0xC0, 0x10}));
    EXPECT_TRUE(near(pixelAt(pixels, 4, 20), {0x10, 0x20, 0xC0}));
    EXPECT_TRUE(near(pixelAt(pixels, 28, 20), {0xC0, 0xC0, 0xC0}));
    const Rgb8 fog = {fogged(255, depth), fogged(127.5, depth), fogged(63.75, depth)};
    EXPECT_TRUE(near(pixelAt(pixels, 36, 28), fog));
    EXPECT_TRUE(near(pixelAt(pixels, 44, 30), fog));
    EXPECT_TRUE(near(pixelAt(pixels, 60, 46), {0, 0, 0})) << "below the triangle's long edge";
    EXPECT_TRUE(near(pixelAt(pixels, 40, 10), {0, 0, 0})) << "nothing drawn there";
}

// Triangles that reach past the screen's edges are clipped by the GPU; their shades must come
// through the clipping (a noperspective varying came out garbled: white, alpha 0). The quad is a
// floor tile of a 320 × 200 frame, two of its corners left of the screen and below it.
TEST(GpuRendererOnGl, ShadesSurviveTheClippingOfTrianglesPastTheScreenEdge) {
    MORVATH_GL_RENDERER_OR_SKIP(rig, 320, 200);
    GpuRenderer& renderer = *rig.renderer;
    renderer.beginFrame(320, 200);
    const std::vector<std::uint32_t> page(256 * 256, 0xFF808080);
    std::vector corners{at(-21.7f, 236.3f, 1288, 0.5f, 0.5f), at(-203.3f, 236.3f, 1288, 0.7f, 0.5f),
                        at(-42.4f, 175.9f, 2312, 0.7f, 0.7f), at(58.8f, 175.9f, 2312, 0.5f, 0.7f)};
    for (GpuVertex& v : corners) v.r = v.g = v.b = 1.5f;
    renderer.addPolygon(page, corners, false);
    renderer.endFrame(false, 255);
    const auto pixels = rig.readBack();
    for (const auto& [x, y] : {std::pair{0, 199}, std::pair{3, 190}, std::pair{10, 185}, std::pair{20, 180}}) {
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * 320 + x];
        EXPECT_TRUE(near(pixel, {192, 192, 192})) << "(" << x << ", " << y << ")";
        EXPECT_EQ(pixel >> 24, 0xFFu) << "(" << x << ", " << y << ")";
    }
}

TEST(GpuRendererOnGl, TheNearerSurfaceWinsAndCutOutTexelsLeaveNoHole) {
    MORVATH_GL_RENDERER_OR_SKIP(rig, kWidth, kHeight);
    GpuRenderer& renderer = *rig.renderer;
    std::vector<std::uint32_t> sprite(2 * 2, 0xFF00FF00);
    sprite[1] = 0;  // a transparent texel in the top-right
    renderer.beginFrame(kWidth, kHeight);
    renderer.addSprite(sprite, 2, 2, 0, 0, 32, 200, false, 0, 0, 0);  // 64 x 64 pixels: the whole frame
    renderer.addPolygon({}, std::vector{at(0, 0, 500), at(64, 0, 500), at(64, 48, 500), at(0, 48, 500)}, false);
    renderer.endFrame(false, 255);
    const auto pixels = rig.readBack();
    EXPECT_TRUE(near(pixelAt(pixels, 10, 10), {0, 255, 0})) << "the nearer sprite over the farther wall";
    EXPECT_TRUE(near(pixelAt(pixels, 50, 10), {255, 255, 255})) << "the wall through the sprite's hole";
}

TEST(GpuRendererOnGl, AMultisampledWorldTargetIsResolvedOntoTheScreen) {
    MORVATH_GL_RENDERER_OR_SKIP(rig, kWidth, kHeight);
    GpuRenderer& renderer = *rig.renderer;
    const auto choices = renderer.msaaChoices();
    ASSERT_NE(std::find(choices.begin(), choices.end(), 4u), choices.end());
    int partial[2] = {};
    for (const std::uint32_t samples : {0u, 4u}) {
        EXPECT_EQ(renderer.chooseMsaa(samples), samples);
        renderer.beginFrame(kWidth, kHeight);
        renderer.addTriangle({}, {at(0, 0, 100), at(64, 0, 100), at(0, 45, 100)}, false, false, false);
        renderer.endFrame(false, 255);
        const auto pixels = rig.readBack();
        EXPECT_TRUE(near(pixelAt(pixels, 2, 2), {255, 255, 255})) << "the triangle stays top left";
        EXPECT_TRUE(near(pixelAt(pixels, 2, 46), {0, 0, 0}));
        for (const std::uint32_t pixel : pixels) {
            const int red = rgbOf(pixel).r;
            if (red > 8 && red < 247) ++partial[samples == 4];
        }
    }
    EXPECT_EQ(partial[0], 0) << "without multisampling every pixel is in or out";
    EXPECT_GT(partial[1], 20) << "with four samples the edge's pixels are partly covered";
}

TEST(GpuRendererOnGl, AScreenshotHoldsExactlyThePixelsReadBack) {
    MORVATH_GL_RENDERER_OR_SKIP(rig, kWidth, kHeight);
    GpuRenderer& renderer = *rig.renderer;
    const auto page = quadrantPage();
    Canvas& hud = renderer.beginFrame(kWidth, kHeight);
    renderer.addPolygon(page, std::vector{at(0, 0, 100, 0, 0), at(64, 0, 100, 1, 0), at(64, 48, 100, 1, 1),
                                          at(0, 48, 100, 0, 1)},
                        true);
    hud.fillRect({2, 2, 10, 6}, Rgb{255, 255, 0});
    const std::filesystem::path path = rig.root.path() / "shot.bmp";
    renderer.requestScreenshot(path);
    renderer.endFrame(false, 255);

    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 54u + kWidth * kHeight * 4u);
    const auto pixels = rig.readBack();
    EXPECT_EQ(std::memcmp(bytes.data() + 54, pixels.data(), pixels.size() * 4), 0);
    EXPECT_EQ(pixelAt(pixels, 3, 3), 0xFFFFFF00u) << "the HUD's yellow, top left";
}

TEST(GpuRendererOnGl, PhotoFiltersGiveTheSameColoursAsTheSoftwarePath) {
    MORVATH_GL_RENDERER_OR_SKIP(rig, kWidth, kHeight);
    GpuRenderer& renderer = *rig.renderer;
    // A texel for every pixel of the frame, of colours spread over the cube, and the photo mode's
    // example pixel in the top-left corner.
    std::vector<std::uint32_t> page(256 * 256, 0xFF000000);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            page[static_cast<std::size_t>(y) * 256 + x] =
                0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 | static_cast<std::uint32_t>(y * 5) << 8 |
                static_cast<std::uint32_t>((x * 7 + y * 11) % 256);
    page[0] = 0xFF804020;
    const float u = kWidth / 256.0f;
    const float v = kHeight / 256.0f;
    for (std::uint32_t filter = 0; filter <= 7; ++filter) {
        SCOPED_TRACE(filter);
        renderer.setPhotoFilter(static_cast<std::int32_t>(filter));
        renderer.beginFrame(kWidth, kHeight);
        renderer.addPolygon(page, std::vector{at(0, 0, 100, 0, 0), at(64, 0, 100, u, 0), at(64, 48, 100, u, v),
                                              at(0, 48, 100, 0, v)},
                            false);
        renderer.endFrame(false, 255);
        const auto pixels = rig.readBack();
        int mismatches = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint32_t expected = applyPhotoFilter(page[static_cast<std::size_t>(y) * 256 + x], filter);
                if (!near(pixelAt(pixels, x, y), rgbOf(expected)) && ++mismatches <= 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << near(pixelAt(pixels, x, y), rgbOf(expected)).message();
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(GpuRendererOnGl, LetterboxHudAndFadeComposeTheScreen) {
    MORVATH_GL_RENDERER_OR_SKIP(rig, kWidth, kHeight);
    GpuRenderer& renderer = *rig.renderer;
    // A 32 x 48 picture in a 64 x 48 window: bars of 16 pixels left and right.
    Canvas& hud = renderer.beginFrame(32, 48);
    renderer.addPolygon({}, std::vector{at(0, 0, 100), at(32, 0, 100), at(32, 48, 100), at(0, 48, 100)}, false);
    hud.fillRect({0, 0, 32, 8}, Rgb{200, 0, 0});
    renderer.endFrame(false, 128);
    const auto pixels = rig.readBack();
    EXPECT_TRUE(near(pixelAt(pixels, 8, 20), {0, 0, 0})) << "left bar";
    EXPECT_TRUE(near(pixelAt(pixels, 56, 20), {0, 0, 0})) << "right bar";
    EXPECT_TRUE(near(pixelAt(pixels, 30, 30), {128, 128, 128})) << "white world at half strength";
    EXPECT_TRUE(near(pixelAt(pixels, 30, 4), {100, 0, 0})) << "the HUD over it, faded too";
}

TEST(GpuRendererOnGl, DepthOfFieldBlursWhatLiesAwayFromTheFocus) {
    MORVATH_GL_RENDERER_OR_SKIP(rig, kWidth, kHeight);
    GpuRenderer& renderer = *rig.renderer;
    // Far stripes of one pixel, and a near square in the middle, where the focus is.
    std::vector<std::uint32_t> stripes(256 * 256);
    for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i % 2) ? 0xFFFFFFFF : 0xFF000000;
    const auto draw = [&](float strength) {
        renderer.setDepthOfField(strength);
        renderer.beginFrame(kWidth, kHeight);
        renderer.addPolygon(stripes, std::vector{at(0, 0, 60000, 0, 0), at(64, 0, 60000, 0.25f, 0),
                                                 at(64, 48, 60000, 0.25f, 1), at(0, 48, 60000, 0, 1)},
                            false);
        renderer.addPolygon({}, std::vector{at(24, 16, 100), at(40, 16, 100), at(40, 32, 100), at(24, 32, 100)}, false);
        renderer.endFrame(false, 255);
        return rig.readBack();
    };
    const auto sharp = draw(0);
    const auto blurred = draw(1);
    EXPECT_EQ(pixelAt(blurred, 32, 24), pixelAt(sharp, 32, 24)) << "in focus: unchanged";
    int softened = 0;
    for (int x = 2; x < 20; ++x) {
        const int before = rgbOf(pixelAt(sharp, x, 6)).r;
        const int after = rgbOf(pixelAt(blurred, x, 6)).r;
        EXPECT_TRUE(before == 0 || before == 255) << x;
        if (after > 16 && after < 239) ++softened;
    }
    EXPECT_GT(softened, 12) << "the far stripes run together";
}

}  // namespace
}  // namespace morvath

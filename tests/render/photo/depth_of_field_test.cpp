/*
 * Checks a software blur that works in place on packed 32-bit pixels, guided by a depth buffer
 * that may have its own resolution. The depth at the frame's centre sets the focus, and pixels at
 * other depths are spread over a radius that grows with strength and frame height. The tests build
 * small frames with a known centre depth, blur a copy and compare it with the frame before or with
 * a second blurred frame.
 */
#include "render/photo/depth_of_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace morvath {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kNear = 100.0f;
constexpr float kFar = 20000.0f;

// A width × height frame with its depth buffer at the same size.
struct Frame {
    int width, height;
    std::vector<std::uint32_t> pixels;
    std::vector<float> depth;

    // depth takes its length from pixels.size(), which works because pixels is declared before
    // depth and so is initialised first. The cast comes before the multiplication so that the
    // product is computed as size_t.
    Frame(int w, int h, std::uint32_t colour, float d)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, colour), depth(pixels.size(), d) {}
    std::uint32_t& pixel(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    float& depthAt(int x, int y) { return depth[static_cast<std::size_t>(y) * width + x]; }
    // The frame's size is passed twice because here the depth buffer has one value per pixel.
    // Tests that need other sizes call the function directly.
    void blur(double strength) { applySoftwareDepthOfField(pixels, width, height, depth, width, height, strength); }
};

// The farthest row and column from (x0, y0) whose pixel changed.
std::pair<int, int> reach(Frame& before, Frame& after, int x0, int y0) {
    // Both stay 0 when nothing changed. Rows come first in the returned pair, and the radius test
    // uses only that half.
    int rows = 0, columns = 0;
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
            if (before.pixel(x, y) == after.pixel(x, y)) continue;
            rows = std::max(rows, std::abs(y - y0));
            columns = std::max(columns, std::abs(x - x0));
        }
    }
    return {rows, columns};
}

// A far black field with one white pixel, focused on a near centre.
Frame loneLight(int width, int height) {
    // The light sits a quarter of the way down and the focus point halfway, so the two never share
    // a pixel. Callers need a width above 20, as the light's column is fixed.
    Frame frame(width, height, kBlack, kFar);
    frame.depthAt(width / 2, height / 2) = kNear;
    frame.pixel(20, height / 4) = kWhite;
    return frame;
}

// The radius is 14 * strength * height / 720: half the strength or half the lines both give 7. The
// light is at row 180 or 90, far enough from the top edge that the spread is not cut off.
TEST(DepthOfField, LargestBlurRadiusScalesWithStrengthAndFrameHeight) {
    struct Case {
        const char* name;
        int height;
        double strength;
        int rows;
    } cases[] = {
        {"strength 1 on 720 lines: 14 pixels", 720, 1.0, 14},
        {"half strength: 7", 720, 0.5, 7},
        {"strength 1 on 360 lines: 7", 360, 1.0, 7},
    };
    for (const auto& c : cases) {
        Frame before = loneLight(64, c.height);
        Frame after = before;
        after.blur(c.strength);
        EXPECT_EQ(reach(before, after, 20, c.height / 4).first, c.rows) << c.name;
    }
}

// Either buffer not matching its stated sides makes the call do nothing, so it never reads or
// writes past an end. NaN needs its own case because it compares false with everything, and a
// plain "strength <= 0" test would let it pass.
TEST(DepthOfField, NothingChangesWithoutStrengthOrWithMismatchedBuffers) {
    const Frame original = loneLight(40, 40);
    struct Case {
        const char* name;
        double strength;
        std::size_t pixelCount, depthCount;
        int depthWidth, depthHeight;
    } cases[] = {
        {"strength 0", 0.0, 1600, 1600, 40, 40},
        {"negative strength", -1.0, 1600, 1600, 40, 40},
        {"NaN strength", std::nan(""), 1600, 1600, 40, 40},
        {"a pixel short", 1.0, 1599, 1600, 40, 40},
        {"a depth value short", 1.0, 1600, 1599, 40, 40},
        {"depth size not its sides", 1.0, 1600, 1600, 20, 40},
        {"zero-sized depth buffer", 1.0, 1600, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Frame frame = original;
        frame.pixels.resize(c.pixelCount);
        frame.depth.resize(c.depthCount);
        applySoftwareDepthOfField(frame.pixels, 40, 40, frame.depth, c.depthWidth, c.depthHeight, c.strength);
        // Brings the shortened buffer back to 1600 pixels so that the vectors can be compared; the
        // pixel added is the one that was cut off.
        frame.pixels.resize(1600, original.pixels.back());
        EXPECT_EQ(frame.pixels, original.pixels) << c.name;
    }
    std::vector<std::uint32_t> none;
    std::vector<float> noDepth;
    applySoftwareDepthOfField(none, 0, 0, noDepth, 0, 0, 1.0);  // an empty frame is left alone
}

TEST(DepthOfField, FocusDepthStaysSharpAndNearObjectsDoNotBleedOntoTheBackground) {
    // A near red square in the centre (in focus) on a far striped background.
    Frame frame(48, 48, kBlack, kFar);
    for (int y = 0; y < 48; ++y) {
        // The stripes are pure green and pure blue, three pixels wide, so the background has no
        // red of its own. Any red found there later must have come from the square.
        for (int x = 0; x < 48; ++x) frame.pixel(x, y) = (x / 3 % 2) ? 0xFF0000FFu : 0xFF00FF00u;
    }
    for (int y = 16; y < 32; ++y) {
        for (int x = 16; x < 32; ++x) {
            // The alpha of 0x80 differs from the background's 0xFF, so bleeding would show in that
            // channel too. The square covers the frame's centre at (24, 24) and thereby sets the
            // focus.
            frame.pixel(x, y) = 0x80FF0000u;
            frame.depthAt(x, y) = kNear;
        }
    }
    const Frame before = frame;
    frame.blur(1.0);
    bool backgroundBlurred = false;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const std::uint32_t p = frame.pixel(x, y);
            if (x >= 16 && x < 32 && y >= 16 && y < 32) {
                EXPECT_EQ(p, before.pixels[static_cast<std::size_t>(y) * 48 + x]) << "in focus at " << x << "," << y;
            } else {
                EXPECT_EQ(p >> 16 & 0xFF, 0u) << "no red on the background at " << x << "," << y;
                EXPECT_EQ(p >> 24, 0xFFu) << "alpha kept at " << x << "," << y;
                backgroundBlurred |= p != before.pixels[static_cast<std::size_t>(y) * 48 + x];
            }
        }
    }
    // Without this the test would also pass if the blur did nothing at all.
    EXPECT_TRUE(backgroundBlurred);
}

TEST(DepthOfField, DepthsThatAreNotPositiveAndFiniteOrBeyond65535CountAsFarthest) {
    const float odd[] = {0.0f, -5.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), 1e9f};
    for (const float d : odd) {
        Frame reference = loneLight(40, 60);
        Frame frame = reference;
        // Only the background depth is swapped, to 65535 in one frame and to the odd value in the
        // other. The centre keeps its 100, so the focus is the same and equal results mean equal
        // treatment of the background.
        for (float& v : reference.depth) v = v == kFar ? 65535.0f : v;
        for (float& v : frame.depth) v = v == kFar ? d : v;
        reference.blur(0.8);
        frame.blur(0.8);
        EXPECT_EQ(frame.pixels, reference.pixels) << "depth " << d;
    }
}

TEST(DepthOfField, DepthBufferIsReadAtItsOwnResolution) {
    Frame full = loneLight(40, 60);
    for (int y = 0; y < 60; ++y) {
        // Depth is constant over blocks of 2 x 3 pixels, the area one value of a 20 x 20 buffer
        // covers in a 40 x 60 frame. Pixel (5, 7) gives 5 / 2 + 7 / 3 * 20 = 42, the same as (4,
        // 6), from which coarse (2, 2) is taken.
        for (int x = 0; x < 40; ++x) full.depthAt(x, y) = 100.0f + 500.0f * static_cast<float>(x / 2 + (y / 3) * 20);
    }
    std::vector<float> coarse(20 * 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) coarse[static_cast<std::size_t>(y) * 20 + x] = full.depthAt(2 * x, 3 * y);
    }
    // Copied before the first blur, since that overwrites the pixels of full.
    Frame scaled = full;
    full.blur(1.0);
    applySoftwareDepthOfField(scaled.pixels, 40, 60, coarse, 20, 20, 1.0);
    EXPECT_EQ(scaled.pixels, full.pixels);
}

}  // namespace
}  // namespace morvath

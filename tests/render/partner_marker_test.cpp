/*
 * Checks the two halves of an on-screen marker: projecting a view-space point to a pixel position,
 * and painting a diamond there. The projection also picks a size from the frame height and sets a
 * flag when the point is not in view, in which case the position is pinned near an edge. Painting
 * takes that result, clips it to the frame and the buffer, and returns how many pixels it wrote.
 */
#include "render/partner_marker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace morvath {
namespace {

// In view, the position is w/2 + x * scale / z and h/2 - y * scale / z, so positive y goes up: 320
// + 100 * 400 / 1000 = 360 and 240 - 50 * 0.4 = 220. Pinned positions stay three sizes from the
// edge: 480 - 3 * 5 = 465 and 640 - 15 = 625. A depth of exactly 16 still counts as behind.
TEST(PartnerMarker, ProjectionLandsInViewOrPinnedToTheInsetEdge) {
    struct Case {
        const char* name;
        double x, y, z, scale;
        std::int32_t w, h;
        PartnerMarker expected;
    } cases[] = {
        {"straight ahead lands at the centre", 0, 0, 1000, 400, 640, 480, {320, 240, 5, false}},
        {"ahead and to the right", 100, 50, 1000, 400, 640, 480, {360, 220, 5, false}},
        // 0.5 rounds away from zero: 320 + 0.5 and 240 - 0.5.
        {"halves round away from zero", 1.25, 1.25, 1000, 400, 640, 480, {321, 240, 5, false}},
        {"directly behind: bottom edge inset by three sizes", 0, 0, -500, 400, 640, 480, {320, 465, 5, true}},
        {"too near counts as behind", 0, 0, 16, 400, 640, 480, {320, 465, 5, true}},
        {"far off to the right: right edge inset", 10000, 0, 1000, 400, 640, 480, {625, 240, 5, true}},
        {"a 300-pixel frame gives size 4", 0, 0, -10, 400, 400, 300, {200, 288, 4, true}},
        {"a 1080-pixel frame gives size 11", 0, 0, 1000, 600, 1920, 1080, {960, 540, 11, false}},
        {"an empty frame keeps the marker at its corner", 5, 5, 1000, 400, 0, 0, {0, 0, 4, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(projectPartnerMarker(c.x, c.y, c.z, c.scale, c.w, c.h), c.expected) << c.name;
    }
}

TEST(PartnerMarker, ProjectionNeverLeavesTheFrame) {
    // The values straddle the depth limit of 16 and reach sizes whose projection fits no 32-bit
    // integer. Converting such a double is undefined in C++, so the position has to be limited
    // before it becomes an integer.
    const double values[] = {-1e300, -1e6, -17, -16, 0, 15.9, 16, 17, 1e6, 1e300};
    for (const double x : values) {
        for (const double y : values) {
            for (const double z : values) {
                const PartnerMarker m = projectPartnerMarker(x, y, z, 300, 320, 200);
                EXPECT_TRUE(m.x >= 0 && m.x < 320 && m.y >= 0 && m.y < 200) << x << " " << y << " " << z;
            }
        }
    }
}

// The diamond's colour at distance e = |i| + |j| from the centre, for a marker of `size`.
std::uint32_t expectedColour(int e, int size) {
    // The order of the tests matters, since the core is taken out before the body. For size 6, e 0
    // to 2 is core, 3 and 4 body, 5 and 6 ring, and 7 and 8 rim. The lower bound of 1 keeps a core
    // when size / 3 is 0.
    if (e <= std::max(size / 3, 1)) return 0xFFFFFFFF;
    if (e > size) return 0xFF06151B;
    if (e < size - 1) return 0xFF28DCFF;
    return 0xFFEFFFFF;
}

TEST(PartnerMarker, DiamondHasCoreBodyRingAndRim) {
    constexpr int kW = 40, kH = 30;
    // The fill matches none of the four marker colours, so a stray write outside the diamond shows
    // up.
    std::vector<std::uint32_t> frame(kW * kH, 0x12345678);
    const PartnerMarker marker{20, 15, 6, false};
    const std::size_t written = drawPartnerMarker(frame, kW, kH, marker);
    std::size_t inside = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const int e = std::abs(x - 20) + std::abs(y - 15);
            const std::uint32_t pixel = frame[y * kW + x];
            if (e > 8) {
                EXPECT_EQ(pixel, 0x12345678u) << x << "," << y << " lies outside the diamond";
            } else {
                ++inside;
                EXPECT_EQ(pixel, expectedColour(e, 6)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(written, inside);
    EXPECT_EQ(written, 2u * 8 * 9 + 1) << "a diamond of radius 8 holds 2r(r+1)+1 pixels";
}

// The rim reaches size + 2, here 6. One quarter with its axes holds 7 + 6 + 5 + 4 + 3 + 2 + 1 = 28
// pixels, and the return value counts only those, not the clipped ones.
TEST(PartnerMarker, NearTheCornerOnlyPixelsInsideTheFrameAreWritten) {
    constexpr int kW = 20, kH = 10;
    std::vector<std::uint32_t> frame(kW * kH, 0);
    const std::size_t written = drawPartnerMarker(frame, kW, kH, {0, 0, 4, true});
    // Radius 6 around the corner: the quarter with i, j >= 0 and i + j <= 6.
    EXPECT_EQ(written, 28u);
    EXPECT_EQ(static_cast<std::size_t>(std::ranges::count_if(frame, [](std::uint32_t p) { return p != 0; })), written);
}

TEST(PartnerMarker, AShortBufferIsNeverWrittenPast) {
    std::vector<std::uint32_t> frame(50, 0);  // claims 20 x 10 but holds 50 pixels
    // The centre would be at index 5 * 20 + 10 = 110, well past the end. Only the top of the
    // diamond falls in the 50 pixels that exist, which are rows 0 and 1 and half of row 2.
    const std::size_t written = drawPartnerMarker(frame, 20, 10, {10, 5, 4, false});
    EXPECT_LE(written, frame.size());
    EXPECT_GT(written, 0u);
}

}  // namespace
}  // namespace morvath

/*
 * Checks how a picture of a given shape is fitted into an area and how a mouse position is carried
 * into that picture. Both tests are tables of cases run through one function each: the first
 * expects the position together with the picture's size, the second the fitted rectangle.
 */
#include "render/viewport.h"

#include <gtest/gtest.h>

namespace morvath {
namespace {

// x goes in the low 16 bits and y in the high 16. The cast to 16 bits comes first, so that the
// sign bits of a negative x (-5 becomes 0xFFFB) do not spill into y.
constexpr std::uint32_t packed(int x, int y) {
    return static_cast<std::uint16_t>(x) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16;
}

// In 1920x1200 a 16:9 picture is 1080 high, which leaves bars of 60, so mouse y 100 becomes 40.
// Positions on a bar are not clamped and may come out negative.
TEST(Viewport, PictureIsLetterboxedForTheAspectAndTheMouseMeasuredFromItsCorner) {
    struct Case {
        const char* name;
        int w, h;
        std::uint32_t position;
        int aspect;
        ViewportPosition expected;
    } cases[] = {
        {"16:9 in 1920x1200: bars above and below", 1920, 1200, packed(100, 100), 2, {100, 40, 1920, 1080}},
        {"16:9 in 2560x1080: bars left and right", 2560, 1080, packed(320, 0), 2, {0, 0, 1920, 1080}},
        {"auto keeps the window", 1280, 800, packed(5, 6), 0, {5, 6, 1280, 800}},
        {"4:3 in 1280x800", 1280, 800, packed(640, 400), 1, {533, 400, 1066, 800}},
        {"32:9 in 1920x1080", 1920, 1080, packed(0, 0), 5, {0, -270, 1920, 540}},
        {"negative positions are signed 16-bit", 800, 600, packed(-5, -32768), 0, {-5, -32768, 800, 600}},
        {"auto at 0x0 is 0x0", 0, 0, packed(0, 0), 0, {0, 0, 0, 0}},
        {"any ratio at 0x0 is at least 1x1", 0, 0, packed(0, 0), 3, {0, 0, 1, 1}},
        {"an index past the table counts as auto", 640, 480, packed(1, 2), 9, {1, 2, 640, 480}},
        // 2^30 x 9 and 2^29 x 16 need 64 bits: the picture is 2^29 x 16 / 9 = 954437176 wide.
        {"products past 32 bits", 1 << 30, 1 << 29, packed(0, 0), 2, {-59652324, 0, 954437176, 1 << 29}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(viewportMousePosition(c.w, c.h, c.position, c.aspect), c.expected) << c.name;
    }
}

// The expected Rect holds edges, not a size: 4:3 at height 900 is 1200 wide, the leftover 400 is
// split in two, and the picture runs from 200 to 1400.
TEST(Viewport, FitAspectRectCentresTheLargestRectangleOfTheShape) {
    struct Case {
        const char* name;
        int areaW, areaH;
        std::int64_t srcW, srcH;
        Rect expected;
    } cases[] = {
        {"4:3 in 1600x900 is pillar-boxed", 1600, 900, 4, 3, {200, 0, 1400, 900}},
        {"16:9 in 1920x1200 is letterboxed", 1920, 1200, 16, 9, {0, 60, 1920, 1140}},
        {"equal shapes fill the area", 3840, 2160, 1920, 1080, {0, 0, 3840, 2160}},
        {"a source side of 0 gives the whole area", 800, 600, 0, 5, {0, 0, 800, 600}},
        {"an empty area still gives 1x1", 0, 0, 4, 3, {0, 0, 1, 1}},
        {"odd leftover halves toward zero", 1001, 500, 2, 1, {0, 0, 1000, 500}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitAspectRect(c.areaW, c.areaH, c.srcW, c.srcH), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace morvath

/*
 * Checks how FrameRateMeter gathers frame times into half-second windows, treats times that do not
 * advance, and formats its text.
 */
#include "render/frame_rate_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morvath {
namespace {

TEST(FrameRateMeter, SixtyFramesASecondReadAsSixtyOnceHalfASecondHasGathered) {
    FrameRateMeter meter;
    EXPECT_EQ(meter.text(), L"FPS --   -- ms");
    meter.update(10.0);
    EXPECT_EQ(meter.frames, 0u) << "the first time is only a reference";
    int frame = 1;
    for (; meter.fps == 0 && frame < 100; ++frame) {
        // The meter adds up the differences between times, so after 30 steps of 1/60 the sum can
        // fall just short of 0.5; the check below thus allows one frame more or less.
        meter.update(10.0 + frame / 60.0);
        if (meter.fps == 0) {
            EXPECT_EQ(meter.text(), L"FPS --   -- ms");
        }
    }
    EXPECT_NEAR(frame - 1, 30, 1) << "the window closes after half a second";
    EXPECT_NEAR(meter.fps, 60.0, 1e-6);
    EXPECT_NEAR(meter.frameMs, 16.6667, 1e-3);
    EXPECT_EQ(meter.text(), L"FPS 60.0   16.67 ms");
    EXPECT_EQ(meter.frames, 0u);
    EXPECT_EQ(meter.elapsed, 0.0);
}

TEST(FrameRateMeter, TimesThatDoNotAdvanceOnlyMoveTheReference) {
    // A time that steps back becomes the new reference but keeps the 0.125 s gathered, while
    // infinity and NaN leave even the reference alone, since no later difference from them would
    // be usable. The finite times are exact in binary, so lastTime can be compared for equality.
    struct Case {
        const char* name;
        double t;
        double lastTime;
        std::uint32_t frames;
        double elapsed;
    } cases[] = {
        {"later", 1.25, 1.25, 2, 0.25},
        {"same", 1.125, 1.125, 1, 0.125},
        {"earlier", 1.0, 1.0, 1, 0.125},
        {"infinite", std::numeric_limits<double>::infinity(), 1.125, 1, 0.125},
        {"nan", std::nan(""), 1.125, 1, 0.125},
    };
    for (const auto& c : cases) {
        FrameRateMeter meter;
        meter.update(1.0);
        meter.update(1.125);  // one interval of 1/8 s gathered
        meter.update(c.t);
        EXPECT_EQ(meter.lastTime, c.lastTime) << c.name;
        EXPECT_EQ(meter.frames, c.frames) << c.name;
        EXPECT_DOUBLE_EQ(meter.elapsed, c.elapsed) << c.name;
    }
}

TEST(FrameRateMeter, TextHasOneAndTwoDecimals) {
    FrameRateMeter meter;
    meter.fps = 59.94;
    meter.frameMs = 16.6834;
    EXPECT_EQ(meter.text(), L"FPS 59.9   16.68 ms");
    meter.fps = 1234.5;
    meter.frameMs = 0.81;
    EXPECT_EQ(meter.text(), L"FPS 1234.5   0.81 ms") << "no thousands separator";
}

}  // namespace
}  // namespace morvath

/*
 * Checks how a world point becomes a camera-space vertex and how the view angles are blended
 * between a previous and a current value. Angles count 4096 to a turn. The transform subtracts the
 * eye position plus a fixed eye height, turns by yaw and pitch, and can then roll about the view
 * axis; the plain function, the rolled one and the CameraTransform object must agree. Blending
 * treats yaw as a circle and pitch as a plain number.
 */
#include "render/geometry/camera_space.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvath {
namespace {

TEST(CameraSpace, PointOnTheViewAxisLandsStraightAheadForEveryPitch) {
    // The built-in diagnostic's case: a point 1024 units along the pitched view axis from the eye.
    for (const std::int32_t pitch : {-910, -512, -100, 0, 1, 300, 910, 1024}) {
        // Pitch 1024 is a quarter turn: the sine is 1 and the cosine 0, so the point sits straight
        // above the eye and must still come out at depth 1024.
        const double p = consoleAngleRadians(pitch);
        const RenderVertex v = worldToCamera(0, kEyeHeight + 1024 * std::sin(p), 1024 * std::cos(p), 0, 0, 0, 0, pitch);
        EXPECT_NEAR(v.x, 0, 0.001) << "pitch " << pitch;
        EXPECT_NEAR(v.y, 0, 0.001) << "pitch " << pitch;
        EXPECT_NEAR(v.z, 1024, 0.001) << "pitch " << pitch;
    }
}

TEST(CameraSpace, YawEyeAndEyeHeightPlaceThePoint) {
    struct Case {
        const char* name;
        double x, y, z;
        std::int16_t eyeX, eyeY, eyeZ;
        std::int32_t yaw;
        double cx, cy, cz;
    } cases[] = {
        {"yaw 0 looks along +z; +x lies on the camera's negative side", 100, 768, 500, 0, 0, 0, 0, -100, 0, 500},
        {"the eye stands 768 above its position", 0, 868, 500, 0, 0, 0, 0, 0, 100, 500},
        {"eye position is subtracted first", 1100, 1000 + 768, 2500, 1000, 1000, 2000, 0, -100, 0, 500},
        {"a quarter turn looks along -x", -1000, 768, 0, 0, 0, 0, 1024, 0, 0, 1000},
        {"half a turn looks along -z", 0, 768, -700, 0, 0, 0, 2048, 0, 0, 700},
    };
    for (const auto& c : cases) {
        // In the third case 1100 - 1000 leaves 100 along x, which becomes -100; 1768 - 1000 - 768
        // leaves height 0, and 2500 - 2000 leaves depth 500.
        const RenderVertex v = worldToCamera(c.x, c.y, c.z, c.eyeX, c.eyeY, c.eyeZ, c.yaw, 0);
        EXPECT_NEAR(v.x, c.cx, 1e-9) << c.name;
        EXPECT_NEAR(v.y, c.cy, 1e-9) << c.name;
        EXPECT_NEAR(v.z, c.cz, 1e-9) << c.name;
        // Texture coordinates come out as 0 and the shade as 128, which the projection later turns
        // into a brightness of 1.0.
        EXPECT_EQ(v.u, 0) << c.name;
        EXPECT_EQ(v.v, 0) << c.name;
        EXPECT_EQ(v.r, 128) << c.name;
        EXPECT_EQ(v.g, 128) << c.name;
        EXPECT_EQ(v.b, 128) << c.name;
    }
}

TEST(CameraSpace, RollTurnsAboutTheViewAxisAndRollZeroIsThePlainTransform) {
    const double px = 300, py = 1200, pz = -800;
    const RenderVertex plain = worldToCamera(px, py, pz, 10, -20, 30, 700, -200);
    const RenderVertex unrolled = worldToCameraRolled(px, py, pz, 10, -20, 30, 700, -200, 0);
    EXPECT_EQ(unrolled.x, plain.x);
    EXPECT_EQ(unrolled.y, plain.y);
    EXPECT_EQ(unrolled.z, plain.z);

    const RenderVertex quarter = worldToCameraRolled(px, py, pz, 10, -20, 30, 700, -200, 1024);
    // The tolerance is needed because the cosine of a quarter turn is not exactly 0 in floating
    // point.
    EXPECT_NEAR(quarter.x, -plain.y, 1e-9);
    EXPECT_NEAR(quarter.y, plain.x, 1e-9);
    EXPECT_EQ(quarter.z, plain.z) << "depth does not change";

    // 300.5 - 10.5 gives the same 290 as 300 - 10. An eye cut to whole units would leave 290.5 and
    // shift the vertex.
    const RenderVertex fractional = worldToCameraRolled(px + 0.5, py, pz, 10.5, -20, 30, 700, -200, 0);
    EXPECT_NEAR(fractional.x, plain.x, 1e-9) << "a fractional eye moves with the point";
}

TEST(CameraSpace, CameraTransformGivesTheSameValuesAsTheFreeFunctions) {
    const CameraTransform camera(-40.25, 7, 1000.5, 3000, 400, 333);
    for (const double x : {-5000.0, 0.0, 12.5, 7000.0}) {
        // The comparison is exact, so a caller may swap one form for the other without a vertex
        // moving by even a rounding error.
        const RenderVertex a = camera.apply(x, 20, -x);
        const RenderVertex b = worldToCameraRolled(x, 20, -x, -40.25, 7, 1000.5, 3000, 400, 333);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.z, b.z);
    }
}

// The difference is brought into -2048..2047 before it is scaled by t, and the result wraps into
// 0..4095. From 4090 to 6 the difference -4084 counts as 12; half of it gives 4096, which wraps to
// 0. From 10 to 4000, 3990 counts as -106; half of it gives -43, which wraps to 4053.
TEST(CameraSpace, YawInterpolatesTheShorterWayRound) {
    struct Case {
        const char* name;
        std::int32_t previous, now;
        double t;
        std::int32_t expected;
    } cases[] = {
        {"across zero: 4090 to 6 halfway is 0, not 2048", 4090, 6, 0.5, 0},
        {"exactly half a turn counts as -2048", 0, 2048, 0.5, 3072},
        {"downwards across zero", 10, 4000, 0.5, 4053},
        {"a quarter of the way", 100, 200, 0.25, 125},
        {"t 0 is the previous yaw", 300, 900, 0.0, 300},
        {"t 1 is the current yaw", 300, 900, 1.0, 900},
        {"a half step rounds away from zero upwards", 0, 1, 0.5, 1},
        {"a half step rounds away from zero downwards", 1, 0, 0.5, 0},
        {"-1.5 rounds to -2", 10, 7, 0.5, 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(interpolatedYaw({.yaw = c.now, .previousYaw = c.previous, .t = c.t}), c.expected) << c.name;
    }
}

// A third of the way from 100 to 200 is 133.3 and gives 133. Fractions are cut off here, whereas
// yaw steps are rounded to the nearest whole number.
TEST(CameraSpace, PitchInterpolatesLinearlyTowardZero) {
    struct Case {
        const char* name;
        std::int32_t previous, now;
        double t;
        std::int32_t expected;
    } cases[] = {
        {"t 1 gives exactly the current pitch", 100, 200, 1.0, 200},
        {"across zero", -50, 50, 0.5, 0},
        {"a third of the way truncates", 100, 200, 1.0 / 3.0, 133},
        {"downwards", -100, -200, 0.5, -150},
        {"-150.5 truncates toward zero", -100, -201, 0.5, -150},
        {"no wrap at the ends of the range", 910, -910, 0.25, 455},
        {"t 0 is the previous pitch", 7, 900, 0.0, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(interpolatedPitch({.pitch = c.now, .previousPitch = c.previous, .t = c.t}), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace morvath

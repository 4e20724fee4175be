/*
 * Moves world points into camera space and blends view angles between ticks. A CameraTransform
 * computes its sines and cosines once; apply then shifts the point to the eye and turns it by yaw,
 * pitch and roll, in that order. The two free functions build a transform for a single point, so
 * all paths share the same arithmetic.
 */
#include "render/geometry/camera_space.h"

#include <cmath>
#include <numbers>

namespace morvath {

// Multiplying by 2.0 first makes the whole product a double. An angle of 1024 gives a quarter
// turn.
double consoleAngleRadians(std::int32_t angle) { return angle * 2.0 * std::numbers::pi / 4096.0; }

CameraTransform::CameraTransform(double eyeX, double eyeY, double eyeZ, std::int32_t yaw, std::int32_t pitch,
                                 std::int32_t roll)
    : eyeX_(eyeX), eyeY_(eyeY), eyeZ_(eyeZ), rolled_(roll != 0) {
    const double a = consoleAngleRadians(yaw);
    const double p = consoleAngleRadians(pitch);
    const double r = consoleAngleRadians(roll);
    cosYaw_ = std::cos(a), sinYaw_ = std::sin(a);
    cosPitch_ = std::cos(p), sinPitch_ = std::sin(p);
    cosRoll_ = std::cos(r), sinRoll_ = std::sin(r);
}

RenderVertex CameraTransform::apply(double x, double y, double z) const {
    const double dx = x - eyeX_;
    const double dz = z - eyeZ_;
    const double dy = y - eyeY_ - kEyeHeight;
    RenderVertex v;
    v.x = -(dx * cosYaw_ + dz * sinYaw_);
    // Pitch needs the depth after yaw, so this is worked out before y and z.
    const double forward = dz * cosYaw_ - dx * sinYaw_;
    v.y = dy * cosPitch_ - forward * sinPitch_;
    v.z = dy * sinPitch_ + forward * cosPitch_;
    if (rolled_) {
        // Both results are computed before either is stored, as each needs the old x and y.
        const double rx = v.x * cosRoll_ - v.y * sinRoll_;
        const double ry = v.x * sinRoll_ + v.y * cosRoll_;
        v.x = rx;
        v.y = ry;
    }
    return v;
}

RenderVertex worldToCamera(double x, double y, double z, std::int16_t eyeX, std::int16_t eyeY, std::int16_t eyeZ,
                           std::int32_t yaw, std::int32_t pitch) {
    return CameraTransform(eyeX, eyeY, eyeZ, yaw, pitch).apply(x, y, z);
}

RenderVertex worldToCameraRolled(double x, double y, double z, double eyeX, double eyeY, double eyeZ, std::int32_t yaw,
                                 std::int32_t pitch, std::int32_t roll) {
    return CameraTransform(eyeX, eyeY, eyeZ, yaw, pitch, roll).apply(x, y, z);
}

std::int32_t interpolatedYaw(const ViewTicks& view) {
    // The difference as a signed 12-bit value: -2048..2047.
    std::int32_t d = (view.yaw - view.previousYaw) & 0xFFF;
    // From 4090 to 10 the masked difference is 16; from 10 to 4090 it is 4080, which becomes -16.
    // At t = 0.5 both end at 2, the mask below wrapping 4098.
    if (d & 0x800) d -= 0x1000;
    const auto step = static_cast<std::int32_t>(std::round(d * view.t));
    return (view.previousYaw + step) & 0xFFF;
}

std::int32_t interpolatedPitch(const ViewTicks& view) {
    // Halfway from 10 to 13 gives 11, from -10 to -13 gives -11.
    return static_cast<std::int32_t>(
        std::lerp(static_cast<double>(view.previousPitch), static_cast<double>(view.pitch), view.t));
}

}  // namespace morvath

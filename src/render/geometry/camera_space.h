#pragma once
// World points into camera space, and the view angles between two simulation ticks. Angles are
// 12-bit console angles (4096 to a turn); positions are world units (512 to a grid cell). The eye
// sits 768 units above the eye position; camera space has x to the right, y up and z the depth
// along the view axis.

#include <cstdint>

#include "world/assets/render_vertex.h"

namespace morvath {

inline constexpr double kEyeHeight = 768.0;

// A 12-bit console angle in radians: angle × 2π / 4096.
double consoleAngleRadians(std::int32_t angle);

// One camera's rotation, worked out once and applied to many points. Every point gives exactly
// what worldToCamera / worldToCameraRolled give for it.
class CameraTransform {
public:
    CameraTransform(double eyeX, double eyeY, double eyeZ, std::int32_t yaw, std::int32_t pitch, std::int32_t roll = 0);
    // Camera-space vertex of a world point, u = v = 0 and shade 128.
    RenderVertex apply(double x, double y, double z) const;

private:
    double eyeX_, eyeY_, eyeZ_;
    double cosYaw_, sinYaw_, cosPitch_, sinPitch_, cosRoll_, sinRoll_;
    bool rolled_;
};

RenderVertex worldToCamera(double x, double y, double z, std::int16_t eyeX, std::int16_t eyeY, std::int16_t eyeZ,
                           std::int32_t yaw, std::int32_t pitch);
// The photo camera: a fractional eye and a roll about the view axis (depth unchanged); roll 0
// gives exactly worldToCamera's result.
RenderVertex worldToCameraRolled(double x, double y, double z, double eyeX, double eyeY, double eyeZ, std::int32_t yaw,
                                 std::int32_t pitch, std::int32_t roll);

// The view angles at the current and at the previous tick, and the part t of the current
// 1/30 s step already elapsed (1.0 when the frame is not interpolated).
struct ViewTicks {
    std::int32_t yaw = 0;
    std::int32_t previousYaw = 0;
    std::int32_t pitch = 0;
    std::int32_t previousPitch = 0;
    double t = 1.0;
};

// The yaw between the two ticks, 0..4095, turning the shorter way round (exactly half a turn
// counts as -2048); the step is rounded half away from zero.
std::int32_t interpolatedYaw(const ViewTicks& view);
// The pitch between the two ticks (no wrap), truncated toward zero; at t = 1 exactly the current
// pitch, and never past it for t <= 1.
std::int32_t interpolatedPitch(const ViewTicks& view);

}  // namespace morvath

#pragma once
// The renderer's vertex: position, texture coordinates and a per-channel shade.

namespace morvath {

struct RenderVertex {
    static constexpr double kNeutralShade = 128.0;

    double x = 0;
    double y = 0;
    double z = 0;
    double u = 0;
    double v = 0;
    double r = kNeutralShade;  // shade red, green, blue: 128 leaves the texture as it is
    double g = kNeutralShade;
    double b = kNeutralShade;
};

}  // namespace morvath

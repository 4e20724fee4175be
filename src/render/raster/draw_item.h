#pragma once
// One projected polygon of the software path: up to 8 screen corners (a face cut by the near
// plane has at most 5; flames and trails have 4) with their depths, texture coordinates and
// shades, the flags that choose how it is filled, and its page. The frame composer makes them;
// the software rasteriser fills them, or hands them to the GPU renderer as triangles.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "render/geometry/polygon_projection.h"
#include "world/assets/render_vertex.h"

namespace morvath {

inline constexpr std::size_t kMaxDrawItemCorners = kMaxPolygonVertices;
// Nothing nearer than this is drawn; polygons are cut here.
inline constexpr double kNearPlane = 32.0;
// Screen positions are kept inside ±this before they are rounded.
inline constexpr double kScreenLimit = 100000.0;

struct DrawItem {
    std::array<std::int32_t, kMaxDrawItemCorners> x{};  // screen corners, rounded toward zero
    std::array<std::int32_t, kMaxDrawItemCorners> y{};
    std::array<double, kMaxDrawItemCorners> preciseX{};  // the same unrounded (faces only)
    std::array<double, kMaxDrawItemCorners> preciseY{};
    std::array<double, kMaxDrawItemCorners> z{};  // camera depth of each corner (>= 32)
    std::array<double, kMaxDrawItemCorners> u{};  // texels of the 256 × 256 page
    std::array<double, kMaxDrawItemCorners> v{};
    std::array<double, kMaxDrawItemCorners> r{};  // light per corner, 128 = unchanged; untextured
    std::array<double, kMaxDrawItemCorners> g{};  // shading: the colour itself, 0..255
    std::array<double, kMaxDrawItemCorners> b{};
    std::uint32_t count = 0;  // 3..8; fewer is never filled
    bool precise = false;     // the precise corners are valid
    bool perVertexShading = false;   // modulate by the corner shades, else by the flat light
    bool untexturedShading = false;  // without a page: the colour is the corner shades
    bool fog = false;                // the distance fade
    bool additive = false;           // added to the frame with saturation, no depth write
    bool translucent = false;        // drawn by the translucent pass only, 50 % over the picture
    double meanDepth = 0;            // the sort key
    std::uint32_t flatLight = 0x808080;  // red in the low byte, then green, then blue
    std::span<const std::uint32_t> texture;  // the 256 × 256 page; empty: none
};

// x f / z + w / 2 and −y f / z + h / 2, each kept inside ±kScreenLimit.
double screenX(const Projection& projection, double x, double z);
double screenY(const Projection& projection, double y, double z);

// The corners of a camera-space polygon (3..8 vertices, each with z >= 32) into `item`: screen
// positions (precise and rounded toward zero), depths, texture coordinates, shades, count and mean
// depth; the flags, light and page are left as they are. False (the item is not to be drawn)
// when every corner lies left of 0, every corner right of the width, every corner above 0 or
// every corner below the height.
bool projectDrawItem(const Projection& projection, std::span<const RenderVertex> polygon, DrawItem& item);

// Cuts a camera-space polygon at the near plane: corners with z >= 32 are kept in order and
// where an edge crosses z = 32 a corner is put there, its position, texture coordinates and
// shade interpolated, its z exactly 32. Returns the number of corners written to `out` (at most
// one more than the polygon has); fewer than 3 means nothing is left to draw.
std::size_t clipNearPlane(std::span<const RenderVertex> polygon, std::span<RenderVertex, kMaxDrawItemCorners> out);

}  // namespace morvath

#pragma once
// A camera-space polygon onto the screen for the GPU path: projected with the frame's focal
// length, dropped when it lies wholly beyond one screen edge, coloured flat by the face's depth
// and light (unless it is Gouraud shaded), and handed to the GPU renderer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "render/geometry/face_lighting.h"
#include "render/gpu/gpu_renderer.h"
#include "world/assets/render_vertex.h"

namespace morvath {

// The frame's projection: the screen's size in pixels and the focal length.
struct Projection {
    int width = 0;
    int height = 0;
    double focalLength = 0;
};

inline constexpr std::size_t kMaxPolygonVertices = 8;
using ProjectedPolygon = std::array<GpuVertex, kMaxPolygonVertices>;

// Projects the first (up to) 8 camera-space vertices (each with z >= 32) into `out`: screen x and
// y each clamped to ±100000, depth z, texture coordinates (u + 0.5) / 256 and (v + 0.5) / 256,
// colour shade / 128 (or, unless `gouraud`, the face's depthLightFactor at the vertices' mean
// depth, / 128), alpha 1. Returns the number of vertices, or 0 when every vertex lies beyond the
// same screen edge (the polygon is dropped).
std::size_t projectPolygon(const Projection& projection, bool gouraud, const FaceLighting& lighting,
                           std::span<const RenderVertex> polygon, ProjectedPolygon& out);

// The same, handing what is not dropped to the renderer on `page`, fogged unless `noFog`.
void projectPolygon(const Projection& projection, bool gouraud, const FaceLighting& lighting, GpuRenderer& renderer,
                    std::span<const std::uint32_t> page, bool noFog, std::span<const RenderVertex> polygon);

}  // namespace morvath

#pragma once
// The frame's own vertex and face lists, rebuilt every frame: the vertex list starts as a copy of
// the level's display vertices, the face list empty; model instances and box props are appended
// to both. A face's corner indices always refer to the vertex list after the append. The lists
// keep their capacity from frame to frame.

#include <cstdint>
#include <vector>

#include "world/assets/obj_model.h"
#include "world/assets/render_vertex.h"
#include "world/level/level_map.h"

namespace morvath {

struct FrameGeometry {
    std::vector<RenderVertex> vertices;
    std::vector<DisplayFace> faces;

    // Starts a frame: the vertices become a copy of the level's, the faces none.
    void begin(const std::vector<RenderVertex>& levelVertices);
};

// A model placed in the world: each vertex tilted in the x-y plane, turned by the yaw in the x-z
// plane, scaled and moved to the position (u = v = 0, shade 128). Each face is appended with its
// corner indices (those >= 0) moved past the vertices already in the list and its texture set
// replaced; the face's other fields stay as they are. Angles in radians.
void appendModelInstance(FrameGeometry& frame, const ObjModel& model, double x, double y, double z, double yaw,
                         double scale, std::int32_t textureSet, double tilt);

// The texture rectangles of a box prop's faces.
struct BoxTextures {
    std::int32_t side = 0;       // front and back
    std::int32_t otherSide = 0;  // right and left
    std::int32_t top = 0;
};

// A box prop with its base centred at (x, y, z): 8 vertices and 5 faces (front, right, back,
// left, top; no bottom), each with extra word 9, face type 0, alternative orientation 1, no
// secondary light set, texture set 0 and no light record. `swap` exchanges the width and depth
// extents and the two side textures.
void appendBox(FrameGeometry& frame, double x, double y, double z, double width, double height, double depth,
               const BoxTextures& textures, bool swap);

}  // namespace morvath

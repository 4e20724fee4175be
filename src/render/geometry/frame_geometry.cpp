/*
 * Builds the frame's geometry by appending to two parallel lists. begin() has to run first, since
 * it replaces the vertices and drops the faces; anything appended earlier is lost. Each append
 * then notes the current vertex count, pushes its own vertices and writes faces whose corners are
 * offset by that count. Vertices are stored in world space with placement already applied, so
 * faces need no transform of their own.
 */
#include "render/geometry/frame_geometry.h"

#include <cmath>

namespace morvath {

void FrameGeometry::begin(const std::vector<RenderVertex>& levelVertices) {
    // assign and clear reuse the storage of the frame before, so a steady scene stops allocating.
    vertices.assign(levelVertices.begin(), levelVertices.end());
    faces.clear();
}

namespace {

RenderVertex positioned(double x, double y, double z) {
    RenderVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// A negative corner is no index and must stay negative: with base 100, corner 3 becomes 103 but -1
// stays -1.
std::int32_t shifted(std::int32_t corner, std::int32_t base) { return corner >= 0 ? corner + base : corner; }

}  // namespace

void appendModelInstance(FrameGeometry& frame, const ObjModel& model, double x, double y, double z, double yaw,
                         double scale, std::int32_t textureSet, double tilt) {
    // Taken before the first push, so it is the index the model's vertex 0 will get.
    const auto base = static_cast<std::int32_t>(frame.vertices.size());
    const double cosTilt = std::cos(tilt), sinTilt = std::sin(tilt);
    const double cosYaw = std::cos(yaw), sinYaw = std::sin(yaw);
    for (const RenderVertex& v : model.vertices) {
        // Tilt comes before yaw, so the model leans in its own x-y plane and the lean turns with
        // it. With no tilt, a yaw of a quarter turn takes (1, 0, 0) to (0, 0, -1).
        const double x1 = v.x * cosTilt - v.y * sinTilt;
        const double y1 = v.x * sinTilt + v.y * cosTilt;
        const double x2 = x1 * cosYaw + v.z * sinYaw;
        const double z2 = v.z * cosYaw - x1 * sinYaw;
        frame.vertices.push_back(positioned(x2 * scale + x, y1 * scale + y, z2 * scale + z));
    }
    // Copied by value, because the shared model must keep its own indices for the next instance.
    for (DisplayFace face : model.faces) {
        face.a = shifted(face.a, base);
        face.b = shifted(face.b, base);
        face.c = shifted(face.c, base);
        face.d = shifted(face.d, base);
        face.textureSet = textureSet;
        frame.faces.push_back(face);
    }
}

void appendBox(FrameGeometry& frame, double x, double y, double z, double width, double height, double depth,
               const BoxTextures& textures, bool swap) {
    // Width 10 and depth 4 give hx 5 and hz 2, or hx 2 and hz 5 when swapped.
    const double hx = (swap ? depth : width) / 2;
    const double hz = (swap ? width : depth) / 2;
    const std::int32_t side = swap ? textures.otherSide : textures.side;
    const std::int32_t otherSide = swap ? textures.side : textures.otherSide;
    const auto n = static_cast<std::int32_t>(frame.vertices.size());
    // Two rings of four corners in the same order: n to n + 3 at y, n + 4 to n + 7 at y + height.
    // A corner plus 4 is therefore the one straight above it, which the table below relies on.
    for (const double top : {y, y + height}) {
        frame.vertices.push_back(positioned(x - hx, top, z - hz));
        frame.vertices.push_back(positioned(x + hx, top, z - hz));
        frame.vertices.push_back(positioned(x + hx, top, z + hz));
        frame.vertices.push_back(positioned(x - hx, top, z + hz));
    }
    struct Side {
        std::int32_t a, b, c, d, texture;
    };
    const Side sides[] = {
        {n + 1, n + 0, n + 4, n + 5, side},       // front (z - hz)
        {n + 2, n + 1, n + 5, n + 6, otherSide},  // right (x + hx)
        {n + 3, n + 2, n + 6, n + 7, side},       // back (z + hz)
        {n + 0, n + 3, n + 7, n + 4, otherSide},  // left (x - hx)
        {n + 7, n + 6, n + 5, n + 4, textures.top},
    };
    for (const Side& s : sides) {
        DisplayFace face;
        face.a = s.a, face.b = s.b, face.c = s.c, face.d = s.d;
        face.extraWord = 9;
        face.textureRect = s.texture;
        face.faceType = 0;
        face.alternativeOrientation = 1;
        face.secondaryLightSet = 0;
        face.textureSet = 0;
        face.lightRecord = -1;
        frame.faces.push_back(face);
    }
}

}  // namespace morvath

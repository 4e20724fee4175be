#pragma once
// "OBJ1" meshes of level doors, level models, object and pickup models: a 20-byte header,
// F faces of 20 bytes and V vertices of 8 bytes, little-endian, nothing after them.

#include <cstdint>
#include <span>
#include <vector>

#include "world/assets/render_vertex.h"

namespace morvath {

// One face as the renderer takes it (also the face record of the level's display lists and of the
// renderer's per-frame face list). The three attribute values are copied from the file face in
// this order; the renderer textures and shades the face with them.
struct ObjModelFace {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    std::int32_t d = -1;                      // -1: a triangle
    std::int32_t extraWord = 0;               // file byte 19 & 0x7F; in level geometry the face's
                                              // 28-byte light record in the image's light table
    std::int32_t textureRect = 0;             // file u16 at 16: index into the texture set's rectangles
    std::int32_t faceType = 0;                // file byte 18 & 0x7F: animation, corner order, translucency
    std::uint8_t alternativeOrientation = 1;  // 1 on every model face (level geometry faces carry 0)
    std::uint8_t secondaryLightSet = 0;       // 1: lit from the secondary light set
    std::int32_t textureSet = 0;              // 0 the level's texture set, 1..4 the effect sets
    std::int32_t lightRecord = -1;            // the face's index in the level's light tables
                                              // (LevelLights); models have none
};

struct ObjModel {
    std::vector<RenderVertex> vertices;  // u = v = 0, neutral shade
    std::vector<ObjModelFace> faces;     // in file order
};

// The texts a mesh read throws, for the readers that share the format.
struct ObjModelErrors {
    const char* header;         // shorter than the header, or no "OBJ1"
    const char* extent;         // length other than header + faces + vertices
    const char* vertexOutside;  // a face index outside the vertex list
};
inline constexpr ObjModelErrors kDoorModelErrors{"Invalid door model header", "Invalid door model extent",
                                                 "Door vertex outside model"};

// Throws "Invalid door model header", "Invalid door model extent" or "Door vertex outside model".
ObjModel readObjModel(std::span<const std::uint8_t> chunk);
ObjModel readObjModel(std::span<const std::uint8_t> chunk, const ObjModelErrors& errors);

}  // namespace morvath

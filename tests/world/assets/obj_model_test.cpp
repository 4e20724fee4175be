/*
 * Checks the reader that turns a model chunk into render vertices and faces. Chunks are built in
 * memory, some are then damaged, and the outcome is either a model or an error text. A chunk has
 * to pass the header check, then match the exact size its two counts imply, and its faces may
 * refer just to vertices it holds.
 */
#include "world/assets/obj_model.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/obj_model_builder.h"

namespace morvath {
namespace {

using fixtures::Bytes;
using fixtures::ObjFaceRecord;
using fixtures::ObjModelBuilder;
using testing::errorOf;

// The two faces differ in the sign of the fourth index: -7 is normalised to -1 and marks a
// triangle, while 1 is kept as a real corner. Both type bytes of the first face have their top bit
// set, and 0x85 and 0xFF read back without it as 0x05 and 0x7F.
TEST(ObjModel, ReadsVerticesAndFaces) {
    const ObjModel model = readObjModel(ObjModelBuilder()
                                            .vertex(-100, 200, -32768)
                                            .vertex(1, 2, 3)
                                            .vertex(32767, 0, 0)
                                            .face({0, 1, 2, -7, 0xABCD, 0x85, 0xFF})
                                            .face({2, 1, 0, 1, 5, 6, 7})
                                            .build());
    ASSERT_EQ(model.vertices.size(), 3u);
    const RenderVertex& v = model.vertices[0];
    // Exact comparison is sound here: the coordinates are whole numbers of 16 bits, which floating
    // point holds without rounding.
    EXPECT_EQ(v.x, -100.0);
    EXPECT_EQ(v.y, 200.0);
    EXPECT_EQ(v.z, -32768.0);
    EXPECT_EQ(v.u, 0.0);
    EXPECT_EQ(v.v, 0.0);
    EXPECT_EQ(v.r, 128.0);
    EXPECT_EQ(v.g, 128.0);
    EXPECT_EQ(v.b, 128.0);
    EXPECT_EQ(model.vertices[2].x, 32767.0);
    ASSERT_EQ(model.faces.size(), 2u);
    const ObjModelFace& triangle = model.faces[0];
    EXPECT_EQ(triangle.d, -1) << "any negative fourth index is a triangle";
    EXPECT_EQ(triangle.extraWord, 0x7F);
    EXPECT_EQ(triangle.textureRect, 0xABCD);
    EXPECT_EQ(triangle.faceType, 0x05);
    EXPECT_EQ(triangle.alternativeOrientation, 1);
    EXPECT_EQ(triangle.textureSet, 0);
    EXPECT_EQ(triangle.lightRecord, -1);
    EXPECT_EQ(model.faces[1].a, 2);
    EXPECT_EQ(model.faces[1].d, 1);
}

// The size must be 20 + 20F + 8V for F faces and V vertices, so an empty model is exactly 20
// bytes: 21 breaks the extent, 19 cannot hold the header.
TEST(ObjModel, MalformedChunks) {
    Bytes oneMore = ObjModelBuilder().build();
    oneMore.push_back(0);
    Bytes badMagic = ObjModelBuilder().build();
    badMagic[3] = '2';
    // With two vertices the valid indices are 0 and 1, so 2 is the first one outside. The fourth
    // index may be negative and the first may not, which is why -1 passes as d and fails as a.
    const auto triangle = [](std::int32_t a, std::int32_t d) {
        return ObjModelBuilder().vertex(0, 0, 0).vertex(1, 1, 1).face({a, 1, 0, d}).build();
    };
    struct Case {
        const char* name;
        Bytes chunk;
        const char* error;
    } cases[] = {
        {"20 bytes with no faces or vertices", ObjModelBuilder().build(), "(no error)"},
        {"one byte more", oneMore, "Invalid door model extent"},
        {"19 bytes", [] { Bytes b = ObjModelBuilder().build(); b.pop_back(); return b; }(), "Invalid door model header"},
        {"wrong magic", badMagic, "Invalid door model header"},
        {"fourth index -1", triangle(0, -1), "(no error)"},
        {"fourth index equal to V", triangle(0, 2), "Door vertex outside model"},
        {"first index equal to V", triangle(2, -1), "Door vertex outside model"},
        {"negative first index", triangle(-1, -1), "Door vertex outside model"},
        // 20F and 8V are multiples of 2^32 here: a 32-bit size would match the 20-byte chunk.
        {"face count that wraps 32-bit sizes", ObjModelBuilder().declaredCounts(0x40000000u, 0).build(),
         "Invalid door model extent"},
        {"vertex count that wraps 32-bit sizes", ObjModelBuilder().declaredCounts(0, 0x20000000u).build(),
         "Invalid door model extent"},
        {"both counts at their largest", ObjModelBuilder().declaredCounts(0xFFFFFFFFu, 0xFFFFFFFFu).build(),
         "Invalid door model extent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { readObjModel(c.chunk); }), c.error);
    }
}

}  // namespace
}  // namespace morvath

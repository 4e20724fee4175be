/*
 * Checks how a frame's vertex and face lists are built up. begin() starts the lists with the
 * level's vertices and no faces; model instances and boxes then append their own vertices and add
 * faces that refer to them. Faces hold indices into the shared vertex list, so each append has to
 * offset its corners by the number of vertices already there. Faces from an earlier frame would
 * point at the wrong vertices, which is why begin() drops them.
 */
#include "render/geometry/frame_geometry.h"

#include <gtest/gtest.h>

#include <numbers>

namespace morvath {
namespace {

RenderVertex at(double x, double y, double z) {
    RenderVertex v;
    v.x = x, v.y = y, v.z = z;
    return v;
}

void expectPosition(const RenderVertex& v, double x, double y, double z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-9) << what;
    EXPECT_NEAR(v.y, y, 1e-9) << what;
    EXPECT_NEAR(v.z, z, 1e-9) << what;
    EXPECT_EQ(v.u, 0) << what;
    EXPECT_EQ(v.v, 0) << what;
    EXPECT_EQ(v.r, 128) << what;
    EXPECT_EQ(v.g, 128) << what;
    EXPECT_EQ(v.b, 128) << what;
}

ObjModel triangleModel() {
    ObjModel model;
    // One vertex on each axis, at lengths 1, 2 and 3, so a swapped axis or a wrong turn shows up
    // in the numbers.
    model.vertices = {at(1, 0, 0), at(0, 2, 0), at(0, 0, 3)};
    RenderVertex shaded = at(0, 0, 0);
    shaded.u = 17, shaded.r = 40;  // only the position of a model vertex is used
    model.vertices.push_back(shaded);
    DisplayFace face;
    face.a = 0, face.b = 1, face.c = 2, face.d = -1;
    // Each of these three fields gets its own value, so a copy that mixes them up is caught.
    face.extraWord = 5, face.textureRect = 6, face.faceType = 7;
    face.alternativeOrientation = 1, face.secondaryLightSet = 1, face.textureSet = 0, face.lightRecord = -1;
    model.faces = {face};
    return model;
}

TEST(FrameGeometry, BeginCopiesTheLevelVerticesAndEmptiesTheFaces) {
    FrameGeometry frame;
    frame.faces.resize(3);
    frame.vertices.resize(50);
    // The 50 old vertices are replaced rather than added to, so the level's own indices start at 0
    // again.
    frame.begin({at(1, 2, 3), at(4, 5, 6)});
    ASSERT_EQ(frame.vertices.size(), 2u);
    EXPECT_EQ(frame.vertices[1].z, 6);
    EXPECT_TRUE(frame.faces.empty());
}

TEST(FrameGeometry, ModelInstanceMovesCornersPastTheVerticesAlreadyThere) {
    FrameGeometry frame;
    frame.vertices.resize(100);
    // After the position come yaw 0, scale 1, texture set 3 and tilt 0.
    appendModelInstance(frame, triangleModel(), 1000, 2000, 3000, 0, 1, 3, 0);
    ASSERT_EQ(frame.vertices.size(), 104u);
    expectPosition(frame.vertices[100], 1001, 2000, 3000, "moved by the position");
    expectPosition(frame.vertices[103], 1000, 2000, 3000, "texture and shade of the model are not copied");
    ASSERT_EQ(frame.faces.size(), 1u);
    const DisplayFace& f = frame.faces[0];
    EXPECT_EQ(f.a, 100);
    EXPECT_EQ(f.b, 101);
    EXPECT_EQ(f.c, 102);
    // Adding the offset to -1 would give 99, an existing vertex, and turn the triangle into a
    // quadrilateral.
    EXPECT_EQ(f.d, -1) << "a missing corner stays missing";
    EXPECT_EQ(f.textureSet, 3) << "the texture set of the call";
    EXPECT_EQ(f.extraWord, 5);
    EXPECT_EQ(f.textureRect, 6);
    EXPECT_EQ(f.faceType, 7);
    EXPECT_EQ(f.alternativeOrientation, 1);
    EXPECT_EQ(f.secondaryLightSet, 1);
    EXPECT_EQ(f.lightRecord, -1);
}

// Tilt turns about the z axis and yaw about the y axis, so their order matters. With a quarter of
// each, tilt takes +x to +y, which yaw leaves alone; yaw first would take +x to -z, which tilt
// leaves alone.
TEST(FrameGeometry, ModelInstanceTiltsThenTurnsThenScales) {
    struct Case {
        const char* name;
        double yaw, scale, tilt;
        double x, y, z;  // of model vertex (1, 0, 0)
    } cases[] = {
        {"a quarter yaw turns +x to -z", std::numbers::pi / 2, 1, 0, 0, 0, -1},
        {"a quarter tilt turns +x to +y", 0, 1, std::numbers::pi / 2, 0, 1, 0},
        {"tilt first, then yaw: +y stays +y", std::numbers::pi / 2, 1, std::numbers::pi / 2, 0, 1, 0},
        {"scale after the turns", std::numbers::pi, 2.5, 0, -2.5, 0, 0},
    };
    for (const auto& c : cases) {
        FrameGeometry frame;
        appendModelInstance(frame, triangleModel(), 0, 0, 0, c.yaw, c.scale, 0, c.tilt);
        expectPosition(frame.vertices[0], c.x, c.y, c.z, c.name);
    }
    FrameGeometry frame;
    appendModelInstance(frame, triangleModel(), 0, 0, 0, std::numbers::pi / 2, 1, 0, 0);
    expectPosition(frame.vertices[2], 3, 0, 0, "a quarter yaw turns +z to +x");
}

TEST(FrameGeometry, BoxHasEightCornersAndFiveFacesWithoutABottom) {
    FrameGeometry frame;
    frame.vertices.resize(10);
    // The position is the centre of the base: width 40 about x 100 gives 80 to 120, depth 20 about
    // z 200 gives 190 to 210, and height 30 rises from 50 to 80. The first four corners form the
    // lower ring, and the next four lie above them in the same order.
    appendBox(frame, 100, 50, 200, 40, 30, 20, {.side = 11, .otherSide = 22, .top = 33}, false);
    ASSERT_EQ(frame.vertices.size(), 18u);
    expectPosition(frame.vertices[10], 80, 50, 190, "n+0");
    expectPosition(frame.vertices[11], 120, 50, 190, "n+1");
    expectPosition(frame.vertices[12], 120, 50, 210, "n+2");
    expectPosition(frame.vertices[13], 80, 50, 210, "n+3");
    expectPosition(frame.vertices[14], 80, 80, 190, "n+4");
    expectPosition(frame.vertices[17], 80, 80, 210, "n+7");

    // A side lists two lower corners and then the upper ones above them, back to the first: 11,
    // 10, 14, 15. The five faces wind the same way as seen from outside, so changing the order of
    // one would turn it inside out.
    struct Expected {
        const char* name;
        std::int32_t a, b, c, d, texture;
    } faces[] = {
        {"front", 11, 10, 14, 15, 11}, {"right", 12, 11, 15, 16, 22}, {"back", 13, 12, 16, 17, 11},
        {"left", 10, 13, 17, 14, 22},  {"top", 17, 16, 15, 14, 33},
    };
    ASSERT_EQ(frame.faces.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const DisplayFace& f = frame.faces[i];
        const Expected& e = faces[i];
        EXPECT_EQ(f.a, e.a) << e.name;
        EXPECT_EQ(f.b, e.b) << e.name;
        EXPECT_EQ(f.c, e.c) << e.name;
        EXPECT_EQ(f.d, e.d) << e.name;
        EXPECT_EQ(f.textureRect, e.texture) << e.name;
        EXPECT_EQ(f.extraWord, 9) << e.name;
        EXPECT_EQ(f.faceType, 0) << e.name;
        EXPECT_EQ(f.alternativeOrientation, 1) << e.name;
        EXPECT_EQ(f.secondaryLightSet, 0) << e.name;
        EXPECT_EQ(f.textureSet, 0) << e.name;
        EXPECT_EQ(f.lightRecord, -1) << e.name;
    }
}

// Exchanging the textures along with the extents keeps each texture on walls of the same length.
// The front is now 20 wide and takes 22, which was on the 20-wide sides before; the right side is
// 40 wide and takes 11.
TEST(FrameGeometry, SwappedBoxExchangesExtentsAndSideTexturesButNotTheTop) {
    FrameGeometry frame;
    appendBox(frame, 0, 0, 0, 40, 30, 20, {.side = 11, .otherSide = 22, .top = 33}, true);
    expectPosition(frame.vertices[0], -10, 0, -20, "depth along x, width along z");
    expectPosition(frame.vertices[2], 10, 0, 20, "n+2");
    EXPECT_EQ(frame.faces[0].textureRect, 22) << "front takes the other side";
    EXPECT_EQ(frame.faces[1].textureRect, 11) << "right takes the side";
    EXPECT_EQ(frame.faces[2].textureRect, 22);
    EXPECT_EQ(frame.faces[3].textureRect, 11);
    EXPECT_EQ(frame.faces[4].textureRect, 33) << "the top is the same either way";
}

}  // namespace
}  // namespace morvath

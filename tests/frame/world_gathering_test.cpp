// What the composer adds to the level's own faces each frame: doors, objects, lifts, panels,
// flying objects, explosions and Extermination's boxes, with their models, places, sizes and
// texture sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/frame_composer.h"
#include "original/image/image_layout.h"
#include "original/level/object_record.h"
#include "original/pickups/pickup_record.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"

namespace morvath {
namespace {

RenderVertex at(double x, double y, double z) {
    RenderVertex v;
    v.x = x, v.y = y, v.z = z;
    return v;
}

// A model of one triangle (0, 0, 0), (100, 0, 0), (0, 0, 50) whose face names rectangle `rect`.
ObjModel marker(std::int32_t rect = 7) {
    ObjModel model;
    model.vertices = {at(0, 0, 0), at(100, 0, 0), at(0, 0, 50)};
    DisplayFace face;
    // A d of -1 makes the face a triangle, and cornersOf skips it. The rectangle serves as a
    // label: a test gives a model its own number and reads it back from the gathered face to learn
    // which model was chosen.
    face.a = 0, face.b = 1, face.c = 2, face.d = -1;
    face.textureRect = rect;
    model.faces = {face};
    return model;
}

// An otherwise empty scene with its composer. No level is loaded, so the faces of a drawn frame
// come from what the test has placed, and the tests can count them exactly.
struct World {
    Scene scene;
    FrameComposer composer{{}, 1};

    World() {
        scene.player.health = 0;
        scene.pickups.memory = scene.image();
        scene.weapons.image = scene.image();
        const original::PlayerControlMemory mem = scene.image();
        mem.write32(original::PickupPoolLayout::kPoolBase, original::PickupPoolLayout::kPool);
    }
    // The canvas is thrown away; tests look at the geometry gathered on the way to it. The
    // reference belongs to the composer, so it must not be used after the World is gone.
    const FrameGeometry& draw() {
        Canvas target(64, 48);
        composer.drawFrame(scene, target);
        return composer.frameGeometry();
    }
};

// The points of the frame's own list, face by face.
std::vector<RenderVertex> cornersOf(const FrameGeometry& g, const DisplayFace& face) {
    std::vector<RenderVertex> out;
    // An index below 0 means no corner, so a triangle yields three points and a quad four. An
    // index beyond the list throws from at() instead of reading stray memory.
    for (const std::int32_t i : {face.a, face.b, face.c, face.d})
        if (i >= 0) out.push_back(g.vertices.at(static_cast<std::size_t>(i)));
    return out;
}

// The marker's second corner, 100 along x, shows turn and width at once: −100 on x is a half turn,
// −100 on z a quarter turn, and about −132.14 the arena's stretch by 37/28.
TEST(WorldGathering, DoorsTakeTheirModelFromTheImageAndSlideOpen) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool arena;
        bool interpolate;
        double x1, z1;  // where the model's (100, 0, 0) lands, relative to the door
        double y;       // the model's floor
    } cases[] = {
        // Closed height 100, open 300, openness 0.5: y = lift + 100 + 200 × 0.5.
        {"along x", 0, false, false, -100, 0, 16 + 200},
        {"along z: a quarter turn", 2, false, false, 0, -100, 16 + 200},
        {"a Survival arena's door: wider, no lift", 0, true, false, -100 * 37.0 / 28.0, 0, 200},
        {"between steps", 0, false, true, -100, 0, 16 + 100 + 200 * 0.35},
    };
    for (const Case& c : cases) {
        World w;
        Scene& scene = w.scene;
        constexpr std::uint32_t kEntry = 0x200000;
        // The door's model is not a field of the door: the byte 7 past its entry in the image
        // holds the key into doorModels.
        scene.image().write8(kEntry + 7, 9);
        scene.doorModels[9] = marker();
        KelvarinDoor door;
        door.entry = kEntry;
        door.flags = c.flags;
        door.x = 1000, door.z = 2000;
        door.closedHeight = 100, door.openHeight = 300;
        // Halfway between steps the openness is 0.2 + 0.3 × 0.5 = 0.35, which puts the door at 16
        // + 100 + 70 = 186. The factor is set in every row, but with interpolation off the current
        // 0.5 must be used as it is.
        door.openness = 0.5f, door.previousOpenness = 0.2f;
        // The default door in front has no model once key 0 is erased, and must be skipped without
        // stopping the frame. It also puts the tested door at index 1, the number the arena's list
        // uses.
        scene.doors.doors = {KelvarinDoor{}, door};  // the second door: index 1
        scene.doorModels.erase(0);
        if (c.arena) {
            scene.survival.runActive = true;
            scene.survival.groupDoors = {1};
        }
        scene.interpolationEnabled = c.interpolate;
        scene.interpolation = 0.5;
        const FrameGeometry& g = w.draw();
        ASSERT_EQ(g.faces.size(), 1u) << c.name << ": a door whose model the map lacks is left out";
        const std::vector<RenderVertex> corners = cornersOf(g, g.faces[0]);
        EXPECT_NEAR(corners[0].x, 1000, 1e-9) << c.name;
        EXPECT_NEAR(corners[1].x - 1000, c.x1, 1e-9) << c.name;
        EXPECT_NEAR(corners[1].z - 2000, c.z1, 1e-9) << c.name;
        // The looser tolerance allows for the openness being a float: 0.2f is not exactly 0.2, and
        // the error is multiplied by the 200 of travel.
        EXPECT_NEAR(corners[0].y, c.y, 1e-4) << c.name;
        EXPECT_EQ(g.faces[0].textureRect, 7) << c.name;
    }
}

// The type decides model, texture set and scale together. Types 20 and 30 share model 1, and the
// alternate models move type 20 to model 41 of set 3. Types 21, 28 and 29 draw nothing although
// the catalogue lists them.
TEST(WorldGathering, ObjectsOfTheCatalogueHaveModelsByType) {
    struct Case {
        std::uint8_t type;
        bool alternate;
        int model;        // -1: not drawn
        std::int32_t set;
        double scale;
    } cases[] = {
        {23, false, 0, 2, 1.0},   {33, false, 35, 1, 0.875}, {25, false, 2, 2, 0.875}, {20, false, 1, 2, 0.875},
        {20, true, 41, 3, 0.875}, {30, false, 1, 2, 0.875},  {21, false, -1, 0, 0},    {28, false, -1, 0, 0},
        {29, false, -1, 0, 0},
    };
    for (const Case& c : cases) {
        World w;
        Scene& scene = w.scene;
        for (const int key : {0, 1, 2, 35, 41}) scene.propModels[key] = marker(key);
        scene.alternatePropModels = c.alternate;
        const original::PlayerControlMemory mem = scene.image();
        const original::ObjectRecordView object(mem, original::objectRecordAddress(original::layout::kObjectTable, 3));
        object.setType(c.type);
        object.setX(500), object.setY(-64), object.setZ(700);
        mem.write16(object.address() + original::ObjectRecordLayout::kDirection, 2);  // a quarter turn less than π
        scene.levelObjects.catalogue = {3, 4};
        // Indexed by object number, so five entries are needed to reach object 4, although the
        // catalogue holds two.
        scene.levelObjects.destroyed = {false, false, false, false, true};  // object 4 is gone
        const FrameGeometry& g = w.draw();
        if (c.model < 0) {
            EXPECT_TRUE(g.faces.empty()) << int(c.type);
            continue;
        }
        ASSERT_EQ(g.faces.size(), 1u) << int(c.type);
        EXPECT_EQ(g.faces[0].textureRect, c.model) << int(c.type);
        EXPECT_EQ(g.faces[0].textureSet, c.set) << int(c.type);
        const std::vector<RenderVertex> corners = cornersOf(g, g.faces[0]);
        // yaw = 2 × (−π/4) + π = π/2: the model's +x turns to −z.
        EXPECT_NEAR(corners[1].z - 700, -100 * c.scale, 1e-9) << int(c.type);
        EXPECT_NEAR(corners[1].y, -64, 1e-9) << int(c.type);
    }
}

TEST(WorldGathering, LiftsRideAboveTheirHeightAndPanelsShowTheirState) {
    World w;
    Scene& scene = w.scene;
    scene.levelModels[4] = marker(40);
    LiftRecord lift;
    lift.kept = 4;
    lift.x = 100, lift.z = 200;
    lift.height = 320, lift.previousHeight = 160;
    scene.logic.lifts = {lift};
    scene.interpolationEnabled = true;
    scene.interpolation = 0.25;
    // A battery panel (kind 22) that has been used, and a floor panel (kind 32) tilted by its object.
    for (const int key : {13, 14, 40}) scene.propModels[key] = marker(key);
    const original::PlayerControlMemory mem = scene.image();
    // The first number of each PropEntry below names the object record that holds its state. Hit
    // points of 1 mark object 1's panel as used, so it shows model 14 and not 13; a rotation of
    // 1024 is a quarter turn.
    original::ObjectRecordView(mem, original::objectRecordAddress(original::layout::kObjectTable, 1)).setHitPoints(1);
    original::ObjectRecordView(mem, original::objectRecordAddress(original::layout::kObjectTable, 2)).setRotation(1024);
    scene.props = {PropEntry{1, 22, 0, 0, 0, 0, 0}, PropEntry{2, 32, 0, 0, 900, 10, 900}};
    const FrameGeometry& g = w.draw();
    ASSERT_EQ(g.faces.size(), 3u);
    EXPECT_NEAR(cornersOf(g, g.faces[0])[0].y, 160 + 160 * 0.25 + 16, 1e-9) << "the lift between steps, 16 up";
    EXPECT_EQ(g.faces[1].textureRect, 14) << "a used panel shows the next model";
    EXPECT_EQ(g.faces[1].textureSet, 1);
    EXPECT_EQ(g.faces[2].textureRect, 40);
    EXPECT_EQ(g.faces[2].textureSet, 2);
    // Tilted a quarter turn, the model's +x points up.
    EXPECT_NEAR(cornersOf(g, g.faces[2])[1].y - 10, 100, 1e-9);

    scene.props.push_back(PropEntry{5, 26, 0, 0, 0, 0, 0});  // model 17 is missing
    Canvas target(64, 48);
    // Unlike a door, a panel without its model is an error that stops the frame. The try block is
    // written out because the message is checked as well as the type.
    try {
        w.composer.drawFrame(scene, target);
        ADD_FAILURE() << "a panel without its model draws";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "map::at:  key not found");
    }
}

// Explosions stand on their point while shots are centred on it: with y = 40, a blast starts at
// 40, and shot 14, 200 high, starts at 40 − 100 = −60.
TEST(WorldGathering, ShotsAndExplosionsAreQuadsFacingTheCamera) {
    struct Case {
        const char* name;
        std::uint8_t type;  // 0: an explosion
        std::int32_t age;
        bool live;
        std::int32_t texture;
        double width, height;
    } cases[] = {
        {"blast, new", 0, 0, true, 11, 1024, 1024},
        {"blast, old", 0, 15, true, 17, 1024, 1024},
        {"debris, new", 0, 5, false, 32, 1024, 1024},
        {"debris, later", 0, 6, false, 33, 1024, 1024},
        {"debris, last", 0, 12, false, 34, 1024, 1024},
        {"enemy shot 14 of age 2", 14, 2, false, 24 + 6 - 1, 2 * (3 * 30 + 64), 2 * (2 * 30 + 40)},
        {"enemy shot 16 of age 32", 16, 32, false, 11, 2 * 64, 2 * 96},
        {"enemy shot 17 of age 40", 17, 40, false, 11, 2 * 64, 2 * 96},
        {"enemy shot 18 of age 22", 18, 22, false, 26, 2 * (3 * 10 + 64), 2 * (2 * 10 + 40)},
    };
    for (const Case& c : cases) {
        World w;
        Scene& scene = w.scene;
        scene.playerYaw = 1024;  // the quads' width runs along (cos ψ, sin ψ) = (0, 1)
        if (c.type == 0) {
            ExplosionRecord blast;
            blast.x = 300, blast.y = 40, blast.z = -200;
            blast.age = c.age;
            blast.blast = c.live ? 1 : 0;
            scene.levelObjects.explosions = {blast};
        } else {
            // The record comes from a freshly reset pool, is filled, and is linked last. The age
            // goes in as the life byte, so a row's age must stay below 256.
            const original::PlayerControlMemory mem = scene.image();
            original::resetProjectilePool(mem);
            const std::uint32_t record = original::allocProjectileRecord(mem);
            const original::ProjectileRecordView shot(mem, record);
            shot.setType(c.type);
            shot.setLife(static_cast<std::uint8_t>(c.age));
            shot.position().setX(300), shot.position().setY(40), shot.position().setZ(-200);
            original::linkProjectileRecord(mem, record);
        }
        const FrameGeometry& g = w.draw();
        ASSERT_EQ(g.faces.size(), 1u) << c.name;
        const DisplayFace& face = g.faces[0];
        EXPECT_EQ(face.textureRect, c.texture) << c.name;
        EXPECT_EQ(face.textureSet, 4) << c.name;
        EXPECT_EQ(face.alternativeOrientation, 1) << c.name;
        EXPECT_EQ(face.lightRecord, -1) << c.name;
        const std::vector<RenderVertex> corners = cornersOf(g, face);
        ASSERT_EQ(corners.size(), 4u);
        EXPECT_NEAR(corners[0].z - corners[1].z, c.width, 1e-9) << c.name;
        EXPECT_NEAR(corners[0].x, corners[1].x, 1e-9) << c.name;
        EXPECT_NEAR(corners[2].y - corners[1].y, c.height, 1e-9) << c.name;
        const double bottom = c.type == 0 ? 40 : 40 - c.height / 2;
        EXPECT_NEAR(corners[0].y, bottom, 1e-9) << c.name;
    }
}

// Types 12 and 13 share pickup model 12, while 19 uses model 6. Both markers are loaded in each
// round, so a wrong choice shows up as the other number.
TEST(WorldGathering, ThrownExplosivesLookLikeTheirPickups) {
    for (const auto& [type, model] : {std::pair<std::uint8_t, int>{19, 6}, {12, 12}, {13, 12}}) {
        World w;
        Scene& scene = w.scene;
        scene.pickupModels[6] = marker(6);
        scene.pickupModels[12] = marker(12);
        const original::PlayerControlMemory mem = scene.image();
        original::resetProjectilePool(mem);
        const std::uint32_t record = original::allocProjectileRecord(mem);
        const original::ProjectileRecordView item(mem, record);
        item.setType(type);
        item.position().setX(10), item.position().setZ(20);
        original::linkProjectileRecord(mem, record);
        mem.write32(original::PickupPoolLayout::kDrawEntries + original::PickupPoolLayout::kDrawEntrySize * model, 4096);
        const FrameGeometry& g = w.draw();
        ASSERT_EQ(g.faces.size(), 1u) << int(type);
        EXPECT_EQ(g.faces[0].textureRect, model) << int(type);
        EXPECT_EQ(g.faces[0].textureSet, 2) << int(type);
    }
}

// Faces come in fives, stand then sign, panel by panel: 0 to 4 and 5 to 9 for the first, 10 to 14
// and 15 to 19 for the second. Hence the signs are found at 5 and 15.
TEST(WorldGathering, ExterminationPanelsAreBoxesWithASign) {
    World w;
    Scene& scene = w.scene;
    scene.exterminationStage = 1;
    scene.gridCells.resize(16 * 16);
    scene.grid.width = 16;
    scene.grid.height = 16;
    // Cells are stored row by row, so index 50 is column 2 of row 3.
    scene.gridCells[16 * 3 + 2].floor = 2;  // floor at 64
    scene.player.offsetX = scene.player.offsetZ = 4096;
    // Each pair is a cell and a door number that indexes doorUnlocked. Both panels sit in the same
    // cell, so the sign is what tells them apart.
    scene.accessPanels = {{16 * 3 + 2, 0}, {16 * 3 + 2, 1}};
    scene.logic.doorUnlocked = {false, true};
    const FrameGeometry& g = w.draw();
    ASSERT_EQ(g.faces.size(), 4u * 5u) << "two boxes of five faces for each panel";
    EXPECT_EQ(g.faces[0].textureRect, 122);
    EXPECT_EQ(g.faces[1].textureRect, 125);
    EXPECT_EQ(g.faces[5].textureRect, 140) << "the sign of a locked door";
    EXPECT_EQ(g.faces[15].textureRect, 139) << "and of an open one";
    // The stand on the cell's floor at the cell's centre; the sign on top of it.
    const RenderVertex corner = cornersOf(g, g.faces[0])[1];  // front face, (x − hx, y, z − hz)
    // The cell's centre is at 1024 + 256 = 1280, the offset of 4096 moves it to −2816, and half
    // the stand's width, 130, leads to the corner at −2946.
    EXPECT_NEAR(corner.x, 2 * 512 + 256 - 4096 - 130, 1e-9);
    EXPECT_NEAR(corner.y, 64, 1e-9);
    EXPECT_NEAR(cornersOf(g, g.faces[5])[1].y, 64 + 640, 1e-9);
}

}  // namespace
}  // namespace morvath

/*
 * Tests whether a move from one point to another is blocked by props or by arena spans. A prop's
 * type selects a model, whose scaled vertices give a footprint and a height range; for turning
 * props the rotation comes from the object's record in the image. The props, models and run state
 * are set directly on the scene, so no level is loaded.
 */
#include <gtest/gtest.h>

#include "box_model.h"
#include "original/image/image_layout.h"
#include "original/level/object_record.h"
#include "scene/scene.h"

namespace morvath {
namespace {

using testing::boxModel;

// `object` picks the object record that turning props read their rotation from; the other props
// here leave it at 0.
PropEntry propAt(std::uint32_t type, std::int32_t x, std::int32_t z, std::uint32_t object = 0) {
    PropEntry p;
    p.objectIndex = object;
    p.propType = type;
    p.direction = 4;
    p.x = x;
    p.z = z;
    return p;
}

TEST(SceneCollision, PropsBlockThroughTheirModels) {
    Scene scene;
    scene.propModels[13] = boxModel();  // type 22
    scene.propModels[9] = ObjModel{};   // type 28: a model without vertices
    // Type 22 is scaled by 0.875: footprint [-87.5 - 128, 87.5 + 128] around the prop.
    struct Case {
        const char* name;
        std::vector<PropEntry> props;
        bool alternate;
        CollisionPoint from, to;
        bool blocks;
    } cases[] = {
        {"no props", {}, false, {-500, 0, 0}, {0, 0, 0}, false},
        {"into a prop", {propAt(22, 0, 0)}, false, {-500, 0, 0}, {0, 0, 0}, true},
        {"just short of the scaled footprint", {propAt(22, 0, 0)}, false, {-500, 0, 0}, {-216, 0, 0}, false},
        {"onto the scaled footprint's edge", {propAt(22, 0, 0)}, false, {-500, 0, 0}, {-215.5, 0, 0}, true},
        {"a prop without a model", {propAt(24, 0, 0)}, false, {-500, 0, 0}, {0, 0, 0}, false},
        {"a model without vertices", {propAt(28, 0, 0)}, false, {-500, 0, 0}, {0, 0, 0}, false},
        {"the alternate model set lacks the model", {propAt(22, 0, 0)}, true, {-500, 0, 0}, {0, 0, 0}, false},
        {"the first of several props that hits", {propAt(24, 0, 0), propAt(22, 2000, 0)}, false, {1500, 0, 0}, {2000, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene.props = c.props;
        scene.alternatePropModels = c.alternate;
        EXPECT_EQ(scene.propBlocksMove(c.from, c.to), c.blocks);
    }
}

TEST(SceneCollision, TurningPropsUseTheirObjectsRotation) {
    Scene scene;
    // A thin slab 400 long in x, 10 thick in y: standing, it is 400 high.
    ObjModel slab;
    // Four corners in the plane z = 0 are enough, since the vertices alone decide the extent.
    for (double x : {0.0, 400.0})
        for (double y : {0.0, 10.0}) {
            RenderVertex v;
            v.x = x, v.y = y;
            slab.vertices.push_back(v);
        }
    scene.propModels[40] = slab;
    scene.props = {propAt(32, 0, 0, 3)};
    // The rotation is read again at each check, so changing it in the image affects the next move
    // without touching the prop list.
    const original::ObjectRecordView object(scene.image(), original::objectRecordAddress(original::layout::kObjectTable, 3));
    // Lying flat (rotation 0): heights 0..10, so a player standing at 20 is above it.
    EXPECT_FALSE(scene.propBlocksMove({-500, 0, 0}, {0, 20, 0}));
    // Turned a quarter (1024): heights 0..400 block the same move.
    object.setRotation(1024);
    EXPECT_TRUE(scene.propBlocksMove({-500, 0, 0}, {0, 20, 0}));
}

TEST(SceneCollision, ArenaSpansCountOnlyInSurvival) {
    Scene scene;
    scene.arenaSpans = ArenaSpans{0, {{-100, 100}}};
    const CollisionPoint from{-500, 0, 50}, to{500, 0, 50};
    EXPECT_FALSE(scene.hitsArenaSpan(from, to)) << "outside a Survival run";
    // The same spans and the same move now count: the active run is the condition, not the
    // presence of spans.
    scene.survival.runActive = true;
    EXPECT_TRUE(scene.hitsArenaSpan(from, to));
    scene.arenaSpans = ArenaSpans{};
    EXPECT_FALSE(scene.hitsArenaSpan(from, to)) << "an arena without a throne shape";
}

}  // namespace
}  // namespace morvath

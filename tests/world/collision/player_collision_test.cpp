/*
 * Checks the geometry that decides whether a walk between two points is stopped by a prop or by
 * the arena's throne. A prop model's points become turned and scaled bounds, which with the prop's
 * position, direction and base height give a footprint and a height band to test the path against.
 * The throne is instead a list of x spans, one per row of z. The cases share no state, so their
 * order is free.
 */
#include "world/collision/player_collision.h"

#include <gtest/gtest.h>

#include <numbers>

namespace morvath {
namespace {

// The alternate flag adds 16 to the id, 13 becoming 29 for type 22, but type 32 keeps 40 either
// way. Types 0 and 99 fall back to 9.
TEST(PropCollision, ModelIdByPropType) {
    struct Case {
        std::uint32_t type;
        bool alternate;
        std::uint32_t id;
    } cases[] = {{22, false, 13}, {24, false, 5},  {26, false, 17}, {28, false, 9}, {30, false, 9},
                 {32, false, 40}, {0, false, 9},   {99, false, 9},  {22, true, 29}, {24, true, 21},
                 {32, true, 40},  {31, true, 25}};
    for (const auto& c : cases) EXPECT_EQ(propModelId(c.type, c.alternate), c.id) << c.type << " " << c.alternate;
}

TEST(PropCollision, BoundsTurnInTheXYPlaneAndScale) {
    const std::vector<CollisionPoint> model = {{100, 0, 50}, {-100, 40, -50}};
    const PropBounds plain = propBounds(model, 0.0, 0.875);
    EXPECT_DOUBLE_EQ(plain.minA, -87.5);
    EXPECT_DOUBLE_EQ(plain.maxA, 87.5);
    EXPECT_DOUBLE_EQ(plain.minB, 0.0);
    EXPECT_DOUBLE_EQ(plain.maxB, 35.0);
    EXPECT_DOUBLE_EQ(plain.minC, -43.75);
    EXPECT_DOUBLE_EQ(plain.maxC, 43.75);
    const PropBounds turned = propBounds(model, std::numbers::pi / 2, 1.0);  // a quarter turn
    // The point (100, 0) turns to (0, 100) and (-100, 40) to (-40, -100), which gives these
    // ranges. The cosine of the rounded angle is not exactly 0, hence the tolerance.
    EXPECT_NEAR(turned.minA, -40.0, 1e-9);
    EXPECT_NEAR(turned.maxA, 0.0, 1e-9);
    EXPECT_NEAR(turned.minB, -100.0, 1e-9);
    EXPECT_NEAR(turned.maxB, 100.0, 1e-9);
    // With no points the range stays inverted, minimum above maximum, which tells an empty model
    // from a flat one.
    const PropBounds empty = propBounds(std::vector<CollisionPoint>{}, 0.0, 1.0);
    EXPECT_GT(empty.minA, empty.maxA);
}

TEST(PropCollision, FootprintAndHeightBand) {
    // A model 200 wide and deep, 200 high: with the 128 margin the footprint is [-228, 228]².
    const PropBounds cube{-100, 100, 0, 200, -100, 100};
    // In the corner graze x = -228 and z = 228 are both reached at t = 0.5, so entry equals exit
    // and counts as a hit. One unit further left, x is reached at t = 0.505, after z has left its
    // range. The height band is measured against the destination's y, not the starting point's.
    struct Case {
        const char* name;
        std::int32_t base;
        CollisionPoint from, to;
        bool blocks;
    } cases[] = {
        {"walking into the footprint", 0, {-500, 0, 0}, {0, 0, 0}, true},
        {"stopping short of the footprint", 0, {-500, 0, 0}, {-300, 0, 0}, false},
        {"aimed at a footprint far ahead", 0, {-3000, 0, 0}, {-2900, 0, 0}, false},
        {"walking away from a footprint behind", 0, {-300, 0, 0}, {-800, 0, 0}, false},
        {"passing right through the footprint", 0, {-500, 0, 0}, {500, 0, 0}, true},
        {"a still axis strictly inside its range", 0, {-100, 0, -500}, {-100, 0, 0}, true},
        {"ending exactly on the edge", 0, {-500, 0, 0}, {-228, 0, 0}, true},
        {"a graze of the corner (entry t = exit t)", 0, {-328, 0, 128}, {-128, 0, 328}, true},
        {"passing the corner just outside", 0, {-329, 0, 128}, {-129, 0, 328}, false},
        {"starting inside never blocks", 0, {0, 0, 0}, {-500, 0, 0}, false},
        {"sliding along an edge line is not inside", 0, {-500, 0, 228}, {500, 0, 228}, false},
        {"lowest point 1024 above the destination", 1024, {-500, 0, 0}, {0, 0, 0}, false},
        {"lowest point 1023 above the destination", 1023, {-500, 0, 0}, {0, 0, 0}, true},
        {"top exactly at the destination height", 0, {-500, 0, 0}, {0, 200, 0}, false},
        {"top one above the destination height", 0, {-500, 0, 0}, {0, 199, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PropEntry prop;
        prop.direction = 4;  // φ = 0: local axes are the world axes
        prop.baseHeight = c.base;
        EXPECT_EQ(propFootprintBlocks(prop, cube, c.from, c.to), c.blocks);
    }
}

TEST(PropCollision, DirectionTurnsTheFootprint) {
    // Footprint u in [-128, 228], v in [-138, 138]: reaches further towards local +u.
    const PropBounds box{0, 100, 0, 100, -10, 10};
    // The prop stands at 1000, so x = 1200 gives u = 200 with direction 4, which is below 228 and
    // blocks. Direction 0 mirrors it to -200, beyond -128, and the same path passes.
    struct Case {
        std::uint32_t direction;
        CollisionPoint from, to;
        bool blocks;
    } cases[] = {
        {4, {1200, 0, 1500}, {1200, 0, 500}, true},   // u = dx
        {0, {1200, 0, 1500}, {1200, 0, 500}, false},  // u = -dx
        {0, {800, 0, 1500}, {800, 0, 500}, true},
        {2, {1500, 0, 1200}, {500, 0, 1200}, false},  // u = -dz
        {2, {1500, 0, 800}, {500, 0, 800}, true},
    };
    for (const auto& c : cases) {
        PropEntry prop;
        prop.x = 1000;
        prop.z = 1000;
        prop.direction = c.direction;
        EXPECT_EQ(propFootprintBlocks(prop, box, c.from, c.to), c.blocks) << c.direction << " " << c.from.x;
    }
}

TEST(ArenaCollision, ThroneSpansPerRow) {
    // Rows of 128 z units from row 2 (z 256..383, 384..511, 512..639).
    const ArenaSpans spans{2, {{-100, 100}, {1e20, -1e20}, {-50, 50}}};
    // The first diagonal reaches z = 256 at t = 56 / 60, where x is about -97 and inside [-100,
    // 100]. The second ends at x = -110, short of the span. An empty row has its minimum above its
    // maximum, so no x falls in it.
    struct Case {
        const char* name;
        CollisionPoint from, to;
        bool hits;
    } cases[] = {
        {"walking into a span", {0, 0, 200}, {0, 0, 300}, true},
        {"a start inside its row's span is never blocked", {0, 0, 300}, {0, 0, 600}, false},
        {"along a row: the x range between the end points", {-300, 0, 300}, {300, 0, 300}, true},
        {"along a row, short of the span", {-300, 0, 300}, {-150, 0, 300}, false},
        {"an empty row never hits", {0, 0, 390}, {0, 0, 500}, false},
        {"through an empty row into the next", {0, 0, 390}, {0, 0, 600}, true},
        {"beside the narrower row", {70, 0, 390}, {70, 0, 600}, false},
        {"rows before the shape", {0, 0, 0}, {0, 0, 100}, false},
        {"rows after the shape", {0, 0, 700}, {0, 0, 900}, false},
        {"a diagonal crossing only the corner of a row", {-200, 0, 200}, {-90, 0, 260}, true},
        {"a diagonal that ends before reaching the span", {-400, 0, 200}, {-110, 0, 260}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(crossesArenaSpan(spans, c.from, c.to), c.hits);
    }
    EXPECT_FALSE(crossesArenaSpan(ArenaSpans{}, {0, 0, 200}, {0, 0, 300})) << "an arena without a throne shape";
}

}  // namespace
}  // namespace morvath

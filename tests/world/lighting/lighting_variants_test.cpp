/*
 * Checks how three lighting variants of one level are loaded, matched to the base faces and cycled
 * while the alarm runs. The tests write the variant levels under a temporary root, call load on
 * them, then drive tick or read faceColour. Matching goes by the vertices of a face, so a variant
 * may list its faces in another order, and load refuses variants whose geometry differs. tick runs
 * through one cycle of 1800 and moves currentVariant on, which decides whose banks faceColour
 * uses.
 */
#include "world/lighting/lighting_variants.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/form_builder.h"
#include "fixtures/lighting_levels.h"

namespace morvath {
namespace {

using fixtures::FaceSpec;
using fixtures::LevelBuilder;
using fixtures::lightOf;
using fixtures::litLevel;
using testing::errorOf;

// A d of -1 makes a triangle; light is the index of the light record the face uses.
FaceSpec face(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::uint8_t light) {
    return {.v0 = a, .v1 = b, .v2 = c, .v3 = d, .light = light};
}

// The base faces: a square lit by record 0, two triangles by record 1, and a last triangle.
std::vector<FaceSpec> baseFaces() {
    return {face(0, 1, 2, 3, 0), face(0, 1, 4, -1, 1), face(1, 2, 4, -1, 1), face(2, 3, 4, -1, 1)};
}

// In variant 1 the entry (1, 4, 0) is base face 1 with light 2, and (2, 3, 0, 1) is base face 0
// with light 1, so matching has to ignore the start corner. Its last entry carries light 0 while
// base face 3 carries 1, which lets the bank test tell a matched face from one that fell back.
std::array<LevelBuilder, 3> threeVariants() {
    // L114 lists the faces rotated and lights them with other records; L115 has one record only.
    return {litLevel(baseFaces(), {lightOf(0, 1, 2), lightOf(0, 3, 4)}),
            litLevel({face(1, 4, 0, -1, 2), face(2, 3, 0, 1, 1), face(4, 2, 1, -1, 0), face(4, 3, 2, -1, 0)},
                     {lightOf(0, 5, 6), lightOf(0, 7, 8), lightOf(4, 0, 0)}),
            litLevel(baseFaces(), {lightOf(0, 9, 9)})};
}

TEST(LightingVariants, AlarmCycleTicks) {
    fixtures::TempRoot root;
    const auto level = fixtures::writeLightingVariants(root, "SECT11", threeVariants());
    LightingVariants variants;
    variants.load(level, true);
    std::vector<int> results;
    for (int t = 1; t <= 1805; ++t) results.push_back(variants.tick());
    EXPECT_EQ(results[0], 99);
    for (int t = 2; t <= 89; ++t) ASSERT_EQ(results[t - 1], 255) << "tick " << t;
    EXPECT_EQ(results[89], 101) << "tick 90";
    EXPECT_EQ(results[179], 101) << "tick 180";
    EXPECT_EQ(results[1799], 255) << "tick 1800 ends the cycle without a change";
    for (int t = 1801; t <= 1805; ++t) EXPECT_EQ(results[t - 1], -1) << "tick " << t;
    // Changes fall on each 90th tick, but 1800 / 90 = 20 includes the closing tick, which changes
    // nothing; 19 remain, and 19 % 3 leaves variant 1 current.
    EXPECT_EQ(variants.variantChanges, 19);
    EXPECT_EQ(variants.currentVariant, 19 % 3);

    LightingVariants off;
    off.load(level, false);
    EXPECT_EQ(off.tick(), -1);
    EXPECT_EQ(off.faceColour(0, 0), LightingVariants::kUnlit);
}

TEST(LightingVariants, FacesTakeTheirBankFromEachVariant) {
    fixtures::TempRoot root;
    LightingVariants variants;
    variants.load(fixtures::writeLightingVariants(root, "SECT11", threeVariants()), true);
    // Variant 0 matches itself but its last face is left out of the key map; that face keeps
    // the base's own light byte.
    EXPECT_EQ(variants.variants[0].faceBanks, (std::vector<std::int32_t>{0, 1, 1, 1}));
    EXPECT_EQ(variants.matchedFaces[0], 3u);
    // Variant 1 by key; its last face record ({4, 3, 2}) is not in the map either.
    EXPECT_EQ(variants.variants[1].faceBanks, (std::vector<std::int32_t>{1, 2, 0, 1}));
    EXPECT_EQ(variants.matchedFaces[1], 3u);
    // Variant 2 has one record: every bank is clamped to it.
    EXPECT_EQ(variants.variants[2].faceBanks, (std::vector<std::int32_t>{0, 0, 0, 0}));

    EXPECT_EQ(variants.faceColour(0, 0), (LightColour{1, 1, 1}));
    // lightOf(0, 1, 2) gave record 0 the colour 1 while off and 2 while on, so the flag alone
    // switches the result.
    variants.variants[0].records[0].on = 1;
    EXPECT_EQ(variants.faceColour(0, 0), (LightColour{2, 2, 2}));
    EXPECT_EQ(variants.faceColour(50, 1), (LightColour{3, 3, 3})) << "out of range: the default light";
    EXPECT_EQ(variants.faceColour(50, 9), (LightColour{2, 2, 2})) << "no such record: record 0";
    variants.currentVariant = 1;
    // Face 1 has bank 2 in variant 1, hence record 2. The first components 4, 4, 4 and 5 sum to
    // 17, and 17 / 4 drops to 4.
    variants.variants[1].records[2].colours = {LightColour{4, 0, 1}, {4, 0, 1}, {4, 0, 1}, {5, 0, 1}};
    EXPECT_EQ(variants.faceColour(1, 0), (LightColour{4, 0, 1})) << "a gradient averages its four colours";
}

TEST(LightingVariants, VariantsMustShareTheBaseGeometry) {
    // Replaces slot k and keeps the other two levels good, so a single bad variant has to fail the
    // load.
    const auto withLevel = [](int k, LevelBuilder level) {
        auto v = threeVariants();
        v[k] = std::move(level);
        return v;
    };
    // Only the last vertex varies, which pins the refusal on a single coordinate.
    const auto moved = [](std::int16_t x, std::int16_t y) {
        LevelBuilder level;
        level.size(2, 2).vertex({0, 0, 0}).vertex({512, 0, 0}).vertex({512, 0, 512}).vertex({0, 0, 512}).vertex({x, y, 256});
        for (const auto& f : baseFaces()) level.face(f);
        return level.light(lightOf(0, 1, 1));
    };
    struct Case {
        const char* name;
        std::array<LevelBuilder, 3> variants;
        std::string error;
    } cases[] = {
        {"one vertex moved across", withLevel(1, moved(300, -256)), "Lighting variants do not share the original vertex layout"},
        {"one vertex moved up", withLevel(2, moved(256, 0)), "Lighting variants do not share the original vertex layout"},
        {"another face count", withLevel(1, litLevel({face(0, 1, 2, 3, 0)}, {lightOf(0, 1, 1)})),
         "Lighting variants do not share the original vertex layout"},
        {"records past the chunk", withLevel(2, litLevel(baseFaces(), {lightOf(0, 1, 1)}).patch(13, {2})),
         "Lighting bank outside MAP"},
        {"the same geometry", threeVariants(), "(no error)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempRoot root;
        const auto level = fixtures::writeLightingVariants(root, "SECT11", c.variants);
        LightingVariants variants;
        EXPECT_EQ(errorOf([&] { variants.load(level, true); }), c.error);
    }
}

TEST(LightingVariants, TruncatedAndMissingChunks) {
    struct Case {
        const char* name;
        fixtures::Bytes l114;
        std::string error;
    } cases[] = {
        {"variant MAP0 of one byte", fixtures::FormBuilder().chunk("MAP0", {5}).build(), "Truncated lighting MAP"},
        {"variant MAP0 of three bytes with the base's vertex count", fixtures::FormBuilder().chunk("MAP0", {5, 0, 4}).build(),
         "Truncated lighting MAP"},
        {"variant without MAP0", fixtures::FormBuilder().chunk("MAP1", {5}).build(), "out_of_range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempRoot root;
        const auto level = fixtures::writeLightingVariants(root, "SECT11", threeVariants());
        root.write("GameData/PS1/CD/SECT11/L114LEV.MAP", c.l114);
        LightingVariants variants;
        EXPECT_EQ(errorOf([&] { variants.load(level, true); }), c.error);
        // Only the middle variant was overwritten. Variant 0 comes from a good file, so its empty
        // records show that load keeps nothing of it when a later one fails.
        EXPECT_TRUE(variants.variants[0].records.empty()) << "nothing half-loaded";
    }
}

}  // namespace
}  // namespace morvath

/*
 * Follows inventory models from packed chunks to pixels on a canvas. Chunks built in memory are
 * parsed into a map keyed by model id, or written to a temporary root and loaded with their
 * textures; the loaded models are then projected, rendered at an angle and copied into a canvas
 * rectangle. The rendering tests go through the real load, so they depend on the parsing that the
 * first tests check. Pictures are vectors of 32-bit pixels stored row by row, where 0 is a pixel
 * that no visible texel reached.
 */
#include "render/inventory_models.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "fixtures/canvas_picture.h"
#include "fixtures/error_of.h"
#include "fixtures/form_builder.h"
#include "fixtures/inventory_bundles.h"
#include "fixtures/png_writer.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

using fixtures::Bytes;
using fixtures::FormBuilder;
using fixtures::InventoryTexture;
using fixtures::ObjModelBuilder;
using testing::errorOf;

constexpr double kPi = std::numbers::pi;

// The smallest valid model with a face: its fourth index of -1 marks a triangle instead of a quad.
// Several tests use it as the good chunk next to a bad one, or damage a copy of it.
Bytes triangleChunk() {
    return ObjModelBuilder().vertex(0, 0, 0).vertex(10, 0, 0).vertex(0, 10, 0).face({0, 1, 2, -1, 0, 0, 0}).build();
}

// Pickup models and textures from a root holding the given model bundle and the test textures.
InventoryModels loaded(const Bytes& modelBundle) {
    // The root goes out of scope on return, so a test can render only what load() has read into
    // memory; nothing may be fetched from the files later.
    fixtures::TempRoot root;
    root.write(InventoryModels::kPickupModelBundle, modelBundle);
    root.write(InventoryModels::kPickupTextureBundle, fixtures::inventoryTextureBundle());
    InventoryModels models;
    models.load(root.path());
    return models;
}

// Stores the model under chunk M000, which is why the rendering tests ask for id 0 with the option
// flag false.
InventoryModels withModel(ObjModelBuilder model) { return loaded(FormBuilder().chunk("M000", model.build()).build()); }

// Rows follow one another without gaps, so at width 64 the pixel (1, 1) is element 65. A position
// past the end throws instead of reading stray memory.
std::uint32_t at(const std::vector<std::uint32_t>& picture, int width, int x, int y) {
    return picture.at(static_cast<std::size_t>(y) * width + x);
}

// Two messages are told apart. A chunk too short for its header or with the wrong magic is an
// invalid model; a readable header whose counts do not match the chunk's length exactly is an
// invalid extent. Huge counts must end up in the second group and not wrap round to a length that
// seems to fit.
TEST(InventoryModels, ModelChunksAreCheckedExactly) {
    const Bytes triangle = triangleChunk();
    Bytes oneLonger = triangle;
    oneLonger.push_back(0);
    const Bytes nineteen(triangle.begin(), triangle.begin() + 19);
    Bytes badMagic = triangleChunk();
    badMagic[3] = '2';
    // With three vertices the valid indices are 0 to 2, so 3 is the first one outside. A negative
    // index is an error in the first three places, but in the fourth it means there is no fourth
    // corner.
    const auto faceWith = [](std::int32_t c, std::int32_t d) {
        return ObjModelBuilder().vertex(0, 0, 0).vertex(1, 0, 0).vertex(0, 1, 0).face({0, 1, c, d, 0, 0, 0}).build();
    };
    struct Case {
        const char* name;
        Bytes chunk;
        std::string error;
    } cases[] = {
        {"one byte longer than its counts", oneLonger, "Invalid inventory model extent"},
        {"one byte shorter", Bytes(oneLonger.begin(), oneLonger.end() - 2), "Invalid inventory model extent"},
        {"counts past 32 bits of length", ObjModelBuilder().declaredCounts(0xFFFFFFFFu, 0x20000000u).build(),
         "Invalid inventory model extent"},
        {"19 bytes", nineteen, "Invalid inventory model"},
        {"1 byte", Bytes{'O'}, "Invalid inventory model"},
        {"not OBJ1", badMagic, "Invalid inventory model"},
        {"third index equal to the vertex count", faceWith(3, -1), "Inventory model vertex outside bounds"},
        {"negative first index", ObjModelBuilder().vertex(0, 0, 0).face({-1, 0, 0, -1, 0, 0, 0}).build(),
         "Inventory model vertex outside bounds"},
        {"fourth index equal to the vertex count", faceWith(2, 3), "Inventory model vertex outside bounds"},
        {"fourth index negative: a triangle", faceWith(2, -7), "(no error)"},
    };
    for (const auto& c : cases) {
        // The map starts with id 5, and the good chunk M001 is parsed ahead of the tested M002. A
        // size still at 1 after a failure shows that M001 was not stored either: models go into
        // the map only once the whole bundle has parsed.
        InventoryModelMap models{{5, InventoryModel{}}};
        const auto chunks = parseFormChunks(FormBuilder().chunk("M001", triangleChunk()).chunk("M002", c.chunk).build(), "t");
        EXPECT_EQ(errorOf([&] { InventoryModels::parseBundle(chunks, models); }), c.error) << c.name;
        if (c.error != "(no error)") {
            EXPECT_EQ(models.size(), 1u) << c.name << ": a failed bundle adds nothing";
        } else {
            // The chunk held -7 here. Negative fourth indices are stored as -1, so later code
            // meets a single value for a triangle.
            EXPECT_EQ(models.at(2).faces.at(0).d, -1) << c.name;
        }
    }
}

TEST(InventoryModels, ChunkIdsNameTheModels) {
    // One vertex and no faces, so it cannot be mistaken for the triangle stored first under the
    // same id.
    const Bytes other = ObjModelBuilder().vertex(1, 2, 3).build();
    const auto chunks = parseFormChunks(FormBuilder()
                                            .chunk("M012", triangleChunk())
                                            .chunk("M7  ", triangleChunk())
                                            .chunk("M12x", other)  // after "M012" in id order: it wins
                                            .chunk("X000", Bytes{1, 2, 3})
                                            .chunk("m001", Bytes{1})
                                            .build(),
                                        "t");
    InventoryModelMap models{{7, InventoryModel{}}};
    // The number is read from the digits after the capital M: "M7  " gives 7, and both "M012" and
    // "M12x" give 12. X000 and m001 hold bytes that are no model, yet cause no error, because
    // chunks without a capital M are skipped unparsed.
    InventoryModels::parseBundle(chunks, models);
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models.at(12).vertices, (std::vector<std::array<double, 3>>{{1, 2, 3}}));
    EXPECT_EQ(models.at(7).faces.size(), 1u) << "a bundle replaces a model of the same id";

    const auto face = models.at(7).faces.at(0);
    EXPECT_EQ((std::array{face.a, face.b, face.c, face.d, face.rectangle}), (std::array{0, 1, 2, -1, 0}));

    // A capital M with no digits after it is an error and not a chunk to skip, even though its
    // contents are valid.
    const auto badId = parseFormChunks(FormBuilder().chunk("MABC", triangleChunk()).build(), "t");
    EXPECT_EQ(errorOf([&] { InventoryModels::parseBundle(badId, models); }), "Invalid inventory model id: MABC");
}

TEST(InventoryModels, LoadNeedsThePickupBundlesAndTakesTheOptionBundlesWhenTheyExist) {
    fixtures::TempRoot root;
    InventoryModels models;
    const auto pickupModels = (root.path() / InventoryModels::kPickupModelBundle).string();
    // The root is still empty, so this shows the order: the pickup models are looked for first,
    // and the textures are named only once the models are there.
    EXPECT_EQ(errorOf([&] { models.load(root.path()); }), "Missing asset: " + pickupModels);
    root.write(InventoryModels::kPickupModelBundle, FormBuilder().chunk("M003", triangleChunk()).build());
    const auto pickupTextures = (root.path() / InventoryModels::kPickupTextureBundle).string();
    EXPECT_EQ(errorOf([&] { models.load(root.path()); }), "Missing asset: " + pickupTextures);

    root.write(InventoryModels::kPickupTextureBundle, fixtures::inventoryTextureBundle());
    models.load(root.path());
    EXPECT_EQ(models.pickupModels.size(), 1u);
    EXPECT_EQ(models.pickupTextures.rectangles.size(), InventoryTexture::kCount);
    // Absent option bundles are no error; their sets just stay empty.
    EXPECT_TRUE(models.optionModels.empty() && models.optionTextures.rectangles.empty());

    root.write(InventoryModels::kOptionModelBundle, FormBuilder().chunk("M004", triangleChunk()).build());
    root.write(InventoryModels::kOptionTextureBundle, fixtures::inventoryTextureBundle());
    models.load(root.path());
    EXPECT_TRUE(models.optionModels.contains(4));
    EXPECT_EQ(models.optionTextures.rectangles.size(), InventoryTexture::kCount);

    // A 19-byte chunk is too short to be a model. The pickup bundles are still good, so the
    // failure comes from the option set alone, and it must leave both sets as the last successful
    // load made them.
    root.write(InventoryModels::kOptionModelBundle, FormBuilder().chunk("M004", Bytes(19, 0)).build());
    EXPECT_EQ(errorOf([&] { models.load(root.path()); }), "Invalid inventory model");
    EXPECT_TRUE(models.pickupModels.contains(3) && models.optionModels.contains(4)) << "a failed load keeps the old sets";
}

TEST(InventoryModels, TheBoundingBoxCentreProjectsToThePictureCentre) {
    // A lopsided model whose box centre (5, 20, -10) is also one of its vertices.
    InventoryModel model;
    // The box runs from (-20, 0, -40) to (30, 40, 20), so its middle is the third vertex, (5, 20,
    // -10). The average of the vertices is (3.75, 23.75, -7.5), so a projection centred on that
    // would fail.
    model.vertices = {{-20, 0, -40}, {30, 40, 20}, {5, 20, -10}, {0, 35, 0}};
    for (const double angle : {0.0, 0.7, kPi / 2, 2.5, -1.0, 2 * kPi, 100.0}) {
        // The odd size 7 x 51 expects the centre at 3.5, 25.5: projected positions keep their
        // fractions and are not rounded to pixels.
        for (const auto& [w, h] : {std::pair{64, 64}, std::pair{300, 120}, std::pair{7, 51}}) {
            const auto projected = projectInventoryModel(model, w, h, angle);
            EXPECT_DOUBLE_EQ(projected[2].x, w / 2.0) << angle;
            EXPECT_DOUBLE_EQ(projected[2].y, h / 2.0) << angle;
            EXPECT_GT(projected[2].depth, 0.0);
        }
    }
}

TEST(InventoryModels, FacesAreTexturedFromTheirRectangleCornersAndDepthTested) {
    constexpr int kSide = 64;
    // Samples left of the centre, at it, right of it and in a corner.
    const auto centreAndSides = [](const InventoryModels& models) {
        // Reads the middle row at x = 20, 32 and 44, and the corner (1, 1), which lies outside the
        // squares and so stays 0.
        const auto picture = models.render(0, false, kSide, kSide, 0.0);
        return std::array{at(picture, kSide, kSide / 2 - 12, kSide / 2), at(picture, kSide, kSide / 2, kSide / 2),
                          at(picture, kSide, kSide / 2 + 12, kSide / 2), at(picture, kSide, 1, 1)};
    };
    ObjModelBuilder plain, mirrored, nearFirst, farFirst, clear;
    fixtures::addFacingSquare(plain, 10, 0, InventoryTexture::kRedBlue);
    fixtures::addFacingSquare(mirrored, 10, 0, InventoryTexture::kRedBlue, InventoryFace::kMirrored);
    // The green square is smaller and nearer, at z = -5 against 5. It covers the centre but not
    // the samples 12 pixels to each side, where the larger one shows. The same pair is built in
    // both orders, so the result must come from depth and not from drawing order.
    fixtures::addFacingSquare(fixtures::addFacingSquare(nearFirst, 3, -5, InventoryTexture::kGreen), 10, 5,
                              InventoryTexture::kRedBlue);
    fixtures::addFacingSquare(fixtures::addFacingSquare(farFirst, 10, 5, InventoryTexture::kRedBlue), 3, -5,
                              InventoryTexture::kGreen);
    fixtures::addFacingSquare(clear, 10, 0, InventoryTexture::kClear);
    const std::uint32_t red = InventoryTexture::kRed, blue = InventoryTexture::kBlue;
    const std::uint32_t green = InventoryTexture::kGreenPixel;
    struct Case {
        const char* name;
        ObjModelBuilder model;
        // Mirroring swaps left and right but leaves the centre red, because column 7.5 mirrored in
        // 0..15 is 15 - 7.5 = 7.5 again.
        std::array<std::uint32_t, 4> leftCentreRightCorner;
    } cases[] = {
        // The centre lies on the diagonal both triangles share, at texture column 7.5 of 0..15.
        {"left edge of the texture on the left", plain, {red, red, blue, 0}},
        {"mapping 11 mirrors it", mirrored, {blue, red, red, 0}},
        {"the nearer face wins drawn first", nearFirst, {red, green, blue, 0}},
        {"the nearer face wins drawn last", farFirst, {red, green, blue, 0}},
        {"transparent texels leave black", clear, {0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(centreAndSides(withModel(c.model)), c.leftCentreRightCorner) << c.name;
    }
}

TEST(InventoryModels, PixelsOnTheEdgeTwoTrianglesShareAreCovered) {
    // A square facing the viewer has its centre at the picture's centre, exactly on the diagonal
    // its two triangles share. With the third weight taken as one less the other two, rounding
    // loses some such pixels (the small square's centre at 56 x 56 among them).
    for (const std::int16_t half : {3, 10}) {
        ObjModelBuilder square;
        fixtures::addFacingSquare(square, half, 0, InventoryTexture::kGreen);
        const InventoryModels models = withModel(square);
        // Only even sizes are used, so that side / 2 is the exact centre and falls on the shared
        // diagonal. 97 sides, two heights each and two squares make 388 pictures, since whether
        // rounding loses the pixel depends on the size.
        for (int side = 8; side <= 200; side += 2) {
            for (const int height : {side, side + 10}) {
                const auto picture = models.render(0, false, side, height, 0.0);
                EXPECT_EQ(at(picture, side, side / 2, height / 2), InventoryTexture::kGreenPixel)
                    << "half " << half << ", " << side << " x " << height;
            }
        }
    }
}

TEST(InventoryModels, WholeTurnsEdgeOnFacesAndMissingRectanglesDrawTheExpectedPictures) {
    const InventoryModels box = withModel(fixtures::boxModel(20, 10, 14, InventoryTexture::kGreen));
    const auto still = box.render(0, false, 48, 40, 0.0);
    // The sine of 2 * kPi in double precision is about -2.4e-16 and not 0, yet the picture must
    // match to the last pixel, for backward turns and several turns as well.
    EXPECT_EQ(box.render(0, false, 48, 40, 2 * kPi), still);
    EXPECT_EQ(box.render(0, false, 48, 40, -2 * kPi), still);
    EXPECT_EQ(box.render(0, false, 48, 40, 6 * kPi), still);
    // Guards the checks above: a render that ignored the angle would pass them all.
    EXPECT_NE(box.render(0, false, 48, 40, 0.5), still);
    EXPECT_EQ(at(still, 48, 24, 20), InventoryTexture::kGreenPixel);

    ObjModelBuilder edgeOn;  // a square in the plane x = 0 is a line at angle 0
    edgeOn.vertex(0, -10, -10).vertex(0, -10, 10).vertex(0, 10, 10).vertex(0, 10, -10).face({0, 1, 2, 3, 1, 0, 0});
    // Valid rectangle indices end at kCount - 1, so kCount is the first one past the list.
    const InventoryModels missing = withModel(fixtures::boxModel(20, 10, 14, InventoryTexture::kCount));
    const InventoryModels bare = [] {
        InventoryModels models = withModel(fixtures::boxModel(20, 10, 14, 0));
        // Index 0 would be valid, but the list is emptied after loading. Faces without a rectangle
        // must be left out, not read from an empty list.
        models.pickupTextures.rectangles.clear();
        return models;
    }();
    const std::vector<std::uint32_t> black(48 * 40, 0u);
    EXPECT_EQ(withModel(edgeOn).render(0, false, 48, 40, 0.0), black) << "edge-on";
    EXPECT_EQ(missing.render(0, false, 48, 40, 0.3), black) << "rectangle index past the list";
    EXPECT_EQ(bare.render(0, false, 48, 40, 0.3), black) << "a texture set without rectangles";
}

TEST(InventoryModels, DrawPutsThePictureOpaquelyIntoItsRectangle) {
    const InventoryModels models = withModel(fixtures::boxModel(20, 10, 14, InventoryTexture::kGreen));
    Canvas canvas(80, 60);
    canvas.clear(0xFF123456u);
    // A 48 x 40 picture at (10, 5) covers x from 10 to 57 and y from 5 to 44, so (9, 5) and (58,
    // 45) below are just outside it.
    models.draw(canvas, 0, false, 10, 5, 48, 40, 0.4);
    const auto picture = models.render(0, false, 48, 40, 0.4);
    EXPECT_EQ(canvas.pixel(10 + 24, 5 + 20), InventoryTexture::kGreenPixel);
    EXPECT_EQ(canvas.pixel(10, 5), at(picture, 48, 0, 0)) << "uncovered pixels are black, not the background";
    // The picture's 0 replaces the background whole, alpha included; the copy does not blend.
    EXPECT_EQ(canvas.pixel(10, 5), 0u);
    EXPECT_EQ(canvas.pixel(9, 5), 0xFF123456u);
    EXPECT_EQ(canvas.pixel(58, 45), 0xFF123456u);

    Canvas untouched(20, 20);
    // The fill value 7 serves as a marker. The four calls below have nothing to draw, and each
    // must return without an exception and without touching the canvas.
    untouched.clear(7);
    models.draw(untouched, 1, false, 0, 0, 20, 20, 0.0);    // no such id
    models.draw(untouched, 0, true, 0, 0, 20, 20, 0.0);     // no option models
    models.draw(untouched, 0, false, 0, 0, 0, 20, 0.0);     // empty rectangle
    models.draw(untouched, 0, false, 0, 0, 20, -3, 0.0);
    EXPECT_EQ(untouched.pixel(10, 10), 7u);
}

}  // namespace
}  // namespace morvath

// The photo checks' facts on pixels, each given the game's own operation (they must pass) and
// operations with one slip each (they must fail with the slip's sentence).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "checks/harness/command_table.h"
#include "checks/harness/planted_faults.h"
#include "checks/photo/photo_checks.h"
#include "fixtures/error_of.h"
#include "fixtures/file_contents.h"
#include "fixtures/temp_root.h"
#include "render/partner_marker.h"
#include "render/photo/depth_of_field.h"
#include "render/photo/photo_filter.h"

namespace morvath::checks {
namespace {

using testing::errorOf;

// Feeds the photo checks deliberately wrong pixel operations and compares the sentence each check
// fails with. Each table row pairs an operation with its expected sentence, and a row of the
// game's own operations must give "(no error)". Most slips call the game's operation first and
// then spoil one property, so that the earlier facts of the check still hold and the intended one
// fails. The last tests go through photoOperations, which picks an operation by fault name, and
// through the environment variable that plants such a fault in a whole command.
std::uint32_t withAlpha(std::uint32_t pixel, std::uint32_t alpha) { return (pixel & 0x00FFFFFFu) | alpha << 24; }

// Pixels hold alpha in the top byte, then red, green and blue. The alpha slips move the value up
// in one filter and down in another, so a check that looked in one direction or at one filter
// would miss one of them. "Normal darkens" clears the lowest bit of each colour channel, which
// shows only on an odd value, such as 0xFF becoming 0xFE. The upside-down palette inverts the
// colours before the filter and leaves alpha alone, so black and white change places.
TEST(PhotoFilterCheck, CatchesEachSlipOfTheFiltersWithItsSentence) {
    struct Case {
        const char* name;
        // Takes a pixel and a filter number. The slips capture nothing, so each can stand in for
        // the plain function.
        PhotoFilterOperation filter;
        const char* sentence;
    } cases[] = {
        {"the game's filters", applyPhotoFilter, "(no error)"},
        {"alpha 127 comes back as 128",
         [](std::uint32_t p, std::uint32_t f) { return f == 3 ? withAlpha(applyPhotoFilter(p, f), 128) : applyPhotoFilter(p, f); },
         "Photo filter changed alpha"},
        {"alpha 127 comes back as 126",
         [](std::uint32_t p, std::uint32_t f) { return f == 6 ? withAlpha(applyPhotoFilter(p, f), 126) : applyPhotoFilter(p, f); },
         "Photo filter changed alpha"},
        {"Normal changes alpha too", [](std::uint32_t p, std::uint32_t f) { return f == 0 ? p | 0xFF000000u : applyPhotoFilter(p, f); },
         "Photo filter changed alpha"},
        {"Noir keeps a trace of red",
         [](std::uint32_t p, std::uint32_t f) {
             const std::uint32_t out = applyPhotoFilter(p, f);
             // Adds one step of red unless red is already full. Without that guard the carry would
             // run into alpha, 0x7FFFFFFF becoming 0x8000FFFF, and the alpha fact would fail in
             // place of the grey one.
             return f == 1 && (out & 0xFF0000u) != 0xFF0000u ? out + 0x10000u : out;
         },
         "Noir has colour tint"},
        {"Normal darkens", [](std::uint32_t p, std::uint32_t f) { return f == 0 ? p & 0xFFFEFEFEu : applyPhotoFilter(p, f); },
         "Normal photo filter changed pixels"},
        {"Phosphor's green written into blue", photoOperations("filter-green-into-blue").filter,
         "Phosphor did not lift dark detail or retain strong green"},
        {"Phosphor without its curve",
         [](std::uint32_t p, std::uint32_t f) {
             if (f != 2) return applyPhotoFilter(p, f);
             // The blue byte stands for the brightness, which is exact for grey pixels, where the
             // three channels are equal.
             const std::uint32_t v = p & 0xFF;
             // A straight line in place of the curve: brightness 40 gives red 2, green 40 and blue
             // 5. Bright green survives, with 255 staying 255, but dark values are not raised.
             return (p & 0xFF000000u) | (v / 20) << 16 | v << 8 | v / 8;
         },
         "Phosphor did not lift dark detail or retain strong green"},
        {"the thermal palette upside down",
         [](std::uint32_t p, std::uint32_t f) { return applyPhotoFilter(f == 6 ? p ^ 0x00FFFFFFu : p, f); },
         "Thermal palette endpoints incorrect"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { checkPhotoFilterPixels(c.filter); }), c.sentence) << c.name;
    }
}

// This fact is looser than the one above: alpha must not become zero, but it need not keep its
// value, so the last row, which lowers it to 1, passes. Noir as a tint sends filter 1 to filter 5,
// whose output has colour.
TEST(PhotoModeCheck, FiltersOnAnOpaquePixelKeepAlphaAndNoirIsGrey) {
    struct Case {
        const char* name;
        PhotoFilterOperation filter;
        const char* sentence;
    } cases[] = {
        {"the game's filters", applyPhotoFilter, "(no error)"},
        {"a filter clears alpha", photoOperations("filter-clears-alpha").filter, "Filter wiped alpha channel"},
        {"only Sepia clears alpha",
         [](std::uint32_t p, std::uint32_t f) { return f == 5 ? applyPhotoFilter(p, f) & 0x00FFFFFFu : applyPhotoFilter(p, f); },
         "Filter wiped alpha channel"},
        {"Noir as a tint", [](std::uint32_t p, std::uint32_t f) { return applyPhotoFilter(p, f == 1 ? 5 : f); },
         "Noir filter did not produce monochrome grayscale"},
        {"alpha lowered but not cleared is no fault of this fact",
         [](std::uint32_t p, std::uint32_t f) { return withAlpha(applyPhotoFilter(p, f), 1); }, "(no error)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { checkPhotoModeFilters(c.filter); }), c.sentence) << c.name;
    }
}

TEST(PhotoDofCheck, TheTestPictureIsACheckerboardWithASubjectAtTheCentre) {
    const DepthTestPicture picture = depthTestPicture();
    ASSERT_EQ(picture.pixels.size(), 256u * 128u);
    ASSERT_EQ(picture.depth.size(), 256u * 128u);
    // Row-major index into the 256-wide picture. The row is widened before the multiplication.
    const auto at = [](int column, int row) { return static_cast<std::size_t>(row) * 256 + column; };
    EXPECT_EQ(picture.pixels[at(0, 0)], 0xFF000000u);
    EXPECT_EQ(picture.pixels[at(2, 0)], 0xFFFFFFFFu) << "bit 1 of the column differs from bit 1 of the row";
    EXPECT_EQ(picture.pixels[at(2, 2)], 0xFF000000u);
    // The squares are two pixels wide and high: row 3 still has bit 1 set, as row 2 does, while
    // column 0 has it clear, so the pixel is white.
    EXPECT_EQ(picture.pixels[at(0, 3)], 0xFFFFFFFFu);
    EXPECT_EQ(picture.depth[at(128, 64)], 1000.0f) << "the centre lies in the subject";
    // The subject covers columns 100 to 155 and rows 40 to 87, both ends included, which is 28
    // columns and 24 rows to either side of the centre lines. This and the next line test two
    // opposite corners.
    EXPECT_EQ(picture.depth[at(100, 40)], 1000.0f);
    EXPECT_EQ(picture.depth[at(155, 87)], 1000.0f);
    // One column left of the subject, and on the next line one row below it, the depth is already
    // the background's.
    EXPECT_EQ(picture.depth[at(99, 64)], 4000.0f);
    EXPECT_EQ(picture.depth[at(128, 88)], 4000.0f);
}

void blurAll(std::span<std::uint32_t> pixels, int width, int height, std::span<const float> depth, int dw, int dh,
             double strength) {
    // Looks the fault up by name, so the slip tested here is the same one the environment variable
    // plants.
    photoOperations("dof-blurs-focus").depthOfField(pixels, width, height, depth, dw, dh, strength);
}

TEST(PhotoDofCheck, CatchesEachSlipOfTheDepthOfFieldWithItsSentence) {
    struct Case {
        const char* name;
        DepthOfFieldOperation depthOfField;
        const char* sentence;
    } cases[] = {
        {"the game's depth of field", applySoftwareDepthOfField, "(no error)"},
        {"strength 0 still blurs",
         [](std::span<std::uint32_t> p, int w, int h, std::span<const float> d, int dw, int dh, double) {
             // The strength is left unnamed and replaced by full strength, so the run that asks
             // for 0 still changes the picture.
             applySoftwareDepthOfField(p, w, h, d, dw, dh, 1.0);
         },
         "Disabled DOF changed scene"},
        {"the focal plane blurred as well", blurAll, "Software DOF blurred focus subject"},
        {"focused on the background's depth instead of the centre's",
         [](std::span<std::uint32_t> p, int w, int h, std::span<const float> d, int dw, int dh, double s) {
             std::vector<float> focusedAway(d.begin(), d.end());
             // In the 256 by 128 picture this is sample 64 * 256 + 128 = 16512, the one the focus
             // is taken from. It receives the background's 4000, so the background stays sharp and
             // the subject is blurred. The depth is copied first because the span is read-only.
             focusedAway[static_cast<std::size_t>(dh / 2) * dw + dw / 2] = d[0];
             applySoftwareDepthOfField(p, w, h, focusedAway, dw, dh, s);
         },
         "Software DOF blurred focus subject"},
        {"nothing blurred at all", [](std::span<std::uint32_t>, int, int, std::span<const float>, int, int, double) {},
         "Software DOF did not blur background"},
        {"only a corner blurred",
         [](std::span<std::uint32_t> p, int w, int h, std::span<const float> d, int dw, int dh, double s) {
             // Hands over only the top 30 rows, 7,680 of the 32,768 pixels. The subject starts at
             // row 40 and stays sharp, so the failure has to come from the background lower down
             // that was never blurred.
             blurAll(p.subspan(0, static_cast<std::size_t>(w) * 30), w, 30, d.subspan(0, static_cast<std::size_t>(dw) * 30),
                     dw, 30, s);
             (void)h, (void)dh;
         },
         "Software DOF did not blur background"},
        {"the subject's edge softened is allowed",
         [](std::span<std::uint32_t> p, int w, int h, std::span<const float> d, int dw, int dh, double s) {
             applySoftwareDepthOfField(p, w, h, d, dw, dh, s);
             // The run with strength 0 must leave the picture as it was. Painting the line there
             // too would fail the disabled fact first.
             if (s <= 0.0) return;
             // Greys the subject's whole top row, 56 pixels. The check must still pass, so it may
             // not demand that the outermost row stays sharp.
             for (int column = 100; column <= 155; ++column) p[static_cast<std::size_t>(40) * w + column] = 0xFF808080u;
         },
         "(no error)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { checkSoftwareDepthOfField(c.depthOfField); }), c.sentence) << c.name;
    }
}

TEST(PhotoDofCheck, SliderGeometryFollowsTheClientArea) {
    struct Case {
        const char* name;
        std::int32_t width, height;
        // The height over 360, but never below 1: 700 lines give about 1.94, while 240 lines stay
        // at 1.
        double scale;
        // The tracks fit 210 times the scale, cut to a whole number, but at most the width less 14
        // on either side. At 700 lines that is 408, and in an area 200 wide it is 200 - 28 = 172.
        std::int32_t track, clickX, clickY, endX;
    } cases[] = {
        // The track ends at 14 + R = 399 here, not at 385: R itself is 385.
        {"a 1100 x 700 frame's client area on Windows", 1084, 661, 661 / 360.0, 385, 206, 102, 399},
        {"the check's 1100 x 700 client area", 1100, 700, 700 / 360.0, 408, 218, 106, 422},
        {"360 lines: scale 1", 640, 360, 1.0, 210, 119, 64, 224},
        {"fewer than 360 lines still scale 1", 320, 240, 1.0, 210, 119, 64, 224},
        {"a narrow area shortens the track", 200, 700, 700 / 360.0, 172, 100, 106, 186},
        {"an odd track length", 235, 360, 1.0, 207, 117, 64, 221},
    };
    for (const Case& c : cases) {
        const DofSliderGeometry g = dofSliderGeometry(c.width, c.height);
        // The scale is a quotient such as 661 / 360, so it is compared with a tolerance of a few
        // rounding steps. The pixel positions must match exactly.
        EXPECT_DOUBLE_EQ(g.scale, c.scale) << c.name;
        EXPECT_EQ(g.track, c.track) << c.name;
        EXPECT_EQ(g.clickX, c.clickX) << c.name;
        // Halving drops the remainder: a track of 207 gives 14 + 103 = 117.
        EXPECT_EQ(g.clickX, 14 + c.track / 2) << c.name << ": the middle of the track";
        EXPECT_EQ(g.clickY, c.clickY) << c.name;
        EXPECT_EQ(g.endX, c.endX) << c.name;
        // Turns the end position back into a percentage, as a pointer there would be read: (399 -
        // 14) * 100 / 385 = 100. An end one pixel short on a short track, 171 of 172, would give
        // 99.
        EXPECT_EQ(std::lround((g.endX - 14) * 100.0 / g.track), 100) << c.name << ": the end gives 100";
    }
}

TEST(CoopMarkerCheck, CatchesEachSlipOfTheMarkerWithItsSentence) {
    struct Case {
        const char* name;
        // Projection and drawing are separate fields, so a row can spoil one while the other stays
        // the game's, and the sentence shows which half was caught.
        MarkerProjection project;
        MarkerDrawing draw;
        const char* sentence;
    } cases[] = {
        {"the game's marker", projectPartnerMarker, drawPartnerMarker, "(no error)"},
        {"drawn behind the scenery", projectPartnerMarker, photoOperations("marker-behind-scenery").drawMarker,
         "Teammate marker hidden by opaque background"},
        {"drawn without its white centre", projectPartnerMarker,
         [](std::span<std::uint32_t> p, std::int32_t w, std::int32_t h, const PartnerMarker& m) {
             const std::size_t n = drawPartnerMarker(p, w, h, m);
             // Overwrites the centre after drawing with a colour that is not white. The returned
             // count stays that of the full marker, so only a look at the pixel itself can reveal
             // the slip. The index is valid because this row keeps the game's projection, which
             // holds the centre inside the frame.
             p[static_cast<std::size_t>(m.y) * w + m.x] = 0xFF28DCFFu;
             return n;
         },
         "Teammate marker hidden by opaque background"},
        {"blended into the background", projectPartnerMarker,
         [](std::span<std::uint32_t> p, std::int32_t w, std::int32_t h, const PartnerMarker& m) {
             // The background has to be copied before drawing, since the marker is written over it
             // in the same buffer.
             const std::vector<std::uint32_t> behind(p.begin(), p.end());
             const std::size_t n = drawPartnerMarker(p, w, h, m);
             for (std::size_t i = 0; i < p.size(); ++i) {
                 // Averages each changed pixel with what was behind it. The mask clears the lowest
                 // bit of every channel so that the shift cannot push it into the channel below:
                 // white over 0x20 gives 0x7F + 0x10 = 0x8F. The sum never exceeds 0xFE, so
                 // nothing carries either, and alpha is set back to full.
                 if (p[i] != behind[i]) p[i] = 0xFF000000u | (((p[i] & 0xFEFEFEu) >> 1) + ((behind[i] & 0xFEFEFEu) >> 1));
             }
             return n;
         },
         "Teammate marker hidden by opaque background"},
        {"the centre a pixel off",
         [](double r, double u, double f, double focal, std::int32_t w, std::int32_t h) {
             PartnerMarker m = projectPartnerMarker(r, u, f, focal, w, h);
             // Only markers that are not pinned move, so the edge markers stay right and the
             // projection fact is the one that fails.
             if (!m.clamped) m.x -= 1;
             return m;
         },
         drawPartnerMarker, "Teammate marker projection failed"},
        {"a teammate ahead counted as off screen",
         [](double r, double u, double f, double focal, std::int32_t w, std::int32_t h) {
             PartnerMarker m = projectPartnerMarker(r, u, f, focal, w, h);
             m.clamped = true;
             return m;
         },
         drawPartnerMarker, "Teammate marker projection failed"},
        {"no pinning to the edge",
         [](double r, double u, double f, double focal, std::int32_t w, std::int32_t h) {
             PartnerMarker m = projectPartnerMarker(r, u, f, focal, w, h);
             // Puts back the plain perspective position without the limit: in a frame 640 wide, r
             // = 1000, focal = 320 and f = 100 give 320 + 3200 = 3520. The condition keeps out
             // teammates behind or almost level with the viewer, for whom the division would have
             // no usable result.
             if (f > 16) m.x = static_cast<std::int32_t>(std::lround(w / 2.0 + r * focal / f));
             return m;
         },
         drawPartnerMarker, "Teammate edge marker left screen"},
        {"pinned onto the frame's very edge",
         [](double r, double u, double f, double focal, std::int32_t w, std::int32_t h) {
             PartnerMarker m = projectPartnerMarker(r, u, f, focal, w, h);
             // Sets y to h, one past the last row h - 1. A marker exactly at half the height is
             // not touched, so the centre fact still holds and the edge fact is reached.
             if (m.y > h / 2) m.y = h - 1 + 1;
             return m;
         },
         drawPartnerMarker, "Teammate edge marker left screen"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { checkTeammateMarkers(c.project, c.draw); }), c.sentence) << c.name;
    }
    // The return value counts the facts that held, 4 * (1 + 7 * 2). It guards against a check that
    // passes because it skipped frames or teammates.
    EXPECT_EQ(checkTeammateMarkers(projectPartnerMarker, drawPartnerMarker), 60u)
        << "4 frame sizes: the centre, and each of 7 teammates on the frame and drawn";
}

TEST(CoopMarkerCheck, TheWholeCommandWritesItsReportOnlyWhenEveryFactHeld) {
    fixtures::TempRoot root;
    Scene scene;
    // The root is the only part of the scene this test sets: the reports folder lies below it.
    scene.root = root.path();
    CheckServices services;
    CheckRun run{.scene = scene, .services = services, .option = "--coop-marker-self-test"};
    const std::filesystem::path report = root.path() / "decompilation" / "reports" / "coop_marker_checks.json";

    EXPECT_EQ(runCheckCommand(run), 0) << "through the command table, as the program runs it";
    EXPECT_EQ(fixtures::fileText(report), R"({"status":"passed","checks":60,"depth_independent":true})");

    // Without this the first run's report would still be there, and its absence after the failing
    // run could not be tested.
    std::filesystem::remove(report);
    // An ASSERT, because without the variable the second run would be an ordinary passing one and
    // the lines below would mean nothing.
    ASSERT_EQ(::setenv(kPlantedFaultVariable, "marker-behind-scenery", 1), 0);
    // The sentence is stored and the variable removed before anything is compared, so a failed
    // expectation cannot leave the fault planted for later tests in this process.
    const std::string planted = errorOf([&] { runCheckCommand(run); });
    ::unsetenv(kPlantedFaultVariable);
    EXPECT_EQ(planted, "Teammate marker hidden by opaque background");
    EXPECT_FALSE(std::filesystem::exists(report));
}

TEST(PhotoOperations, EachFaultReplacesOneOperationAndTheRunPlantsOnlyItsOwn) {
    const PhotoOperations game = photoOperations("");
    // Compares addresses, so an empty name must give the game's functions themselves and not
    // wrappers around them.
    EXPECT_EQ(game.filter, &applyPhotoFilter);
    EXPECT_EQ(game.depthOfField, &applySoftwareDepthOfField);
    EXPECT_EQ(game.projectMarker, &projectPartnerMarker);
    EXPECT_EQ(game.drawMarker, &drawPartnerMarker);
    EXPECT_NE(photoOperations("filter-green-into-blue").filter, game.filter);
    EXPECT_NE(photoOperations("filter-clears-alpha").filter, game.filter);
    EXPECT_NE(photoOperations("dof-blurs-focus").depthOfField, game.depthOfField);
    EXPECT_NE(photoOperations("marker-behind-scenery").drawMarker, game.drawMarker);
    // An unknown name is refused when asked for directly, so a misspelt fault cannot pass for the
    // game's own operations.
    EXPECT_EQ(errorOf([] { photoOperations("marker-off-by-one"); }), "invalid_argument");

    ::unsetenv(kPlantedFaultVariable);
    EXPECT_EQ(plantedPhotoOperations().filter, game.filter) << "a player's run plants nothing";
    ASSERT_EQ(::setenv(kPlantedFaultVariable, "windowed-off-monitors", 1), 0);
    // The same kind of foreign name is no error on this path: the variable is shared between
    // checks, and a fault meant for another one leaves these operations as they are.
    const PhotoOperations otherChecksFault = plantedPhotoOperations();
    ASSERT_EQ(::setenv(kPlantedFaultVariable, "dof-blurs-focus", 1), 0);
    // Differs from the result taken two lines earlier, so the variable is read at each call and
    // not remembered from the first.
    const PhotoOperations blurred = plantedPhotoOperations();
    ::unsetenv(kPlantedFaultVariable);
    EXPECT_EQ(otherChecksFault.drawMarker, game.drawMarker);
    EXPECT_EQ(otherChecksFault.depthOfField, game.depthOfField) << "another check's fault is not the photo checks'";
    EXPECT_EQ(blurred.depthOfField, photoOperations("dof-blurs-focus").depthOfField);
    // Planting the depth of field fault leaves the filter alone, so a failure can be traced to the
    // one operation replaced.
    EXPECT_EQ(blurred.filter, game.filter);
}

}  // namespace
}  // namespace morvath::checks

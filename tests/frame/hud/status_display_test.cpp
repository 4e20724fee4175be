/*
 * Checks the pictures of the status display: the panel split into two halves, the motion tracker
 * with its blips and tag markers, the creature overlay and the co-op partner marker. The early
 * tests call one drawing function each and compare the canvas with a slow pixel-by-pixel model of
 * the layout rules. The last two go through drawHudPictures, which decides from the scene's state
 * which of the pictures appear. Positions are given on a 320 × 240 panel and scaled by s, the
 * frame height over 240. A source pixel of 0 is see-through throughout, so whatever lies beneath
 * it stays.
 */
#include "frame/hud/status_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hud_rig.h"
#include "render/geometry/camera_space.h"

namespace morvath {
namespace {

using testing::expectSamePicture;
using testing::HudRig;

// A panel whose every opaque pixel names its own column and row, with see-through pixels in a
// diagonal pattern, a band of rows that is see-through across both halves, and rows that are
// see-through on one half only.
SpriteImage namedPanel() {
    SpriteImage panel;
    panel.width = 320;
    panel.height = 240;
    panel.pixels.assign(320 * 240, 0);
    for (std::uint32_t r = 0; r < 240; ++r) {
        for (std::uint32_t c = 0; c < 320; ++c) {
            // Rows 100 to 119 are clear across the panel, row 10 is clear for the whole right half
            // and row 11 for the whole left half. Drawing code that skips empty runs has to treat
            // the halves separately to get these right.
            const bool clear = (c + r) % 7 == 0 || (r >= 100 && r < 120) || (r == 10 && c >= 200) || (r == 11 && c < 150);
            // The row fits in the low 8 bits and the column, up to 319, spills into the byte above
            // its own, so no two places share a value. Column 300, row 7 gives 0xFF012C07.
            if (!clear) panel.pixels[r * 320 + c] = 0xFF000000u | c << 8 | r;
        }
    }
    return panel;
}

std::uint32_t at(const SpriteImage& image, std::uint32_t column, std::uint32_t row) {
    return image.pixels[row * image.width + column];
}

// The panel as the layout rules place it, pixel by pixel: left columns 0..144 from the left edge,
// then right columns 215..319 from the right edge over them.
Canvas expectedPanel(const SpriteImage& panel, int w, int h, std::uint64_t& copies) {
    Canvas expected(w, h);
    const double s = h / 240.0;
    // The count is an output that starts afresh here, so the caller's old value does not matter.
    copies = 0;
    for (int y = 0; y < h; ++y) {
        const auto row = static_cast<std::uint32_t>(std::min(239, static_cast<int>(y / s)));
        // The bound by the canvas width matters when the left half is wider than the frame: at 300
        // × 720 the half would be 435 pixels wide.
        for (int x = 0; x < std::min(w, static_cast<int>(145 * s)); ++x) {
            const std::uint32_t p = at(panel, static_cast<std::uint32_t>(x / s), row);
            if (p != 0) expected.row(y)[x] = p, ++copies;
        }
        // Measuring from the right edge keeps this half attached to it at any width. At 600 × 720
        // it starts at 600 - 315 = 285, inside the left half that ends at 434, and a see-through
        // pixel there lets the left half show. At 300 × 720 the start would be -15 and is held at
        // 0.
        for (int x = std::max(0, static_cast<int>(w - 105 * s)); x < w; ++x) {
            const auto column = static_cast<std::uint32_t>(320 - (w - x) / s);
            const std::uint32_t p = column < 320 ? at(panel, column, row) : 0;
            if (p != 0) expected.row(y)[x] = p, ++copies;
        }
    }
    return expected;
}

TEST(StatusDisplay, PanelHalvesStayOnTheFrameEdges) {
    const SpriteImage panel = namedPanel();
    struct Case {
        const char* name;
        int w, h;
    } cases[] = {
        {"720p, scale 3", 1280, 720},
        {"the console's own screen", 320, 240},
        {"fractional scale 3.2", 1366, 768},
        {"4K", 3840, 2160},
        {"narrower than 250 s: the halves overlap", 600, 720},
        {"narrower than one half", 300, 720},
        {"tiny", 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas layer(c.w, c.h);
        std::uint64_t copies = 0;
        const Canvas expected = expectedPanel(panel, c.w, c.h, copies);
        EXPECT_EQ(drawStatusPanel(layer, panel), copies) << "every copied pixel is counted, overlaps twice";
        expectSamePicture(layer, expected, std::string("panel-") + std::to_string(c.w) + "x" + std::to_string(c.h));
    }
}

// With s = 3 the left half is 145 × 3 = 435 pixels wide and the right one starts at 1280 - 105 × 3
// = 965. The fully opaque panel makes both borders visible in each sampled row.
TEST(StatusDisplay, At720pTheLeftHalfEndsAtColumn434AndTheRightStartsAt965) {
    SpriteImage panel;
    panel.width = 320;
    panel.height = 240;
    panel.pixels.assign(320 * 240, 0xFF112233);
    Canvas layer(1280, 720);
    drawStatusPanel(layer, panel);
    for (const int y : {0, 359, 719}) {
        EXPECT_NE(layer.pixel(434, y), 0u);
        EXPECT_EQ(layer.pixel(435, y), 0u);
        EXPECT_EQ(layer.pixel(964, y), 0u);
        EXPECT_NE(layer.pixel(965, y), 0u);
        EXPECT_NE(layer.pixel(1279, y), 0u);
    }
}

// A panel must be exactly 320 × 240. One column too few or an empty image has to be refused before
// its pixels are read by panel positions.
TEST(StatusDisplay, APanelOfAnotherSizeDrawsNothing) {
    SpriteImage panel;
    panel.width = 319;
    panel.height = 240;
    panel.pixels.assign(319 * 240, 0xFFFFFFFF);
    Canvas layer(640, 480);
    EXPECT_EQ(drawStatusPanel(layer, panel), 0u);
    EXPECT_EQ(drawStatusPanel(layer, SpriteImage{}), 0u);
    expectSamePicture(layer, Canvas(640, 480), "panel-wrong-size");
}

TEST(StatusDisplay, TrackerFrameSitsAtPanelPoint223By155OfTheRightHalf) {
    HudRig rig;
    const SpriteImage& frame = rig.scene.weapons.trackerFrames[3];
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{640, 480}, std::pair{320, 240}}) {
        const int s = h / 240;
        Canvas expected(w, h);
        // Panel column 223 is 97 columns from the right edge of the panel, so the frame is
        // anchored to the right side of the screen. At 1280 × 720 its corner is (1280 - 291, 465)
        // = (989, 465).
        const int left = w - 97 * s;
        const int top = 155 * s;
        for (int j = 0; j < static_cast<int>(frame.height) * s; ++j) {
            for (int i = 0; i < static_cast<int>(frame.width) * s; ++i) {
                // The scales here are whole numbers, so integer division picks the source pixel,
                // and each one becomes an s × s block.
                const std::uint32_t p = frame.pixels[static_cast<std::size_t>(j / s) * frame.width + i / s];
                if (p != 0 && left + i < w && top + j < h) expected.row(top + j)[left + i] = p;
            }
        }
        Canvas layer(w, h);
        drawTrackerFrame(layer, frame);
        expectSamePicture(layer, expected, "tracker-" + std::to_string(h));
    }
}

// A blip's position gives the top left corner of its square, and the box's limits of 39 and 31
// still count as inside. The centre is (1280 - 56 × 3, 192 × 3), so {39, 31} lands on (1112 + 117,
// 576 + 93) = (1229, 669). Fractions are cut after scaling: 1.5 gives 1116.5 and thus 1116. Blips
// outside the box are dropped, not moved.
TEST(StatusDisplay, BlipsInsideTheTrackerBoxAreWhiteSquares) {
    // At 1280 × 720 (s = 3) the tracker's centre is (1112, 576) and a blip is 6 pixels square.
    struct Case {
        const char* name;
        TrackerBlip blip;
        bool drawn;
        int left, top;
    } cases[] = {
        {"the box's corner", {39, 31}, true, 1229, 669},
        {"the opposite corner", {-39, -31}, true, 995, 483},
        {"the centre", {0, 0}, true, 1112, 576},
        {"a fraction", {1.5, -0.5}, true, 1116, 574},
        {"just right of the box", {40, 0}, false, 0, 0},
        {"a hair left of it", {-39.01, 0}, false, 0, 0},
        {"below it", {0, 32}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas layer(1280, 720);
        const TrackerBlip blips[] = {c.blip};
        drawTrackerBlips(layer, blips);
        Canvas expected(1280, 720);
        if (c.drawn) {
            for (int y = c.top; y < c.top + 6; ++y) std::fill_n(expected.row(y) + c.left, 6, 0xFFFFFFFFu);
        }
        expectSamePicture(layer, expected, std::string("blip-") + c.name);
    }
}

// Unlike blips, tags outside the box stay visible: both coordinates shrink by the same factor,
// which keeps the direction. For {-78, -93} the factors are 39 / 78 = 0.5 and 31 / 93 = 1/3, and
// the smaller one gives {-26, -31}. The square is centred on the point, with half its side cut to
// a whole number, so a side of 9 starts 4 pixels before it.
TEST(StatusDisplay, TagMarkersOutsideTheBoxArePulledOntoItsEdgeAndDrawnSmaller) {
    struct Case {
        const char* name;
        int h;
        TrackerBlip tag;
        TrackerBlip shownAt;  // on the tracker, after the pull onto the box's edge
        int side, half;
    } cases[] = {
        // s = 3: inside 4 s = 12 pixels, on the edge 3 s = 9.
        {"inside at 720 lines", 720, {10, 5}, {10, 5}, 12, 6},
        {"beyond the right edge", 720, {80, 0}, {39, 0}, 9, 4},
        {"beyond a corner, the nearer edge holds it", 720, {-78, -93}, {-26, -31}, 9, 4},
        // s = 2 at 480 lines.
        {"on the edge at 480 lines", 480, {0, 40}, {0, 31}, 6, 3},
        // s = 1 at 240 lines: a 3-pixel square (half side 1) on the edge, 4 inside.
        {"inside at 240 lines", 240, {2, 2}, {2, 2}, 4, 2},
        {"on the edge at 240 lines", 240, {0, -50}, {0, -31}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At 480 and 240 lines this is cut to 853 and 426, so the tracker's place also gets tested
        // at widths that are no multiple of the scale.
        const int w = c.h * 16 / 9;
        Canvas layer(w, c.h);
        const TrackerBlip tags[] = {c.tag};
        drawTagMarkers(layer, tags);
        const double s = c.h / 240.0;
        const int cx = static_cast<int>(w - 56 * s + c.shownAt.x * s);
        const int cy = static_cast<int>(192 * s + c.shownAt.y * s);
        Canvas expected(w, c.h);
        for (int y = cy - c.half; y < cy - c.half + c.side; ++y) std::fill_n(expected.row(y) + cx - c.half, c.side, 0xFF40FF40u);
        expectSamePicture(layer, expected, std::string("tag-") + c.name);
    }
}

TEST(StatusDisplay, TagMarkersAreTheOpenTagsOfThePlayersDeckPartTurnedByTheView) {
    HudRig rig;
    Scene& scene = rig.scene;
    scene.grid.width = 16;
    // Rows 0 to 7 of the grid belong to part 1 and rows 8 to 15 to part 2. A cell index is column
    // + row × width.
    scene.deckParts.assign(16 * 16, 1);
    for (std::uint32_t cell = 128; cell < 256; ++cell) scene.deckParts[cell] = 2;
    scene.player.x = 1000;
    scene.player.z = 2000;
    scene.player.offsetX = 100;
    scene.player.offsetZ = 50;
    scene.player.cellIndex = 2 + 4 * 16;  // part 1
    // The third value is nonzero once a tag is recovered. Just the first entry is both open and in
    // the player's part, so the other two cover one reason each for leaving a tag out.
    scene.exterminationTags = {
        {3 + 5 * 16, 0, 0},   // open, part 1
        {6 + 1 * 16, 1, 1},   // recovered
        {6 + 12 * 16, 2, 0},  // part 2
    };
    scene.playerYaw = 0;
    std::vector<TrackerBlip> tags = tagMarkerPositions(scene);
    ASSERT_EQ(tags.size(), 1u);
    // Cell (3, 5): centre (1792, 2816) on the grid, (1692, 2766) in the world.
    EXPECT_DOUBLE_EQ(tags[0].x, (1000 - 1692) / 256.0);
    EXPECT_DOUBLE_EQ(tags[0].y, (2000 - 2766) / 256.0);

    scene.playerYaw = 1024;  // a quarter turn: x takes the z offset, y the negated x offset
    tags = tagMarkerPositions(scene);
    ASSERT_EQ(tags.size(), 1u);
    // A tolerance is needed here because the sine and cosine of a quarter turn are not exact in
    // floating point; at angle 0 they are.
    EXPECT_NEAR(tags[0].x, (2000 - 2766) / 256.0, 1e-9);
    EXPECT_NEAR(tags[0].y, -(1000 - 1692) / 256.0, 1e-9);

    scene.grid.width = 0;
    EXPECT_TRUE(tagMarkerPositions(scene).empty()) << "no level, no cells to place tags on";
}

TEST(StatusDisplay, LeaperOverlayIsDrawnAtFourTimesThePanelScaleAndNeverAboveTheFrame) {
    SpriteImage sprite;
    sprite.width = 4;
    sprite.height = 3;
    // At scale 4 this moves the sprite 8 pixels left of the middle column 160, hence the left edge
    // at 152 below.
    sprite.x = -2;
    for (std::uint32_t i = 0; i < 12; ++i) sprite.pixels.push_back(i == 5 ? 0u : 0xFF000000u + i + 1);
    struct Case {
        const char* name;
        std::int32_t yOffset, grip;
        int top;
    } cases[] = {
        {"lowered by the struggle", -80, 340, 20},
        {"clamped at the top", -100, 340, 0},
        {"the struggle alone", 0, 20, 20},
    };
    // The sprite's own offset is multiplied by 4 and the grip is added as it is at this frame
    // size: -80 × 4 + 340 = 20. For -100 the sum is -60, which is held at 0 so that the sprite
    // does not leave the frame at the top.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite.y = c.yOffset;
        Canvas layer(320, 240);  // s = 1: the sprite at scale 4
        const std::uint64_t copied = drawLeaperOverlay(layer, sprite, c.grip);
        Canvas expected(320, 240);
        std::uint64_t count = 0;
        for (int j = 0; j < 12; ++j) {
            for (int i = 0; i < 16; ++i) {
                const std::uint32_t p = sprite.pixels[static_cast<std::size_t>(j / 4) * 4 + i / 4];
                if (p != 0) expected.row(c.top + j)[152 + i] = p, ++count;
            }
        }
        EXPECT_EQ(copied, count);
        expectSamePicture(layer, expected, std::string("leaper-") + c.name);
    }
}

TEST(StatusDisplay, PartnerMarkerFloatsAboveTheOtherPlayerWhoeverIsLocal) {
    const HudCamera camera{1000, 0, 2000, 512, -100, 0, 600.0};
    struct Case {
        const char* name;
        void (*set)(Scene&);
        int shownPlayer;  // -1: none
    } cases[] = {
        {"the host sees the guest", [](Scene&) {}, 1},
        {"the guest sees the host", [](Scene& s) { s.coopLocalRole = 1; }, 0},
        {"the partner is down", [](Scene& s) { s.coopPlayers[1].health = 0; }, -1},
        {"no session", [](Scene& s) { s.coopSessionActive = false; }, -1},
        {"photo mode", [](Scene& s) { s.photo.active = true; }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudRig rig;
        Scene& scene = rig.scene;
        scene.survival.runActive = true;
        scene.survival.skullMask = skullBit(Skull::BrokenVisor);  // leaves the panel out of the picture
        scene.coopSessionActive = true;
        scene.coopPlayers[0] = {.x = 900, .y = 100, .z = 5000};
        scene.coopPlayers[1] = {.x = 2500, .y = -300, .z = 4000};
        // The case's change must come after the players are set up, or the assignments above would
        // overwrite it, such as the partner's health of 0.
        c.set(scene);
        // The wider stride leaves 10 unused pixels after each row; the picture must come out the
        // same as with packed rows.
        for (const int stride : {640, 650}) {
            std::vector<std::uint32_t> memory(static_cast<std::size_t>(stride) * 480);
            Canvas layer(memory, 640, 480, stride);
            drawHudPictures(layer, scene, camera);
            std::vector<std::uint32_t> expected(640 * 480);
            if (c.shownPlayer >= 0) {
                const CoopPlayerLocation& p = scene.coopPlayers[c.shownPlayer];
                // Uses the same position and angles as the camera above, with 1536 added to the
                // player's y for the point the marker hangs on.
                const RenderVertex v = worldToCameraRolled(p.x, p.y + 1536.0, p.z, 1000, 0, 2000, 512, -100, 0);
                // This call also draws the marker into the expected picture. Asking for more than
                // zero pixels proves that the marker is in view; otherwise two blank pictures
                // would match.
                ASSERT_GT(drawPartnerMarker(expected, 640, 480, projectPartnerMarker(v.x, v.y, v.z, 600.0, 640, 480)), 0u);
            }
            for (int y = 0; y < 480; ++y) {
                for (int x = 0; x < 640; ++x) ASSERT_EQ(layer.pixel(x, y), expected[y * 640 + x]) << stride << " at " << x << "," << y;
            }
        }
    }
}

int drawnPixels(const Canvas& canvas) {
    int n = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) n += canvas.pixel(x, y) != 0;
    }
    return n;
}

TEST(StatusDisplay, PhotoModeAndTheBrokenVisorLeaveThePanelAndTrackerOut) {
    struct Case {
        const char* name;
        void (*set)(Scene&);
        bool shown;
    } cases[] = {
        {"plain play", [](Scene&) {}, true},
        {"photo mode", [](Scene& s) { s.photo.active = true; }, false},
        {"Broken Visor in a Survival run", [](Scene& s) {
             s.survival.runActive = true;
             s.survival.skullMask = skullBit(Skull::BrokenVisor);
         }, false},
        {"Broken Visor chosen but no run", [](Scene& s) { s.survival.skullMask = skullBit(Skull::BrokenVisor); }, true},
        {"another skull in a run", [](Scene& s) {
             s.survival.runActive = true;
             s.survival.skullMask = skullBit(Skull::Acid);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudRig rig;
        c.set(rig.scene);
        Canvas layer(640, 480);
        const std::uint64_t copied = drawHudPictures(layer, rig.scene, {});
        Canvas expected(640, 480);
        if (c.shown) {
            drawStatusPanel(expected, rig.scene.weapons.composeStatusPanel());
            // The tracker goes on after the panel because it lies over it. The plain rig
            // contributes nothing further to the picture.
            drawTrackerFrame(expected, rig.scene.weapons.trackerFrames[0]);
            EXPECT_GT(copied, 0u);
        } else {
            EXPECT_EQ(copied, 0u);
        }
        expectSamePicture(layer, expected, std::string("pictures-") + c.name);
        // Guards against a match of two blank pictures when the panel should be there.
        EXPECT_EQ(drawnPixels(layer) > 0, c.shown);
    }
}

}  // namespace
}  // namespace morvath

/*
 * Checks where the frame-rate box goes and when it is drawn. fpsOverlayLayout turns the text width
 * and frame size into scale, margin, box and text position; drawFpsOverlay paints box and text on
 * a canvas if the conditions allow it. The first test pins the numbers, the second probes three
 * pixels: on the box, on the text and just outside.
 */
#include "render/fps_overlay.h"

#include <gtest/gtest.h>

#include "fixtures/canvas_picture.h"
#include "fixtures/font_bundles.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

BitmapFont largeFont() {
    fixtures::TempRoot root;
    root.write(BitmapFont::kFontBundle, fixtures::FontBundleBuilder::large().allGlyphs({6, 10}).build());
    BitmapFont font;
    font.loadFontBundle(root.path());
    return font;
}

TEST(FpsOverlay, ScaleAndMarginFollowTheFrameHeight) {
    const BitmapFont font = largeFont();  // advance 6, space 8
    const std::wstring text = L"FPS --   -- ms";  // 9 glyphs and 5 spaces
    // The scale is the frame height over 700 with 0.5 as the floor, so 200 lines give 0.5 and not
    // 0.29. The box starts one margin in, the text two, and a third margin follows the text: 94 +
    // 3 * 5 = 109.
    struct Case {
        const char* name;
        int w, h;
        double scale;
        int margin;
        Rect box;
    } cases[] = {
        // width 9 x 6 + 5 x 8 = 94; box right 94 + 15, bottom 15 + 18.
        {"700 lines", 1120, 700, 1.0, 5, {5, 5, 109, 33}},
        // scale 0.6857: glyphs trunc(4.11) = 4, spaces trunc(5.49) = 5: 61; bottom 9 + trunc(12.34).
        {"480 lines", 640, 480, 480 / 700.0, 3, {3, 3, 70, 21}},
        // scale 0.8: glyphs 4, spaces 6: 66.
        {"560 lines: margin 4", 900, 560, 0.8, 4, {4, 4, 78, 26}},
        // scale held at 0.5: glyphs 3, spaces 4: 47.
        {"200 lines", 320, 200, 0.5, 3, {3, 3, 56, 18}},
        {"a box wider than the frame is cut", 40, 700, 1.0, 5, {5, 5, 40, 33}},
    };
    for (const auto& c : cases) {
        const FpsOverlayLayout layout = fpsOverlayLayout(font, text, c.w, c.h);
        EXPECT_DOUBLE_EQ(layout.scale, c.scale) << c.name;
        EXPECT_EQ(layout.margin, c.margin) << c.name;
        EXPECT_EQ(layout.box, c.box) << c.name;
        EXPECT_EQ(layout.text, (Point{2 * c.margin, 2 * c.margin})) << c.name;
    }
}

TEST(FpsOverlay, DrawsTheBoxAndTextOnlyWhenShown) {
    const BitmapFont font = largeFont();
    FrameRateMeter meter;
    meter.fps = 60;
    meter.frameMs = 16.67;
    struct Case {
        const char* name;
        // In order: setting, countdown, in a run, skull bits, menu open. A running countdown hides
        // the overlay, and the visor bit does so only in a run with no menu open. 0xFFFFFFFB sets
        // all bits but one, so hiding on just any skull would fail.
        FpsOverlayConditions conditions;
        bool shown;
    } cases[] = {
        {"setting on", {true, 0, false, 0, false}, true},
        {"setting off", {false, 0, false, 0, false}, false},
        {"start-of-run countdown", {true, 3, true, 0, false}, false},
        {"broken visor in a run", {true, 0, true, FpsOverlayConditions::kBrokenVisorSkull, false}, false},
        {"broken visor with a menu open", {true, 0, true, FpsOverlayConditions::kBrokenVisorSkull, true}, true},
        {"other skulls", {true, 0, true, 0xFFFFFFFBu, false}, true},
        {"visor bit outside a run", {true, 0, false, FpsOverlayConditions::kBrokenVisorSkull, false}, true},
    };
    for (const auto& c : cases) {
        // 700 lines give scale 1 and margin 5, which puts the box corner at (5, 5) and the text at
        // (10, 10).
        Canvas canvas(200, 700);
        drawFpsOverlay(canvas, 200, 700, meter, font, c.conditions);
        const bool boxDrawn = canvas.pixel(5, 5) == pixelOf(kFpsOverlayBox);
        EXPECT_EQ(boxDrawn, c.shown) << c.name;
        // The "F" at (10, 10): its grey top row inked in the text colour at coverage 123.
        const std::uint32_t ink = canvas.pixel(10, 10);
        EXPECT_EQ(ink != pixelOf(kFpsOverlayBox) && ink != 0, c.shown) << c.name;
        EXPECT_EQ(canvas.pixel(4, 4), 0u) << c.name << ": nothing outside the box";
    }
}

}  // namespace
}  // namespace morvath

/*
 * Checks the row of button hints, glyph and label pairs, that drawControllerHints draws centred in
 * a given width. hintGlyphWidth sets how much room a glyph takes, the drawing call adds labels and
 * gaps, and the returned width is compared with the ink found by drawnBox. The tests share a block
 * font of known advances, so widths can be worked out by hand: 6 per character and 8 per space at
 * scale 1.
 */
#include "render/controller_hints.h"

#include <gtest/gtest.h>

#include "fixtures/font_bundles.h"
#include "fixtures/png_writer.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

// The font is used after root has been destroyed, so loadFontBundle must have taken in what
// drawing needs.
BitmapFont blockFont() {
    fixtures::TempRoot root;
    root.write(BitmapFont::kFontBundle, fixtures::FontBundleBuilder::large().build());
    BitmapFont font;
    font.loadFontBundle(root.path());
    return font;
}

// The drawn box: the first and last columns and rows holding a non-zero pixel.
Rect drawnBox(const Canvas& c) {
    // The box starts inverted so that the first pixel found sets all four edges; right and bottom
    // are one past the last. A blank canvas returns it unchanged as {width, height, 0, 0}.
    Rect box{c.width(), c.height(), 0, 0};
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            if (c.pixel(x, y) == 0) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
        }
    }
    return box;
}

std::string look(const Canvas& c, const std::string& name) { return fixtures::dumpPicture(c, "hints-" + name).string(); }

TEST(ControllerHints, GlyphWidthMakesRoomForTheButtonsName) {
    const BitmapFont font = blockFont();
    EXPECT_EQ(hintGlyphWidth(font, 0, PadFamily::Xbox, 1.0), 20) << "face buttons are round glyphs";
    EXPECT_EQ(hintGlyphWidth(font, PadButtonCode::DirectionPad, PadFamily::Xbox, 1.5), 30);
    // "LB": two glyphs of advance 6 at 0.8 -> 4 each, plus 8.
    EXPECT_EQ(hintGlyphWidth(font, 9, PadFamily::Xbox, 1.0), 20);
    // "Right stick": 11 characters at 0.8 (the space 8 -> 6, the rest 6 -> 4) = 46, plus 8.
    EXPECT_EQ(hintGlyphWidth(font, 8, PadFamily::Xbox, 1.0), 54);
    // "R3" needs 4 + 4 + 8 = 16, below the round glyph's 20, which acts as the minimum.
    EXPECT_EQ(hintGlyphWidth(font, 8, PadFamily::PlayStation, 1.0), 20) << "\"R3\" fits the plain glyph";
}

TEST(ControllerHints, RowIsCentredAndItsWidthIsTheSumOfItsHints) {
    const BitmapFont font = blockFont();
    Canvas canvas(400, 40);
    const std::vector<ControllerHint> hints = {{0, L"Capture"}, {1, L"Exit"}};
    const int width = drawControllerHints(canvas, font, hints, PadFamily::Xbox, 400, 5, 1.0);
    // The 22 is made of the 6 between glyph and label and 16 after the label. The gap after the
    // last hint counts too, so the visible row sits left of true centre.
    const int expected = (20 + font.textWidth(L"Capture", 1.0) + 22) + (20 + font.textWidth(L"Exit", 1.0) + 22);
    EXPECT_EQ(width, expected);
    const Rect box = drawnBox(canvas);
    EXPECT_EQ(box.left, (400 - expected) / 2) << look(canvas, "centred");
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.bottom, 25) << "a glyph 20 high";
    // The label stands 6 right of its glyph, 2 down, in pale green.
    const int label = (400 - expected) / 2 + 20 + 6;
    EXPECT_EQ(canvas.pixel(label + 1, 7 + 5) & 0xFFFFFF, 0xE8FFE8u) << look(canvas, "label");
}

TEST(ControllerHints, ARowTooWideShrinksGlyphsAndGapsTogetherAndStartsAt8) {
    const BitmapFont font = blockFont();
    Canvas canvas(200, 40);
    const std::vector<ControllerHint> hints = {{0, L"Capture photo"}, {3, L"Hide interface"}, {9, L"Reset"}};
    // Unshrunk, the hints need 122 + 128 + 72 = 322 pixels; the row is fitted into 200 less 8 on
    // both sides.
    EXPECT_EQ(drawControllerHints(canvas, font, hints, PadFamily::Xbox, 200, 4, 1.0), 184);
    const Rect box = drawnBox(canvas);
    EXPECT_EQ(box.left, 8) << look(canvas, "shrunk");
    EXPECT_LE(box.right, 192);
}

TEST(ControllerHints, BelowHalfScaleTheGlyphStaysTenPixelsWhileTheAdvanceShrinks) {
    const BitmapFont font = blockFont();
    Canvas canvas(100, 30);
    const int width = drawControllerHints(canvas, font, {{100, L""}, {100, L""}}, PadFamily::Xbox, 100, 2, 0.3);
    // Both parts are cut to whole pixels: 20 * 0.3 = 6 for the glyph and 22 * 0.3 = 6.6, so 6, for
    // the gap; the label is empty.
    EXPECT_EQ(width, 2 * (6 + 6));
    const Rect box = drawnBox(canvas);
    EXPECT_EQ(box.top, 2 + 2) << "the plus is inset by 2" << look(canvas, "small");
    EXPECT_EQ(box.bottom, 2 + 10 - 2);
    // The second plus stands one advance (12) right of the first, overlapping its 10-pixel box.
    const int first = (100 - width) / 2;
    EXPECT_NE(canvas.pixel(first + 5, 2 + 5), 0u);
    EXPECT_NE(canvas.pixel(first + 12 + 5, 2 + 5), 0u);
}

TEST(ControllerHints, EachFamilyDrawsItsOwnFaceButtonGlyphs) {
    const BitmapFont font = blockFont();
    for (const std::uint8_t family : {PadFamily::Xbox, PadFamily::PlayStation}) {
        for (std::uint32_t code = 0; code < 4; ++code) {
            Canvas canvas(60, 30);
            drawControllerHints(canvas, font, {{code, L""}}, family, 60, 0, 1.0);
            // family is an 8-bit number, which to_string promotes to int and prints as digits.
            const std::string name = std::to_string(family) + "-" + std::to_string(code);
            const Rect box = drawnBox(canvas);
            const int x = (60 - 42) / 2;  // the row is the glyph (20) and the gap (22)
            // The glyph's colour is the button's own.
            const std::uint32_t colour = pixelOf(gamepadButtonColour(code, family));
            bool found = false;
            for (int y = 0; y < 30 && !found; ++y) {
                for (int i = 0; i < 60; ++i) found = found || canvas.pixel(i, y) == colour;
            }
            EXPECT_TRUE(found) << name << " " << look(canvas, name);
            if (family == PadFamily::PlayStation) {
                // Symbols sit inside the box inset by 4.
                EXPECT_GE(box.left, x + 4 - 1) << name;
                EXPECT_LE(box.right, x + 16 + 1) << name;
            } else {
                EXPECT_EQ(box.left, x) << name << " the circle fills its box";
                EXPECT_EQ(box.right, x + 20) << name;
            }
        }
    }
}

}  // namespace
}  // namespace morvath

/*
 * Loads font bundles built for each test and compares what the font measures and draws with exact
 * numbers and pictures. Two helpers write a bundle into a temporary directory and load a font from
 * it, and a third renders to a canvas, turns it into rows of letters and compares them with the
 * expected rows. The pictures depend on the builder's glyph layout, a grey top row over a white
 * body with a separator column and row, so a change there moves them too.
 */
#include "render/bitmap_font.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures/canvas_picture.h"
#include "fixtures/error_of.h"
#include "fixtures/font_bundles.h"
#include "fixtures/png_writer.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

using fixtures::FontBundleBuilder;
using fixtures::GlyphBox;
using fixtures::Picture;
using fixtures::pictureOf;
using fixtures::TempRoot;
using testing::errorOf;

constexpr Rgb kOrange{255, 128, 0};
// Premultiplied orange at full coverage and at the grey top row's coverage 123.
constexpr std::uint32_t kFull = 0xFFFF8000u;
// Premultiplied means that the colour is scaled by the coverage: 123 x 128 / 255 is 61 in whole
// numbers, so the value is 0x7B7B3D00.
constexpr std::uint32_t kTop = 123u << 24 | 123u << 16 | (123u * 128 / 255) << 8;
const fixtures::Legend kLegend{{0u, '.'}, {kFull, 'W'}, {kTop, 'g'}};

// The returned font is used after root has gone, so loading must have taken everything it needs
// from the directory.
BitmapFont largeFont(const FontBundleBuilder& bundle) {
    TempRoot root;
    root.write(BitmapFont::kFontBundle, bundle.build());
    BitmapFont font;
    font.loadFontBundle(root.path());
    return font;
}

// Only the panel bundle is written, so load cannot reach this result by falling back to the large
// font.
BitmapFont panelFont(const FontBundleBuilder& bundle) {
    TempRoot root;
    root.write(BitmapFont::kPanelBundle, bundle.build());
    BitmapFont font;
    font.load(root.path());
    return font;
}

// A 4 x 4 box: a 3 x 3 glyph (grey top row) plus the separators.
BitmapFont smallLargeFont() { return largeFont(FontBundleBuilder::large().allGlyphs({4, 4})); }

// Draws on a canvas of the expected picture's size and compares; a failure leaves a PNG.
void expectDrawn(const std::string& name, const std::function<void(Canvas&)>& draw, const Picture& expected) {
    Canvas canvas(static_cast<int>(expected.at(0).size()), static_cast<int>(expected.size()));
    draw(canvas);
    EXPECT_EQ(pictureOf(canvas, kLegend), expected) << name << " (see " << fixtures::dumpPicture(canvas, "font-" + name)
                                                    << ")";
}

TEST(BitmapFont, LoadersSetTheMetricsOfEachKind) {
    // Only Q is 12 high, so the line height of 11 can come from no other glyph.
    const BitmapFont large = largeFont(FontBundleBuilder::large().allGlyphs({6, 8}).glyph('Q', {6, 12}));
    EXPECT_EQ(large.cellBorder, 1);
    EXPECT_EQ(large.lineHeight, 11u) << "the tallest glyph less its separator row";
    // The bias is added to the character code to get the rectangle's index: a space, 32, becomes
    // 0, and the last of the 95 rectangles, 94, belongs to code 126.
    EXPECT_EQ(large.glyphIndexBias, -32);
    EXPECT_EQ(large.letterSpacing, 0);
    EXPECT_EQ(large.spaceAdvance, 8);
    EXPECT_EQ(large.glyphs.rectangles.size(), 95u);

    const BitmapFont panel = panelFont(FontBundleBuilder::panel().glyph('Q', {6, 14}));
    EXPECT_EQ(panel.cellBorder, 1);
    EXPECT_EQ(panel.lineHeight, 9u) << "fixed, whatever the glyphs";
    EXPECT_EQ(panel.glyphIndexBias, -9);
    EXPECT_EQ(panel.letterSpacing, -1);
    EXPECT_EQ(panel.spaceAdvance, 4);

    // Without the panel bundle the panel font is the large font.
    TempRoot root;
    root.write(BitmapFont::kFontBundle, FontBundleBuilder::large().allGlyphs({6, 8}).build());
    BitmapFont fallback;
    fallback.load(root.path());
    EXPECT_EQ(fallback.glyphIndexBias, -32);
    EXPECT_EQ(fallback.spaceAdvance, 8);
    EXPECT_EQ(fallback.lineHeight, 7u);
}

TEST(BitmapFont, PanelGlyphsTakeTheFourthPaletteAndNibblesZeroAndThreeAreClear) {
    const BitmapFont panel = panelFont(FontBundleBuilder::panel());
    // The panel's bias is -9, so A, code 65, is rectangle 56.
    const TextureRect& a = panel.glyphs.rectangles.at(static_cast<std::size_t>('A' - 9));
    ASSERT_EQ(panel.glyphs.images.size(), 4u);
    // A rectangle names its image by key, so the same pixels are checked in each of the four
    // images; a wrong palette would show in whichever image used it.
    for (const auto& [key, image] : panel.glyphs.images) {
        EXPECT_EQ(panel.glyphs.pixel(key, a.x, a.y + 1), 0xFFFFFFFFu) << "white body, key " << key;
        EXPECT_EQ(panel.glyphs.pixel(key, a.x, a.y), 0xFF7B7B7Bu) << "grey top row";
        EXPECT_EQ(panel.glyphs.pixel(key, a.x + a.width - 1, a.y), 0xFFFF0000u) << "red separator";
        EXPECT_EQ(panel.glyphs.pixel(key, 255, 255), 0u) << "nibble 3 outside the glyphs";
    }
}

TEST(BitmapFont, LoadErrorsNameWhatIsMissing) {
    TempRoot root;
    BitmapFont font;
    const auto bundle = (root.path() / BitmapFont::kFontBundle).string();
    EXPECT_EQ(errorOf([&] { font.loadFontBundle(root.path()); }), "Missing asset: " + bundle);

    struct Case {
        const char* name;
        FontBundleBuilder bundle;
        std::string error;
    } cases[] = {
        {"no_page", FontBundleBuilder::panel().without("TP00"), "out_of_range"},
        {"no_palettes", FontBundleBuilder::panel().without("CL00"), "Texture palette missing"},
        {"three_palettes", FontBundleBuilder::panel().paletteCount(3), "Truncated texture palettes"},
    };
    for (auto& c : cases) {
        TempRoot panelRoot;
        panelRoot.write(BitmapFont::kPanelBundle, c.bundle.build());
        // Starting from a loaded large font makes a half-finished load visible: the bias is still
        // -32, where a panel load would have set -9.
        BitmapFont panel = smallLargeFont();
        EXPECT_EQ(errorOf([&] { panel.load(panelRoot.path()); }), c.error) << c.name;
        EXPECT_EQ(panel.glyphIndexBias, -32) << c.name << ": a failed load leaves the font as it was";
    }
}

TEST(BitmapFont, CharacterMappingIsSharedByMeasuringAndDrawing) {
    // The targets of the mapping get widths of their own, 3, 2, 5 and 7 against 4 for the rest, so
    // a wrong replacement changes the total. For example a-b measures 4 + 3 + 4 = 11, and caf?
    // measures 12 + 7 = 19.
    BitmapFont font = largeFont(FontBundleBuilder::large()
                                    .allGlyphs({4, 4})
                                    .glyph('-', {3, 4})
                                    .glyph('\'', {2, 4})
                                    .glyph('"', {5, 4})
                                    .glyph('?', {7, 4}));
    struct Case {
        const wchar_t* name;
        std::wstring text;
        std::wstring same;
    } cases[] = {
        {L"en dash", L"a\u2013b", L"a-b"},       {L"em dash", L"a\u2014b", L"a-b"},
        {L"left quote", L"\u2018x", L"'x"},      {L"right quote", L"x\u2019", L"x'"},
        {L"left double", L"\u201Cx", L"\"x"},    {L"right double", L"x\u201D", L"x\""},
        {L"e acute", L"caf\u00E9", L"caf?"},     {L"tab", L"a\tb", L"a?b"},
        {L"line feed in a line", L"a\nb", L"a?b"}, {L"delete", L"a\u007Fb", L"a?b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(font.textWidth(c.text, 1.0), font.textWidth(c.same, 1.0)) << c.name;
        Canvas mapped(40, 4), plain(40, 4);
        font.drawLine(mapped, c.text, 1, 0, 1.0, kOrange);
        font.drawLine(plain, c.same, 1, 0, 1.0, kOrange);
        EXPECT_EQ(pictureOf(mapped, kLegend), pictureOf(plain, kLegend)) << c.name;
    }
    EXPECT_NE(font.textWidth(L"?", 1.0), font.textWidth(L"a", 1.0)) << "the fixture tells '?' apart";
}

TEST(BitmapFont, WidthsAreSumsOfTruncatedAdvances) {
    const BitmapFont large = largeFont(FontBundleBuilder::large().allGlyphs({5, 8}));
    const BitmapFont panel = panelFont(FontBundleBuilder::panel().allGlyphs({6, 10}));
    struct Case {
        const char* name;
        const BitmapFont& font;
        std::wstring text;
        double scale;
        int width;
    } cases[] = {
        {"two glyphs of advance 5 at 1.5", large, L"AB", 1.5, 14},
        {"large space at 1", large, L" ", 1.0, 8},
        {"large space at 1.5", large, L" ", 1.5, 12},
        {"large space at 0.3", large, L" ", 0.3, 2},
        {"panel space at 1", panel, L" ", 1.0, 4},
        {"panel space at 1.5", panel, L" ", 1.5, 6},
        {"panel glyph advances its width less one", panel, L"AB", 1.0, 10},
        {"empty", large, L"", 2.0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.font.textWidth(c.text, c.scale), c.width) << c.name;
}

TEST(BitmapFont, DrawLineScalesNearestFromTheTopLeftAndLeavesOutTheSeparators) {
    const BitmapFont font = smallLargeFont();  // advance 4, glyph 3 x 3, line height 3
    struct Case {
        const char* name;
        double scale;
        Picture expected;
    } cases[] = {
        {"scale_1", 1.0, {"ggg.ggg.........", "WWW.WWW.........", "WWW.WWW.........", "................"}},
        // Advance trunc(6) per glyph, 4 x 4 drawn of each, source columns 0 0 1 2, rows alike; the
        // box is ceil(4.5) = 5 rows high and its last row stays empty.
        {"scale_1.5", 1.5,
         {"gggg..gggg......", "gggg..gggg......", "WWWW..WWWW......", "WWWW..WWWW......", "................"}},
        {"scale_2", 2.0,
         {"gggggg..gggggg..", "gggggg..gggggg..", "WWWWWW..WWWWWW..", "WWWWWW..WWWWWW..", "WWWWWW..WWWWWW..",
          "WWWWWW..WWWWWW.."}},
    };
    // Each canvas is as large as its picture, and the empty cells around the glyphs prove that the
    // separator column and row are not drawn. At scale 2 the advance is 8 and the glyph 6 wide,
    // which leaves a gap of 2.
    for (const auto& c : cases) {
        expectDrawn(c.name, [&](Canvas& canvas) { font.drawLine(canvas, L"AA", 0, 0, c.scale, kOrange); }, c.expected);
    }

    // Spaces move the pen without drawing; a large-font glyph is one column narrower on screen
    // than its advance.
    expectDrawn("space", [&](Canvas& c) { font.drawLine(c, L"A A", 1, 0, 1.0, kOrange); },
                {".ggg.........ggg", ".WWW.........WWW", ".WWW.........WWW"});
}

TEST(BitmapFont, ShadowedLineDrawsBlackOffsetByTheWholeScaleThenTheColour) {
    const BitmapFont font = smallLargeFont();
    // The offset is the scale without its fraction but at least 1: 0.5 would give 0 and becomes 1,
    // 1.9 gives 1 and 2.5 gives 2.
    const std::pair<double, int> cases[] = {{0.5, 1}, {1.0, 1}, {1.9, 1}, {2.5, 2}, {3.0, 3}};
    for (const auto& [scale, offset] : cases) {
        Canvas drawn(24, 16), expected(24, 16);
        font.drawShadowedLine(drawn, L"AB", 2, 3, scale, kOrange);
        // The shadow goes first so that the colour covers it where the two overlap. At scale 3 the
        // shadow of B runs past column 23, and both canvases cut it alike.
        font.drawLine(expected, L"AB", 2 + offset, 3 + offset, scale, Rgb{});
        font.drawLine(expected, L"AB", 2, 3, scale, kOrange);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 24; ++x) ASSERT_EQ(drawn.pixel(x, y), expected.pixel(x, y)) << scale << " at " << x << "," << y;
        }
    }
}

TEST(BitmapFont, PanelGlyphsFollowEachOtherWithoutAGap) {
    // The advance of 3 equals the drawn width, 4 less the separator column, so A and B touch. The
    // picture has nine glyph rows, 10 less the separator row, and one empty row.
    const BitmapFont panel = panelFont(FontBundleBuilder::panel().allGlyphs({4, 10}));  // advance 3
    expectDrawn("panel", [&](Canvas& c) { panel.drawLine(c, L"AB", 0, 0, 1.0, kOrange); },
                {"gggggg..", "WWWWWW..", "WWWWWW..", "WWWWWW..", "WWWWWW..", "WWWWWW..", "WWWWWW..", "WWWWWW..",
                 "WWWWWW..", "........"});
}

TEST(BitmapFont, AGlyphWithoutItsImageDrawsAsASolidBlock) {
    BitmapFont font = smallLargeFont();
    // With no image to sample, the block still has the glyph's 3 x 3 size, but its top row is full
    // colour instead of grey.
    font.glyphs.images.clear();  // every rectangle's key now names no image
    expectDrawn("missing-image", [&](Canvas& c) { font.drawLine(c, L"A", 0, 0, 1.0, kOrange); },
                {"WWW.....", "WWW.....", "WWW....."});
}

TEST(BitmapFont, DrawLinesStepsDownOncePerSegment) {
    const BitmapFont font = smallLargeFont();  // step (3 + 2) x 1 = 5
    // The empty segment between the two line feeds takes a step too, so the segments start at rows
    // 0, 5 and 10.
    expectDrawn("lines", [&](Canvas& c) { font.drawLines(c, L"A\n\nA\n", 0, 0, 1.0, kOrange); },
                {"ggg.", "WWW.", "WWW.", "....", "....", "....", "....", "....", "....", "....", "ggg.", "WWW.",
                 "WWW.", "...."});
    expectDrawn("no-lines", [&](Canvas& c) { font.drawLines(c, L"", 0, 0, 1.0, kOrange); }, {"....", "....", "...."});
}

TEST(BitmapFont, DrawWrappedBreaksAtWordsThenCharactersInsideItsRectangle) {
    const BitmapFont font = smallLargeFont();  // advance 4, space 8, step 5
    // The rectangles give left, top, right and bottom, so {1, 0, 3, 20} is 2 wide. A line takes
    // words as long as the sum of advances fits: in 16 columns A, one space and A make 4 + 8 + 4 =
    // 16 and just fit. In 9 columns two glyphs make 8, and the third would make 12 and moves down
    // to row 5. Centring one glyph there starts it at (9 - 4) / 2 = 2.
    struct Case {
        const char* name;
        std::wstring text;
        Rect rect;
        bool centred;
        Picture expected;
    } cases[] = {
        {"blanks_and_tabs_become_one_space", L"A \t  A", {0, 0, 16, 10}, false,
         {"ggg.........ggg.", "WWW.........WWW.", "WWW.........WWW.", "................"}},
        {"narrower_than_a_glyph_one_character_per_line", L"AAA", {1, 0, 3, 20}, false,
         {".gg.", ".WW.", ".WW.", "....", "....", ".gg.", ".WW.", ".WW.", "....", "....", ".gg.", ".WW.", ".WW.",
          "....", "...."}},
        {"word_wider_than_the_rectangle_breaks_between_characters", L"AAA", {0, 0, 9, 20}, false,
         {"ggg.ggg.........", "WWW.WWW.........", "WWW.WWW.........", "................", "................",
          "ggg.............", "WWW.............", "WWW.............", "................"}},
        // Lines at 0 and 5 start above the bottom at 6 (the second is cut there); the third at 10 is dropped.
        {"lines_are_cut_at_the_bottom_and_later_ones_dropped", L"A A A", {0, 0, 4, 6}, false,
         {"ggg.", "WWW.", "WWW.", "....", "....", "ggg.", "....", "....", "....", "....", "....", "...."}},
        {"line_feeds_end_lines_even_empty_ones", L"A\r\n\nA", {0, 0, 8, 20}, false,
         {"ggg.....", "WWW.....", "WWW.....", "........", "........", "........", "........", "........",
          "........", "........", "ggg.....", "WWW.....", "WWW....."}},
        {"centred", L"A", {0, 0, 9, 5}, true, {"..ggg....", "..WWW....", "..WWW....", "........."}},
        // Width 4 in a rectangle of 2 starts at 1 + (2 - 4) / 2 = 0 and is cut to the rectangle.
        {"centred_wider_than_the_rectangle_is_clipped", L"A", {1, 0, 3, 5}, true,
         {".gg.....", ".WW.....", ".WW.....", "........"}},
    };
    for (const auto& c : cases) {
        expectDrawn(c.name, [&](Canvas& canvas) { font.drawWrapped(canvas, c.text, c.rect, 1.0, kOrange, c.centred); },
                    c.expected);
    }

    Canvas canvas(8, 8);
    canvas.saveClip();
    canvas.intersectClip({0, 0, 7, 7});
    // The call narrows the clip to its own 2 x 2 rectangle while it draws and has to put the
    // caller's back, or later drawing would stay confined to it.
    font.drawWrapped(canvas, L"A", {0, 0, 2, 2}, 1.0, kOrange, false);
    EXPECT_EQ(canvas.clip(), (Rect{0, 0, 7, 7})) << "the caller's clip comes back";
}

}  // namespace
}  // namespace morvath

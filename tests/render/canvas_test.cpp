/*
 * Drives Canvas through its drawing calls and compares the resulting 32-bit pixels, either as
 * character pictures or word by word. The fill, frame and line cases go through expectDrawn, which
 * gives the drawing function a fresh canvas, turns the result into rows of characters with kLegend
 * and compares those. Copies and blends are checked against worked values and then, over many
 * shapes and alphas, against the rule recomputed per pixel in the test. The clip test follows
 * nested saves, intersections and restores. The last test covers the fixtures' PNG encoder.
 */
#include "render/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/canvas_picture.h"
#include "fixtures/png_writer.h"

namespace morvath {
namespace {

using fixtures::Picture;
using fixtures::pictureOf;

constexpr Rgb kInk{10, 20, 30};
constexpr Rgb kPaper{200, 100, 50};
// A new canvas holds zeros, so '.' stands for an untouched pixel; a pixel drawn in pure black with
// a zero top byte reads as '.' as well.
const fixtures::Legend kLegend{{0u, '.'}, {pixelOf(kInk), '#'}, {pixelOf(kPaper), 'o'}};

// A canvas of the picture's size after `draw`, compared as a picture; a failure leaves a PNG.
void expectDrawn(const std::string& name, const std::function<void(Canvas&)>& draw, const Picture& expected) {
    // The picture sets the canvas size: expected must have at least one row, or at(0) throws, and
    // its first row gives the width.
    Canvas canvas(static_cast<int>(expected.at(0).size()), static_cast<int>(expected.size()));
    draw(canvas);
    const Picture drawn = pictureOf(canvas, kLegend);
    // The streamed text is evaluated only when the comparison fails, so passing cases write no
    // dump.
    EXPECT_EQ(drawn, expected) << name << " (see " << fixtures::dumpPicture(canvas, "canvas-" + name) << ")";
}

struct DrawCase {
    const char* name;
    std::function<void(Canvas&)> draw;
    Picture expected;
};

// Rectangles are left, top, right, bottom with the last two excluded: {1, 1, 4, 3} covers columns
// 1 to 3 and rows 1 to 2. Parts outside the 6 by 4 surface are dropped, and an inverted or empty
// rectangle draws nothing rather than being swapped round.
TEST(Canvas, SolidDrawingCoversHalfOpenRectanglesWithAZeroAlphaByte) {
    const DrawCase cases[] = {
        {"fill_excludes_right_and_bottom", [](Canvas& c) { c.fillRect({1, 1, 4, 3}, kInk); },
         {"......", ".###..", ".###..", "......"}},
        {"fill_cut_at_the_surface", [](Canvas& c) { c.fillRect({-2, -3, 2, 1}, kInk); },
         {"##....", "......", "......", "......"}},
        {"fill_of_an_inverted_rectangle_draws_nothing", [](Canvas& c) { c.fillRect({4, 3, 1, 1}, kInk); },
         {"......", "......", "......", "......"}},
        {"frame_is_the_inner_border", [](Canvas& c) { c.frameRect({1, 0, 5, 4}, kInk); },
         {".####.", ".#..#.", ".#..#.", ".####."}},
        {"frame_one_pixel_wide_is_a_column", [](Canvas& c) { c.frameRect({2, 1, 3, 4}, kInk); },
         {"......", "..#...", "..#...", "..#..."}},
        {"frame_of_an_empty_rectangle_draws_nothing", [](Canvas& c) { c.frameRect({2, 1, 2, 4}, kInk); },
         {"......", "......", "......", "......"}},
        {"rectangle_fills_inside_its_outline",
         [](Canvas& c) {
             // The ink background tells the three areas apart: the outline turns to 'o', the black
             // inside to '.', and what rectangle leaves alone stays '#'.
             c.clear(pixelOf(kInk));
             c.rectangle({0, 0, 5, 4}, kPaper, Rgb{0, 0, 0});
         },
         {"ooooo#", "o...o#", "o...o#", "ooooo#"}},
        {"rectangle_without_brush_keeps_the_inside",
         [](Canvas& c) {
             c.clear(pixelOf(kInk));
             c.rectangle({1, 0, 6, 3}, kPaper);
         },
         {"#ooooo", "#o###o", "#ooooo", "######"}},
    };
    for (const auto& c : cases) expectDrawn(c.name, c.draw, c.expected);

    Canvas canvas(2, 2);
    canvas.fillRect({0, 0, 2, 2}, Rgb{1, 2, 3});
    EXPECT_EQ(canvas.pixel(1, 1), 0x00010203u);
}

// The excluded end depends on direction: {0, 1} to {4, 1} covers columns 0 to 3, the reverse
// covers 4 to 1. Lines that share end points can thus be chained without drawing the joint twice,
// and a zero-length line draws nothing.
TEST(Canvas, LinesStepTheLongerAxisAndLeaveOutTheEndPoint) {
    const DrawCase cases[] = {
        {"horizontal", [](Canvas& c) { c.line({0, 1}, {4, 1}, kInk); }, {"......", "####..", "......", "......"}},
        {"horizontal_backwards", [](Canvas& c) { c.line({4, 1}, {0, 1}, kInk); }, {"......", ".####.", "......", "......"}},
        {"vertical", [](Canvas& c) { c.line({2, 0}, {2, 3}, kInk); }, {"..#...", "..#...", "..#...", "......"}},
        {"diagonal", [](Canvas& c) { c.line({0, 0}, {3, 3}, kInk); }, {"#.....", ".#....", "..#...", "......"}},
        // Five steps, two rows: minor = floor((4i + 5) / 10) = 0, 0, 1, 1, 2.
        {"shallow", [](Canvas& c) { c.line({0, 0}, {5, 2}, kInk); }, {"##....", "..##..", "....#.", "......"}},
        // Steep and backwards: four steps up, minor = floor((2i + 4) / 8) = 0, 0, 1, 1 to the left.
        {"steep_backwards", [](Canvas& c) { c.line({1, 4}, {0, 0}, kInk); }, {"......", "#.....", "#.....", ".#...."}},
        {"zero_length", [](Canvas& c) { c.line({2, 2}, {2, 2}, kInk); }, {"......", "......", "......", "......"}},
        {"cut_at_the_surface", [](Canvas& c) { c.line({-3, 2}, {9, 2}, kInk); }, {"......", "......", "######", "......"}},
    };
    for (const auto& c : cases) expectDrawn(c.name, c.draw, c.expected);
}

TEST(Canvas, CopiesStretchNearestFromTheTopLeftAndKeepTheAlphaByte) {
    // The four top bytes differ, so a copy that cleared or forced the alpha byte would show.
    const std::vector<std::uint32_t> four{0xFF000001u, 0x80000002u, 0x00000003u, 0x12000004u};
    const auto source = ImageView::of(four, 4, 1);
    const auto rowOf = [](const Canvas& c, int y) {
        std::vector<std::uint32_t> r;
        for (int x = 0; x < c.width(); ++x) r.push_back(c.pixel(x, y));
        return r;
    };

    Canvas wide(8, 1);
    wide.stretchNearest(source, {1, 0, 7, 1});  // six columns from four: i * 4 / 6 = 0, 0, 1, 2, 2, 3
    EXPECT_EQ(rowOf(wide, 0), (std::vector<std::uint32_t>{0, four[0], four[0], four[1], four[2], four[2], four[3], 0}));

    Canvas narrow(3, 1);
    narrow.stretchNearest(source, {0, 0, 3, 1});  // three from four: 0, 1, 2
    EXPECT_EQ(rowOf(narrow, 0), (std::vector<std::uint32_t>{four[0], four[1], four[2]}));

    const std::vector<std::uint32_t> square{1, 2, 3, 4};
    Canvas tall(2, 4);
    tall.stretchNearest(ImageView::of(square, 2, 2), tall.bounds());
    EXPECT_EQ(rowOf(tall, 0), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(rowOf(tall, 1), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(rowOf(tall, 2), (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(rowOf(tall, 3), (std::vector<std::uint32_t>{3, 4}));

    Canvas blit(3, 2);
    // The second source row lands at y = 2, below the surface, so of the four pixels only the
    // value 2 remains.
    blit.blitOpaque(ImageView::of(square, 2, 2), {-1, 1});  // the left column falls off the surface
    EXPECT_EQ(rowOf(blit, 0), (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_EQ(rowOf(blit, 1), (std::vector<std::uint32_t>{2, 0, 0}));

    Canvas untouched(2, 2);
    // An empty target leaves i * S / D without a divisor, and an empty source has no pixel to
    // read; both calls must return without drawing.
    untouched.stretchNearest(source, {0, 0, 0, 2});
    untouched.stretchNearest(ImageView::of(four, 0, 0), untouched.bounds());
    EXPECT_EQ(rowOf(untouched, 0), (std::vector<std::uint32_t>{0, 0}));
}

TEST(Canvas, AlphaBlendFollowsThePremultipliedAndConstantRules) {
    // With perPixel, the source colour counts as already multiplied by its alpha: it is added as
    // it stands, scaled only by constantAlpha, and the destination is weighted by 255 minus the
    // combined alpha. Without it the source's top byte is blended like the other three and
    // constantAlpha alone sets the weights. The added 127 rounds the division by 255 to nearest.
    struct Case {
        const char* name;
        std::uint32_t destination;
        std::uint32_t source;
        std::uint8_t constantAlpha;
        bool perPixel;
        std::uint32_t expected;
    };
    const Case cases[] = {
        // red (128*255 + 100*127 + 127) / 255 = 178, green (64*255 + 12700 + 127) / 255 = 114,
        // blue (12700 + 127) / 255 = 50, alpha (128*255 + 127) / 255 = 128.
        {"per_pixel_half_covered", 0x00646464u, 0x80804000u, 255, true, 0x80B27232u},
        // a = (128*128 + 127) / 255 = 64; red (128*128 + 100*191 + 127) / 255 = 139,
        // green (64*128 + 19100 + 127) / 255 = 107, blue (19100 + 127) / 255 = 75, alpha 64.
        {"per_pixel_and_constant", 0x00646464u, 0x80804000u, 128, true, 0x408B6B4Bu},
        {"per_pixel_transparent_keeps_the_destination", 0x7F123456u, 0x00000000u, 255, true, 0x7F123456u},
        {"per_pixel_opaque_replaces", 0x7F123456u, 0xFF010203u, 255, true, 0xFF010203u},
        // A colour above its alpha: 255*255 + 128*239 over 255 = 375, held at 255.
        {"per_pixel_clamps_unpremultiplied_colour", 0x00808080u, 0x10FF0000u, 255, true, 0x10FF7878u},
        // (0*128 + 200*127 + 127) / 255 = 100, (100*127 + 127) / 255 = 50, (50*127 + 127) / 255 = 25.
        {"constant_fade_to_black", 0x00C86432u, 0x00000000u, 128, false, 0x00643219u},
        {"constant_zero_keeps", 0x00C86432u, 0xFFFFFFFFu, 0, false, 0x00C86432u},
        {"constant_full_replaces_every_byte", 0x00C86432u, 0xFF102030u, 255, false, 0xFF102030u},
    };
    for (const auto& c : cases) {
        Canvas canvas(1, 1);
        canvas.clear(c.destination);
        canvas.alphaBlend(ImageView{&c.source, 1, 1, 1}, canvas.bounds(), c.constantAlpha, c.perPixel);
        EXPECT_EQ(canvas.pixel(0, 0), c.expected) << c.name << std::hex << " got 0x" << canvas.pixel(0, 0);
    }

    // The one-colour blend is the fade and the flash over a whole target.
    Canvas target(3, 2);
    target.clear(0x00C86432u);
    target.blendColour(target.bounds(), Rgb{0, 0, 0}, 128);
    EXPECT_EQ(target.pixel(2, 1), 0x00643219u);
    target.blendColour({0, 0, 1, 1}, Rgb{255, 255, 255}, 255);
    EXPECT_EQ(target.pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(target.pixel(1, 0), 0x00643219u);

    // A 1x2 source stretched over four rows blends each source row twice.
    const std::vector<std::uint32_t> column{0xFF0000FFu, 0x00000000u};
    // Rows 0 and 1 take the opaque source pixel, rows 2 and 3 the transparent one, so the checks
    // at rows 1 and 2 sit on both sides of the change.
    Canvas stretched(1, 4);
    stretched.clear(0x00010101u);
    stretched.alphaBlend(ImageView::of(column, 1, 2), stretched.bounds(), 255, true);
    EXPECT_EQ(stretched.pixel(0, 1), 0xFF0000FFu);
    EXPECT_EQ(stretched.pixel(0, 2), 0x00010101u);
}

TEST(Canvas, OneColourBlendIsTheConstantRuleForEveryByteAndAlpha) {
    // Every destination byte value in every channel, under every alpha, against the rule.
    Canvas canvas(256, 1);
    const Rgb colour{201, 7, 128};
    // alpha is an int because an 8-bit counter would wrap at 255 and the loop would not end.
    for (int alpha = 0; alpha < 256; ++alpha) {
        // The row is refilled for each alpha, as the blend works in place. Multiplying by
        // 0x01010101 copies v into the four bytes, and the XOR permutes the values of two
        // channels, so each channel still meets all 256 values while red and blue differ from the
        // rest and swapped channels show.
        for (int v = 0; v < 256; ++v) canvas.row(0)[v] = static_cast<std::uint32_t>(v) * 0x01010101u ^ 0x005A00A5u;
        canvas.blendColour(canvas.bounds(), colour, static_cast<std::uint8_t>(alpha));
        for (int v = 0; v < 256; ++v) {
            const std::uint32_t d = static_cast<std::uint32_t>(v) * 0x01010101u ^ 0x005A00A5u;
            const std::uint32_t c = pixelOf(colour);
            std::uint32_t expected = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // The weights add up to 255, so the result stays within a byte before the shift.
                // The colour's top byte is 0 and fades the destination's: 255 under alpha 128
                // gives (255 * 127 + 127) / 255 = 127.
                expected |= (((c >> shift) & 0xFF) * alpha + ((d >> shift) & 0xFF) * (255 - alpha) + 127) / 255 << shift;
            }
            ASSERT_EQ(canvas.pixel(v, 0), expected) << "alpha " << alpha << " destination " << v;
        }
    }
}

TEST(Canvas, StretchesMatchTheNearestRulePixelByPixelUnderAnyClip) {
    // Sources and targets of many shapes, part outside the canvas, under a clip: every pixel is
    // what the rule gives (source column floor(i * S / D), row likewise) or untouched.
    std::vector<std::uint32_t> source(7 * 5);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = 0x80000000u | static_cast<std::uint32_t>(i * 2654435761u % 0xFFFFFF);
    struct Shape {
        int sw, sh;
        Rect target;
    } shapes[] = {{7, 5, {-3, -2, 20, 17}}, {1, 1, {2, 3, 30, 19}}, {1, 5, {0, 0, 33, 21}}, {7, 1, {5, 5, 6, 40}},
                  {3, 2, {10, -4, 31, 9}},  {7, 5, {4, 4, 11, 9}},   {2, 4, {-8, 6, 40, 7}}};
    for (const Shape& shape : shapes) {
        // The stride stays 7 for all shapes, so narrower views must skip the unused words at the
        // end of a row.
        const ImageView view{source.data(), shape.sw, shape.sh, 7};
        for (const bool blend : {false, true}) {
            Canvas drawn(32, 20);
            drawn.clear(0x00405060u);
            drawn.saveClip();
            // These edges reappear as the limits 1, 29, 2 and 18 in the expectation below; change
            // both together.
            drawn.intersectClip({1, 2, 29, 18});
            if (blend) {
                drawn.alphaBlend(view, shape.target, 200, false);
            } else {
                drawn.stretchNearest(view, shape.target);
            }
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 32; ++x) {
                    std::uint32_t expected = 0x00405060u;
                    const Rect& t = shape.target;
                    if (x >= std::max(1, t.left) && x < std::min(29, t.right) && y >= std::max(2, t.top) &&
                        y < std::min(18, t.bottom)) {
                        // The source position is measured from the target's own edge, not from the
                        // clipped one. For the target {-3, -2, 20, 17} the first drawn pixel (1,
                        // 2) takes column 4 * 7 / 23 = 1 and row 4 * 5 / 19 = 1, not 0 and 0.
                        const std::uint32_t src = view.at(static_cast<int>((x - t.left) * shape.sw / t.width()),
                                                          static_cast<int>((y - t.top) * shape.sh / t.height()));
                        expected = src;
                        if (blend) {
                            expected = 0;
                            for (int shift = 0; shift < 32; shift += 8) {
                                const std::uint32_t v = ((src >> shift & 0xFF) * 200 + (0x00405060u >> shift & 0xFF) * 55 + 127) / 255;
                                expected |= v << shift;
                            }
                        }
                    }
                    ASSERT_EQ(drawn.pixel(x, y), expected)
                        << shape.sw << "x" << shape.sh << (blend ? " blend" : " stretch") << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(Canvas, ClipIsSavedNarrowedAndRestoredInOrder) {
    Canvas canvas(6, 4);
    const auto fillAll = [&canvas](Rgb colour) { canvas.fillRect(canvas.bounds(), colour); };

    canvas.saveClip();
    canvas.intersectClip({1, 1, 4, 3});
    canvas.saveClip();
    canvas.intersectClip({3, 0, 9, 9});
    EXPECT_EQ(canvas.clip(), (Rect{3, 1, 4, 3}));
    fillAll(kInk);
    EXPECT_EQ(pictureOf(canvas, kLegend), (Picture{"......", "...#..", "...#..", "......"}));

    canvas.restoreClip();
    canvas.line({0, 2}, {6, 2}, kPaper);  // lines honour the clip too
    EXPECT_EQ(pictureOf(canvas, kLegend), (Picture{"......", "...#..", ".ooo..", "......"}));

    canvas.restoreClip();
    EXPECT_EQ(canvas.clip(), canvas.bounds());
    // Two saves have been matched by two restores, so a third has nothing to return to.
    EXPECT_THROW(canvas.restoreClip(), std::logic_error);

    {
        // ClipScope restores the clip when the block ends, which the check after the block
        // confirms.
        ClipScope scope(canvas);
        canvas.intersectClip({10, 10, 20, 20});  // outside the surface: nothing is drawable
        EXPECT_TRUE(canvas.clip().empty());
        fillAll(kPaper);
        const std::uint32_t one = 0xFFFFFFFFu;
        canvas.alphaBlend(ImageView{&one, 1, 1, 1}, canvas.bounds(), 255, true);
    }
    EXPECT_EQ(canvas.clip(), canvas.bounds());
    EXPECT_EQ(pictureOf(canvas, kLegend), (Picture{"......", "...#..", ".ooo..", "......"}));
}

TEST(Canvas, DrawsIntoBorrowedPixelsWithinItsWidthOnly) {
    std::vector<std::uint32_t> pixels(4 * 2, 0xEEEEEEEEu);  // stride 4, width 3: one padding word a row
    Canvas canvas(pixels, 3, 2, 4);
    canvas.fillRect({-5, -5, 50, 50}, kInk);
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{pixelOf(kInk), pixelOf(kInk), pixelOf(kInk), 0xEEEEEEEEu,
                                                  pixelOf(kInk), pixelOf(kInk), pixelOf(kInk), 0xEEEEEEEEu}));
    // A width above the stride is refused, and so is a buffer too short: 3 rows of stride 4 need
    // more than its 8 words.
    EXPECT_THROW(Canvas(pixels, 5, 2, 4), std::invalid_argument);
    EXPECT_THROW(Canvas(pixels, 3, 3, 4), std::invalid_argument);
}

TEST(PngWriter, WritesAValidFramingOfTheImage) {
    const std::vector<std::uint32_t> pixels{0x00FF0000u, 0xFF00FF00u};
    const auto png = fixtures::encodePng(ImageView::of(pixels, 2, 1));
    // These are 8 bytes of signature, 25 of the IHDR chunk and 12 of IEND; the assertion also
    // makes the step back from the end below valid.
    ASSERT_GT(png.size(), 8u + 25u + 12u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // The IEND chunk and its well-known check value close the file.
    const std::vector<std::uint8_t> iend{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    EXPECT_TRUE(std::equal(iend.begin(), iend.end(), png.end() - 12));
    // Raw scan line: filter byte, then red, green, blue of each pixel (alpha left out).
    const std::vector<std::uint8_t> scan{0, 0xFF, 0, 0, 0, 0xFF, 0};
    // The bytes can be found in this form only while the encoder stores the pixel data
    // uncompressed.
    EXPECT_NE(std::search(png.begin(), png.end(), scan.begin(), scan.end()), png.end());
}

}  // namespace
}  // namespace morvath

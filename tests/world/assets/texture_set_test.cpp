/*
 * Checks how a bundle file becomes a set of decoded images and the rectangles that refer to them.
 * Texture pages, palettes and rectangle lists are chunks paired by a shared page identifier; pages
 * are combined with their palettes into images stored under a numeric key, and rectangles carry
 * the key of their image. Colour conversion, transparency, pixel lookup and load failures are then
 * checked through the finished set.
 */
#include "world/assets/texture_set.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/temp_root.h"
#include "fixtures/texture_bundle_builder.h"

namespace morvath {
namespace {

using fixtures::Bytes;
using fixtures::TextureBundleBuilder;
using fixtures::TextureRectRecord;
using testing::errorOf;

// Builds a 16-colour palette whose entry 0 stands apart from the other fifteen, so a pixel tells
// whether its index was 0. Words hold red in the low five bits, then green, then blue; the default
// 0x001F is pure red.
std::vector<std::uint16_t> palette16(std::uint16_t first, std::uint16_t rest = 0x001F) {
    std::vector<std::uint16_t> p(16, rest);
    p[0] = first;
    return p;
}

// Gives back a set that is used after the temporary root has gone out of scope, so pixel reads
// must work from memory and not from the bundle file. A colour key of -1 matches no palette index
// and turns the key off.
TextureSet loaded(const Bytes& bundle, int colourKey = -1) {
    fixtures::TempRoot root;
    TextureSet set;
    set.load(root.write("t.bnd", bundle), colourKey);
    return set;
}

TEST(TextureSet, FourBitPageGivesOneImagePerPaletteAndRectanglesNameThem) {
    // The page alternates index 0 and 1 by column. The second rectangle's palette is a parameter
    // so that the same bundle can be valid with 1 and broken with 2, as palettes 0 and 1 are the
    // ones present.
    const auto bundle = [](std::uint16_t rectPalette) {
        return TextureBundleBuilder()
            .page4("00", fixtures::pageIndices([](int x, int) { return static_cast<std::uint8_t>(x & 1); }))
            .palettes("00", {palette16(0x7FFF, 0x03E0), palette16(0x001F, 0x7C00)})
            .rectangles("00", {{10, 20, 31, 15, 0}, {0, 0, 255, 255, rectPalette}})
            .build();
    };
    const TextureSet set = loaded(bundle(1));
    ASSERT_EQ(set.images.size(), 2u);
    EXPECT_TRUE(set.images.contains(0) && set.images.contains(1));
    // Even pixels in the low nibble: index 0 at x = 0, index 1 at x = 1.
    EXPECT_EQ(set.pixel(0, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(set.pixel(0, 1, 0), 0xFF00FF00u);
    // Key 1 is the same page seen through the second palette: red 0x001F at even columns and blue
    // 0x7C00 at odd ones.
    EXPECT_EQ(set.pixel(1, 0, 7), 0xFFFF0000u);
    EXPECT_EQ(set.pixel(1, 1, 7), 0xFF0000FFu);
    ASSERT_EQ(set.rectangles.size(), 2u);
    EXPECT_EQ(set.rectangles[0].key, 0u);
    EXPECT_EQ(set.rectangles[0].x, 10u);
    EXPECT_EQ(set.rectangles[0].y, 20u);
    // Records store the size less one, so 31 means 32 and the largest byte value, 255, means a
    // full 256.
    EXPECT_EQ(set.rectangles[0].width, 32u);
    EXPECT_EQ(set.rectangles[0].height, 16u);
    EXPECT_EQ(set.rectangles[1].key, 1u);
    EXPECT_EQ(set.rectangles[1].width, 256u);

    fixtures::TempRoot root;
    TextureSet broken;
    // The first rectangle is still good in this bundle, and the failure comes at the second, after
    // there has been something to build.
    EXPECT_EQ(errorOf([&] { broken.load(root.write("b.bnd", bundle(2)), -1); }), "Texture rectangle palette missing");
    EXPECT_TRUE(broken.images.empty() && broken.rectangles.empty()) << "a failed load leaves nothing half-built";
}

// The rectangle asks for palette 77 although there is one palette; on a 4-bit page that would be
// an error, here it is ignored.
TEST(TextureSet, EightBitPagesIgnoreRectanglePalettesAndKeyByPageNumber) {
    const TextureSet set = loaded(TextureBundleBuilder()
                                      .page8("03", fixtures::uniformPage(200))
                                      .palettes("03", {std::vector<std::uint16_t>(256, 0x0421)})
                                      .rectangles("03", {{1, 2, 3, 4, 77}})
                                      .build());
    ASSERT_EQ(set.rectangles.size(), 1u);
    // The page number sits above the low eight bits, so page 03 gives 768, with no trace of the
    // 77.
    EXPECT_EQ(set.rectangles[0].key, 3u << 8);
    // 0x0421 has the value 1 in all three channels, and 1 widens to 8.
    EXPECT_EQ(set.pixel(3u << 8, 9, 9), 0xFF080808u);
}

// The table is x * 255 / 31 rounded down: 5 gives 41 and 30 gives 246. Repeating the top bits
// instead would give 247 for 30, so that common shortcut does not match.
TEST(TextureSet, FiveBitChannelsWidenToTheTable) {
    const std::uint32_t expected[32] = {0,   8,   16,  24,  32,  41,  49,  57,  65,  74,  82,
                                        90,  98,  106, 115, 123, 131, 139, 148, 156, 164, 172,
                                        180, 189, 197, 205, 213, 222, 230, 238, 246, 255};
    for (std::uint16_t x = 0; x < 32; ++x) {
        SCOPED_TRACE(x);
        // Bit 15 keeps x = 0 away from the word 0x0000, which means transparent black; the shift
        // and mask then single out one channel.
        EXPECT_EQ((textureColour(static_cast<std::uint16_t>(x | 0x8000)) >> 16) & 0xFF, expected[x]);
        EXPECT_EQ((textureColour(static_cast<std::uint16_t>((x << 5) | 0x8000)) >> 8) & 0xFF, expected[x]);
        EXPECT_EQ(textureColour(static_cast<std::uint16_t>((x << 10) | 0x8000)) & 0xFF, expected[x]);
    }
}

// The colour key is compared with the palette index, not with the colour, and yields 0 outright.
// Without it transparency depends on the word: 0x0000 and magenta lose their alpha, with bit 15
// deciding for black but not for magenta. 0x7C1E has red 30 and blue 31, hence 0xF6 and 0xFF, and
// stays opaque.
TEST(TextureSet, TransparencyRules) {
    struct Case {
        const char* name;
        std::uint16_t colour;
        int colourKey;
        std::uint32_t pixel;
    } cases[] = {
        {"colour key index gives 0 even for a visible colour", 0x7FFF, 0, 0},
        {"no colour key shows index 0", 0x7FFF, -1, 0xFFFFFFFF},
        {"0x0000 is transparent black", 0x0000, -1, 0x00000000},
        {"0x8000 is opaque black", 0x8000, -1, 0xFF000000},
        {"magenta is transparent and keeps its colour", 0x7C1F, -1, 0x00FF00FF},
        {"magenta with bit 15 is still transparent", 0xFC1F, -1, 0x00FF00FF},
        {"near-magenta is opaque", 0x7C1E, -1, 0xFFF600FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is filled with index 0, so the pixel shows palette entry 0, the one that the
        // case sets.
        const TextureSet set = loaded(TextureBundleBuilder()
                                          .page4("00", fixtures::uniformPage(0))
                                          .palettes("00", {palette16(c.colour)})
                                          .build(),
                                      c.colourKey);
        EXPECT_EQ(set.pixel(0, 100, 100), c.pixel);
    }
}

// A single white pixel at column 0, row 255 makes the clamping visible: (-5, 300) must land on it,
// while (300, -1) lands on black at (255, 0). An unknown key gives opaque magenta, unlike the
// transparent magenta of a palette colour.
TEST(TextureSet, PixelReadsClampAndUnknownKeysAreMagenta) {
    const TextureSet set = loaded(TextureBundleBuilder()
                                      .page8("00", fixtures::pageIndices([](int x, int y) {
                                          return static_cast<std::uint8_t>(x == 0 && y == 255 ? 1 : 0);
                                      }))
                                      .palettes("00", {[] {
                                          std::vector<std::uint16_t> p(256, 0x8000);
                                          p[1] = 0x7FFF;
                                          return p;
                                      }()})
                                      .build());
    EXPECT_EQ(set.pixel(0, -5, 300), 0xFFFFFFFFu) << "column 0, row 255";
    EXPECT_EQ(set.pixel(0, 0, 255), 0xFFFFFFFFu);
    EXPECT_EQ(set.pixel(0, 1, 255), 0xFF000000u);
    EXPECT_EQ(set.pixel(0, 300, -1), 0xFF000000u);
    EXPECT_EQ(set.pixel(5, 0, 0), 0xFFFF00FFu);
}

// A 4-bit page packs 256 x 256 pixels into 32768 bytes, so 32769 fits no page format. One
// 16-colour palette takes 4 bytes of count and 32 of colours, 36 in all; a count of 2 would need
// 68. A rectangle list is tied to a page through its records, so an empty list for page 07 passes
// where one record for page 01 fails.
TEST(TextureSet, MalformedBundles) {
    // Returns a fresh builder by value, so chunks that one case adds do not carry over into the
    // next.
    const auto page4 = [] { return TextureBundleBuilder().page4("00", fixtures::uniformPage(1)); };
    // One byte less than the smallest palette chunk, which is reported as missing, not as
    // truncated, even though its count says 1.
    Bytes cl35(35, 0);
    cl35[0] = 1;
    Bytes cl36(36, 0);
    cl36[0] = 1;
    struct Case {
        const char* name;
        Bytes bundle;
        std::string error;
    } cases[] = {
        {"palette chunk missing", page4().build(), "Texture palette missing"},
        {"palette chunk of 35 bytes", page4().chunk("CL00", cl35).build(), "Texture palette missing"},
        {"palette chunk of 36 bytes, count 1, 4-bit page", page4().chunk("CL00", cl36).build(), "(no error)"},
        {"page of another size",
         TextureBundleBuilder().chunk("TP00", Bytes(32769)).palettes("00", {palette16(1)}).build(),
         "Unexpected texture page extent"},
        {"palette count 0", page4().chunk("CL00", Bytes(36, 0)).build(), "Truncated texture palettes"},
        {"8-bit page with a 16-colour palette",
         TextureBundleBuilder().page8("00", fixtures::uniformPage(1)).palettes("00", {palette16(1)}).build(),
         "Truncated texture palettes"},
        {"count says two palettes, one present",
         page4().chunk("CL00", [] { Bytes b(36, 0); b[0] = 2; return b; }()).build(), "Truncated texture palettes"},
        {"rectangle chunk of one byte",
         page4().palettes("00", {palette16(1)}).chunk("BX00", {1}).build(), "Truncated texture descriptor"},
        {"rectangle count past the chunk",
         page4().palettes("00", {palette16(1)}).chunk("BX00", {2, 0, 0, 0, 0, 0, 0, 0}).build(),
         "Invalid BX texture rectangles"},
        {"rectangles of a page that does not exist",
         page4().palettes("00", {palette16(1)}).rectangles("01", {{}}).build(), "out_of_range"},
        {"rectangle list without records needs no page",
         page4().palettes("00", {palette16(1)}).rectangles("07", {}).build(), "(no error)"},
        {"page identifier without digits",
         TextureBundleBuilder().chunk("TPxy", Bytes(32768)).build(), "invalid_argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Failures raised as standard exceptions are expected under their type name, such as
        // out_of_range, and the loader's own under their message.
        EXPECT_EQ(errorOf([&] { loaded(c.bundle); }), c.error);
    }
}

// The first bundle leaves two images and a rectangle behind, and the second has one image on
// another page and no rectangles, so anything kept from the first load changes a count.
TEST(TextureSet, ALaterLoadReplacesEverything) {
    fixtures::TempRoot root;
    const auto first = root.write("a.bnd", TextureBundleBuilder()
                                               .page4("01", fixtures::uniformPage(0))
                                               .palettes("01", {palette16(1), palette16(2)})
                                               .rectangles("01", {{}})
                                               .build());
    const auto second = root.write("b.bnd", TextureBundleBuilder()
                                                .page8("02", fixtures::uniformPage(0))
                                                .palettes("02", {std::vector<std::uint16_t>(256, 1)})
                                                .build());
    TextureSet set;
    set.load(first, -1);
    EXPECT_EQ(set.images.size(), 2u);
    set.load(second, -1);
    ASSERT_EQ(set.images.size(), 1u);
    // Page 02 gives key 512, which the first bundle's page 01 could not have supplied.
    EXPECT_TRUE(set.images.contains(2u << 8));
    EXPECT_TRUE(set.rectangles.empty());
}

}  // namespace
}  // namespace morvath

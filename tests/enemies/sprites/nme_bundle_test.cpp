/*
 * Checks the parser for enemy sprite bundles: colour conversion, palette and section chunks,
 * broken files, and finding and reading a bundle on disc. Most bundles are assembled in memory by
 * the fixture writer, so a test can choose chunk order, identifiers and false lengths freely.
 * Failures are compared by their text through errorOf.
 */
#include "enemies/sprites/nme_bundle.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/nme_bundle_writer.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

using fixtures::Bytes;
using fixtures::ByteWriter;
using fixtures::NmeBundleWriter;

// Builds a full palette payload of 256 colours at two bytes each, 512 bytes in all, with the given
// colours first and 0 for the rest. The list must not exceed 256 entries, because std::copy does
// not check the room in its target.
Bytes paletteOf(std::initializer_list<std::uint16_t> first) {
    std::vector<std::uint16_t> colours(256, 0);
    std::copy(first.begin(), first.end(), colours.begin());
    ByteWriter w;
    for (const auto c : colours) w.u16(c);
    return w.take();
}

// Each five-bit channel is scaled by 255 / 31 with the fraction dropped, and the channel order is
// reversed: 0x7C00 has 31 in bits 10-14, which becomes 0xFF in the lowest byte, the blue of ARGB.
TEST(NmeBundle, ConsoleColoursBecomeOpaqueArgb) {
    struct Case {
        std::uint16_t colour;
        std::uint32_t argb;
    } cases[] = {
        {0x7FFF, 0xFFFFFFFF},  // white
        {0x8000, 0xFF000000},  // bit 15 ignored: opaque black
        {0x0000, 0xFF000000},  // entry colour 0 is opaque too
        {0x001F, 0xFFFF0000},  // red in bits 0-4
        {0x03E0, 0xFF00FF00},
        {0x7C00, 0xFF0000FF},
        {0x0001, 0xFF080000},  // 255 / 31 = 8.2 -> 8
        {0x0010, 0xFF830000},  // 16 * 255 / 31 = 131.6 -> 131
    };
    for (const Case& c : cases) EXPECT_EQ(consoleColourToArgb(c.colour), c.argb) << std::hex << c.colour;
}

TEST(NmeBundle, ReadsPaletteAndNumberedSectionsWithOddLengths) {
    // Section 2 comes before section 0 in the file, so the checks below show that the number in
    // the identifier, not the file order, decides a section's place. The highest number, 2, gives
    // three entries.
    const Bytes file = NmeBundleWriter()
                           .chunk("C000", paletteOf({0x0000, 0x7FFF}))
                           .section(2, Bytes{1, 2, 3})  // odd: a pad byte follows
                           .chunk("XTRA", Bytes{9})
                           .section(0, Bytes{4, 5, 6, 7, 8})
                           .build();
    const NmeBundle b = parseNmeBundle(file);
    ASSERT_TRUE(b.palette.has_value());
    EXPECT_EQ(b.palette->size(), 256u);
    EXPECT_EQ((*b.palette)[1], 0xFFFFFFFFu);
    ASSERT_EQ(b.sections.size(), 3u);
    EXPECT_EQ(b.sections[0], (Bytes{4, 5, 6, 7, 8}));
    EXPECT_TRUE(b.sections[1].empty()) << "a number never given stays an empty section";
    EXPECT_EQ(b.sections[2], (Bytes{1, 2, 3})) << "the pad byte is not part of the section";
}

TEST(NmeBundle, ChunkRulesByFirstIdentifierByte) {
    // Only the first byte names the kind of chunk; a short 'C' chunk is passed over, a later
    // palette and a repeated section replace the earlier ones, a tail under 8 bytes is ignored.
    const Bytes file = NmeBundleWriter()
                           .chunk("CLUT", paletteOf({0x001F}))
                           .chunk("C001", Bytes(510, 0xFF))
                           .chunk("Cxyz", paletteOf({0x03E0}))
                           .section(1, Bytes{1})
                           .chunk("F  1", Bytes{2, 2})  // leading blanks before the digits
                           .chunk("F+3x", Bytes{3})     // a sign, digits up to the first other byte
                           .build();
    // These seven bytes begin like a section chunk but are one short of an eight-byte header, so
    // they must neither fail the parse nor add a section.
    Bytes withTail = file;
    withTail.insert(withTail.end(), {'F', '0', '0', '0', 0, 0, 0});
    const NmeBundle b = parseNmeBundle(withTail);
    // Green comes from the last full palette. The CLUT red was replaced, and the 510 bytes of C001
    // are two short of 256 colours, so they did not count.
    EXPECT_EQ((*b.palette)[0], 0xFF00FF00u);
    ASSERT_EQ(b.sections.size(), 4u);
    EXPECT_EQ(b.sections[1], (Bytes{2, 2}));
    EXPECT_EQ(b.sections[3], (Bytes{3}));
    EXPECT_FALSE(parseNmeBundle(NmeBundleWriter().section(0, {1}).build()).palette.has_value());
}

TEST(NmeBundle, RejectsBrokenFiles) {
    // The huge length plus its eight header bytes is 0 in 32 bits, so that row catches a bounds
    // check whose sum wraps round.
    struct Case {
        const char* name;
        Bytes file;
        const char* error;
    } cases[] = {
        {"under 12 bytes", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 0, 0, 0, 0}, "Invalid enemy FORM"},
        {"not a FORM", ByteWriter().text("RIFF").zeros(8).take(), "Invalid enemy FORM"},
        {"chunk past the end", NmeBundleWriter().rawChunk("F000", 5, Bytes{1, 2, 3, 4}).build(),
         "Enemy chunk exceeds bundle"},
        {"huge length", NmeBundleWriter().rawChunk("F000", 0xFFFFFFF8, Bytes{}).build(), "Enemy chunk exceeds bundle"},
        {"section 100", NmeBundleWriter().chunk("F100", Bytes{1}).build(), "Enemy section index out of range"},
        {"negative section", NmeBundleWriter().chunk("F-01", Bytes{1}).build(), "Enemy section index out of range"},
        {"section without digits", NmeBundleWriter().chunk("FRAM", Bytes{1}).build(), "invalid_argument"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testing::errorOf([&] { parseNmeBundle(c.file); }), c.error) << c.name;
    }
    EXPECT_EQ(parseNmeBundle(NmeBundleWriter().build()).sections.size(), 0u) << "a bare header is a bundle";
}

TEST(NmeBundle, FileErrorsNameTheBundle) {
    fixtures::TempRoot root;
    const auto path = nmeBundlePath(root.path(), "GUARD");
    EXPECT_EQ(path, root.discFolder() / "NME" / "GUARD.BND");
    EXPECT_EQ(testing::errorOf([&] { readNmeBundle(path); }), "Missing enemy asset: " + path.string());
    // The file is written after the failed read, so the same path first gives the error and then
    // the data. It also ties the helper's path to the folder layout of an installation.
    root.write("GameData/PS1/CD/NME/GUARD.BND", NmeBundleWriter().section(0, {7}).build());
    EXPECT_EQ(readNmeBundle(path).sections.at(0), (Bytes{7}));
}

}  // namespace
}  // namespace morvath

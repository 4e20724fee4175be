/*
 * Checks how weapon graphics are decoded from bundles built in memory. A bundle goes from the
 * writer through parse into chunks looked up by name; one chunk gives the palette, and a group of
 * frame records is matched against the frame chunks before a record is turned into pixels. The
 * records carry offsets that the writer reports for one chunk, so they make sense only together
 * with a chunk laid out the same way. Failures are compared by exception type or by exact message.
 */
#include "enemies/weapons/weapon_bundle.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/weapon_armoury.h"
#include "original/image/player_control_memory.h"

namespace morvath {
namespace {

using fixtures::WeaponBundleWriter;
using testing::errorOf;

FormChunks parse(const fixtures::Bytes& bytes) { return parseFormChunks(bytes, "weapon"); }

TEST(WeaponPalette, ChannelsBecomeSixBitValuesAndPixelsWidenThemByFour) {
    std::vector<std::uint16_t> colours(256, 0);
    colours[1] = 0x7FFF;                          // white
    // Red sits in the low five bits. Entry 2 starts at palette byte 6, and its values 2, 32 and 63
    // times four give the 08, 80 and FC of the pixel below.
    colours[2] = 1 | (16 << 5) | (31 << 10);      // red 1, green 16, blue 31
    const auto palette = weaponPalette(parse(WeaponBundleWriter().palette(colours).build()));
    ASSERT_EQ(palette.size(), 768u);
    EXPECT_EQ(palette[3], 63);  // (31 * 133245) >> 16
    EXPECT_EQ(palette[6], 2);   // (1 * 133245) >> 16
    EXPECT_EQ(palette[7], 32);
    EXPECT_EQ(palette[8], 63);
    // Entry 0 is black here, yet the alpha is 0 too: index 0 means a transparent pixel, not an
    // opaque black one.
    EXPECT_EQ(weaponPixelColour(palette, 0), 0u);
    EXPECT_EQ(weaponPixelColour(palette, 1), 0xFFFCFCFCu);
    EXPECT_EQ(weaponPixelColour(palette, 2), 0xFF0880FCu);
    // 64 times four is 256, one more than a byte holds, so the widening must stop at 255.
    std::vector<std::uint8_t> bright(768, 64);
    EXPECT_EQ(weaponPixelColour(bright, 5), 0xFFFFFFFFu) << "64 and above give 255";
}

TEST(WeaponPalette, MissingOrShortPaletteChunkFails) {
    const auto noPalette = parse(WeaponBundleWriter().frames("F000", {fixtures::patternFrame(4, 4, 0)}).build());
    try {
        weaponPalette(noPalette);
        FAIL() << "no C000";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "map::at:  key not found");
    }
    // 510 bytes are 255 two-byte colours, one short of a full palette.
    const auto shortPalette = parse(WeaponBundleWriter().paletteBytes(fixtures::Bytes(510, 1)).build());
    EXPECT_THROW(weaponPalette(shortPalette), std::out_of_range);
}

// The distance is counted in 12-byte records: 1036 - 1000 = 36 gives 3. A distance that is zero,
// negative or no multiple of 12 falls back to 1.
TEST(WeaponFrameGroup, SizeCountsWholeRecordsUpToThirtyTwo) {
    struct Case {
        const char* name;
        std::uint32_t group, program, expected;
    } cases[] = {
        {"three records", 1000, 1036, 3},
        {"program not a whole record away", 1000, 1037, 1},
        {"program before the group", 1000, 988, 1},
        {"program at the group", 1000, 1000, 1},
        {"forty records tested on 32", 1000, 1000 + 40 * 12, 32},
    };
    for (const auto& c : cases) EXPECT_EQ(WeaponFrameGroup::size(c.group, c.program), c.expected) << c.name;
}

TEST(WeaponFrames, TheFirstChunkThatDecodesTheWholeGroupIsUsed) {
    const auto a = fixtures::patternFrame(10, 6, 3);
    const auto b = fixtures::patternFrame(7, 9, 50);
    std::vector<std::uint32_t> offsets;
    const auto chunks = parse(WeaponBundleWriter()
                                  .palette(fixtures::weaponColours())
                                  .frames("F000", {a}, nullptr)        // holds the first frame only
                                  .frames("F002", {a, b}, &offsets)
                                  .frames("F003", {a, b}, nullptr)
                                  .build());
    // The offsets come from F002. F000 has no second frame, so the search passes it; F003 holds
    // the same frames but comes later.
    WeaponFrameGroup group;
    group.records = {{a.x, a.y, a.width, a.height, offsets[0]}, {b.x, b.y, b.width, b.height, offsets[1]}};
    EXPECT_EQ(findWeaponFrameChunk(chunks, group), "F002");

    const auto sprite = decodeWeaponFrame(chunks.at("F002"), group.records[1], weaponPalette(chunks));
    ASSERT_EQ(sprite.pixels.size(), 63u);
    EXPECT_EQ(sprite.width, 7u);
    EXPECT_EQ(sprite.x, b.x);
    EXPECT_EQ(sprite.y, b.y);
    const auto palette = weaponPalette(chunks);
    for (std::size_t i = 0; i < b.indices.size(); ++i) {
        ASSERT_EQ(sprite.pixels[i], weaponPixelColour(palette, b.indices[i])) << i;
    }

    // No chunk yields 900 pixels here, so this one record rejects them all, although the first two
    // still fit F002.
    group.records.push_back({0, 0, 30, 30, 0});
    EXPECT_EQ(errorOf([&] { findWeaponFrameChunk(chunks, group); }),
              "Weapon frame group does not match selected weapon bundle");
}

TEST(WeaponFrames, FrameSizesOutsideOneTo65536PixelsFail) {
    const fixtures::Bytes raw(65536 * 2, 1);
    const std::vector<std::uint8_t> palette(768, 10);
    struct Case {
        const char* name;
        std::uint16_t width, height;
        const char* error;
    } cases[] = {
        {"no width", 0, 5, "Invalid weapon frame size"},
        {"no height", 5, 0, "Invalid weapon frame size"},
        {"256 x 256 is the largest", 256, 256, "(no error)"},
        {"one pixel more", 257, 256, "Invalid weapon frame size"},
    };
    for (const auto& c : cases) {
        const SpriteFrameRecord record{0, 0, c.width, c.height, 0};
        const std::vector<std::uint8_t> data(std::size_t{c.width} * c.height, 1);
        EXPECT_EQ(errorOf([&] { decodeWeaponFrame(data, record, palette); }), c.error) << c.name;
    }
}

}  // namespace
}  // namespace morvath

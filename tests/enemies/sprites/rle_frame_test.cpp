/*
 * Checks the run-length frame decoder with hand-made streams, with streams that do not decode, and
 * with a round trip through the fixture encoder. The upper six bits of a code byte are the palette
 * index and the lower two the run length; a length of 0 means that the next byte holds it, and a 0
 * there ends the frame.
 */
#include "enemies/sprites/rle_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/error_of.h"
#include "fixtures/nme_bundle_writer.h"

namespace morvath {
namespace {

using Bytes = std::vector<std::uint8_t>;

// In the fifth row 0x09 is 2 * 4 + 1, one pixel of index 2, and 0x0D is 3 * 4 + 1, one pixel of
// index 3; 0x04 then asks for a count byte, and its 0 ends the frame.
TEST(RleFrame, DecodesRunsUpToTheEndMark) {
    struct Case {
        const char* name;
        Bytes section;
        std::uint32_t start, size;
        Bytes expected;
    } cases[] = {
        {"code 05 is one pixel of index 1", {0x05, 0x00, 0x00}, 0, 1, {1}},
        {"04 03 is three pixels of index 1", {0x04, 0x03, 0x00, 0x00}, 0, 3, {1, 1, 1}},
        {"00 00 ends an empty frame", {0x00, 0x00, 0x09, 0x09, 0x09, 0x09, 0x09}, 0, 0, {}},
        {"count 3 in the code byte", {0xFF, 0x00, 0x00}, 0, 3, {63, 63, 63}},
        {"a count byte of 0 after any value ends", {0x09, 0x0D, 0x04, 0x00}, 0, 2, {2, 3}},
        {"decoding starts at the frame's offset", {0x77, 0x77, 0x0A, 0x00, 0x00}, 2, 2, {2, 2}},
        {"a long run takes its count from the next byte", {0x08, 200, 0x00, 0x00}, 0, 200, Bytes(200, 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeRleFrame(c.section, c.start, c.size), c.expected) << c.name;
    }
}

// The tail is the part of the section from start to its end, and it may exceed the size by up to
// three bytes. In the fourth row 0x07 is a run of three where two pixels are wanted, but the tail
// of 3 still holds 2 raw bytes.
TEST(RleFrame, FallsBackToRawBytesWhenTheTailHoldsTheFrame) {
    struct Case {
        const char* name;
        Bytes section;
        std::uint32_t start, size;
        std::string expected;  // the raw bytes, or the error
    } cases[] = {
        {"too few pixels before the end mark, tail == size", {0x05, 0x00, 0x00}, 0, 3, "raw"},
        {"too few pixels, tail == size + 3", {0x05, 0x00, 0x00, 0x01, 0x02, 0x03}, 0, 3, "raw"},
        {"too few pixels, tail == size + 4", {0x05, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04}, 0, 3,
         "PS1 RLE frame dimensions do not match data"},
        {"a run past the size stops the walk", {0x07, 0x20, 0x30}, 0, 2, "raw"},
        {"no end mark, the section runs out", {0x05, 0x05}, 0, 5, "PS1 RLE frame dimensions do not match data"},
        {"a count byte beyond the section", {0x04}, 0, 1, "raw"},
        {"start past the section's end", {0x05, 0x00, 0x00}, 4, 1, "PS1 RLE frame dimensions do not match data"},
        {"start at the end, nothing wanted, no end mark", {0x05}, 1, 0, "raw"},
    };
    for (const Case& c : cases) {
        const std::string error = testing::errorOf([&] { decodeRleFrame(c.section, c.start, c.size); });
        if (c.expected == "raw") {
            ASSERT_EQ(error, "(no error)") << c.name;
            // In a raw row start + size must lie within the section, or this copy would run past
            // its end.
            const Bytes raw(c.section.begin() + c.start, c.section.begin() + c.start + c.size);
            EXPECT_EQ(decodeRleFrame(c.section, c.start, c.size), raw) << c.name;
        } else {
            EXPECT_EQ(error, c.expected) << c.name;
        }
    }
}

TEST(RleFrame, ReadsWhatTheFixtureEncoderWrites) {
    Bytes pixels;
    // Gives 100 runs of seven pixels. Seven does not fit the two length bits, so these runs need a
    // count byte, and the modulo keeps the index within six bits.
    for (int i = 0; i < 700; ++i) pixels.push_back(static_cast<std::uint8_t>((i / 7) % 64));
    pixels.insert(pixels.end(), 600, 5);  // a run longer than one count byte
    EXPECT_EQ(decodeRleFrame(fixtures::rleEncode(pixels), 0, static_cast<std::uint32_t>(pixels.size())), pixels);
}

}  // namespace
}  // namespace morvath

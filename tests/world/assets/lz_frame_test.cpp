/*
 * Checks the decompressor for a frame that starts at an offset in a chunk and must come out at a
 * given size. If the bytes left after the offset equal that size, they are copied as they are;
 * otherwise they are read as groups of up to eight items, a flag byte and then literals or copies
 * from earlier output, until an end item. The streams are therefore built with a length that
 * differs from the frame size, or the decoding under test would be bypassed.
 */
#include "world/assets/lz_frame.h"

#include <gtest/gtest.h>

#include <numeric>

#include "fixtures/error_of.h"
#include "fixtures/lz_frame_writer.h"

namespace morvath {
namespace {

using fixtures::Bytes;
using fixtures::LzFrameWriter;
using testing::errorOf;

TEST(LzFrame, RawFramesPassThrough) {
    // Three bytes before the frame; the remaining four equal the size, and would also parse as
    // a stream (flag 0: four literals), yet they are taken as they stand.
    const Bytes chunk{9, 9, 9, 0x00, 1, 2, 3};
    EXPECT_EQ(decompressLzFrame(chunk, 3, 4), (Bytes{0x00, 1, 2, 3}));
    // From offset 0 the same chunk has seven bytes left, which again equals the size asked for.
    EXPECT_EQ(decompressLzFrame(chunk, 0, 7), chunk);
}

// Copies run byte by byte and may read what they have just written: after 4, 5 a copy of 3 from 2
// back takes 4, 5 and then the new 4. A short copy yields two bytes, so from 160 back it appends 0
// and 1. Long copies are tested at 8 and 263, the ends of a range of 256 lengths.
TEST(LzFrame, ItemsExpand) {
    const std::uint8_t endWithLengthBits[] = {0x40, 0x00};
    const std::uint8_t endInLongRange[] = {0x50, 0x00};
    struct Case {
        const char* name;
        Bytes stream;
        Bytes frame;
        // Stays 0 in the rows that leave it out; the last row sets 2 to step over its two 0xEE
        // bytes.
        std::uint32_t start = 0;
    } cases[] = {
        {"literals", LzFrameWriter().literal(1).literal(2).end().build(), {1, 2}},
        {"short copy 0xFF repeats the last byte twice", LzFrameWriter().literal(7).shortCopy(1).end().build(), {7, 7, 7}},
        {"short copy from 160 back",
         [] {
             LzFrameWriter w;
             for (int i = 0; i < 160; ++i) w.literal(static_cast<std::uint8_t>(i));
             return w.shortCopy(160).end().build();
         }(),
         [] {
             Bytes b(160);
             std::iota(b.begin(), b.end(), 0);
             b.push_back(0);
             b.push_back(1);
             return b;
         }()},
        {"copy of 3, overlapping", LzFrameWriter().literal(4).literal(5).copy(2, 3).end().build(), {4, 5, 4, 5, 4}},
        {"copy of 7", LzFrameWriter().literal(6).copy(1, 7).end().build(), Bytes(8, 6)},
        {"long copy of 8", LzFrameWriter().literal(1).literal(2).longCopy(2, 8).end().build(), {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
        {"long copy of 263", LzFrameWriter().literal(3).longCopy(1, 263).end().build(), Bytes(264, 3)},
        {"more than eight items take a second flag byte",
         LzFrameWriter().literals(Bytes{1, 2, 3, 4, 5, 6, 7, 8}).copy(8, 3).end().build(), {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3}},
        // Distance 0 ends the frame whatever the length bits; the long form has no length byte then.
        {"end item with length bits", LzFrameWriter().literal(1).rawCopyItem(endWithLengthBits).build(), {1}},
        {"end item in the long copy range", LzFrameWriter().literal(1).rawCopyItem(endInLongRange).build(), {1}},
        {"stream after a start offset", LzFrameWriter().raw(Bytes{0xEE, 0xEE}).literal(5).shortCopy(1).end().build(), {5, 5, 5}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decompressLzFrame(c.stream, c.start, static_cast<std::uint32_t>(c.frame.size())), c.frame);
    }
}

TEST(LzFrame, CompressedFramesRoundTrip) {
    Bytes frame(64 * 48);
    // Runs of seven equal bytes that repeat after 35 give the compressor matches, and the extra 1
    // on each 64th byte breaks the rhythm: at i = 64 the value is 9 % 5 + 1 = 5.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>((i / 7) % 5 + (i % 64 == 0));
    const Bytes stream = fixtures::lzCompress(frame);
    // Has to hold before the round trip means anything, because a stream as long as the frame
    // would be returned unchanged as raw data.
    ASSERT_LT(stream.size(), frame.size());
    EXPECT_EQ(decompressLzFrame(stream, 0, static_cast<std::uint32_t>(frame.size())), frame);
}

// A full output does not finish a frame; the end item does. With eight literals and size 8 the
// group is used up, so the decoder asks for another flag byte and finds none. A copy is checked
// against both ends of the output: 1 + 4 bytes exceed a size of 4, and 2 back from a single byte
// starts before it. In the last row 264 bytes come out before the end item, far fewer than the
// size promises.
TEST(LzFrame, MalformedStreams) {
    // A long copy from distance 1 without its length byte. The distance must not be 0 here, since
    // that would make it an end item, which needs no third byte.
    const std::uint8_t longItemTwoBytes[] = {0x50, 0x01};
    const std::uint8_t copyItemOneByte[] = {0x10};
    struct Case {
        const char* name;
        Bytes stream;
        std::uint32_t start;
        std::uint32_t size;
        const char* error;
    } cases[] = {
        {"no data for the flag byte", {}, 0, 4, "Truncated enemy sprite"},
        {"start offset past the data", {0, 1, 2}, 9, 4, "Truncated enemy sprite"},
        {"literal past the data", Bytes{0x00, 5}, 0, 4, "Truncated enemy sprite"},
        {"copy item cut after its first byte", LzFrameWriter().literal(1).rawCopyItem(copyItemOneByte).build(), 0, 9,
         "Truncated enemy sprite"},
        {"long copy cut before its length", LzFrameWriter().literal(1).rawCopyItem(longItemTwoBytes).build(), 0, 20,
         "Truncated enemy sprite"},
        {"output full, then a literal", LzFrameWriter().literal(1).literal(2).literal(3).build(), 0, 2,
         "Enemy frame size mismatch"},
        {"output full at a group's end, then the data ends", LzFrameWriter().literals(Bytes(8, 1)).build(), 0, 8,
         "Truncated enemy sprite"},
        {"end item one byte short", LzFrameWriter().literal(1).literal(2).end().build(), 0, 3,
         "Enemy frame dimensions do not match data"},
        {"copy at output length 0", LzFrameWriter().shortCopy(1).end().build(), 0, 5, "Invalid enemy sprite match"},
        {"copy reaching before the output", LzFrameWriter().literal(1).copy(2, 3).end().build(), 0, 9,
         "Invalid enemy sprite match"},
        {"copy past the frame size", LzFrameWriter().literal(1).copy(1, 4).end().build(), 0, 4, "Invalid enemy sprite match"},
        {"a huge size with a tiny stream", LzFrameWriter().literal(1).build(), 0, 0xFFFFFFFFu, "Truncated enemy sprite"},
        {"long copy whose length passes 32-bit sizes",
         LzFrameWriter().literal(1).longCopy(1, 263).end().build(), 0, 0xFFFFFFFFu,
         "Enemy frame dimensions do not match data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { decompressLzFrame(c.stream, c.start, c.size); }), c.error);
    }
}

}  // namespace
}  // namespace morvath

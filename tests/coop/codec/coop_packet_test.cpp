/*
 * Checks the byte format of co-op packets by writing values, texts and arrays, comparing the bytes
 * with ones built by hand through ByteWriter, and reading them back with a CoopPacketReader. The
 * format carries no tags, so a reader has to ask for the same types in the order in which they
 * were appended. Texts and arrays put a 32-bit count first, which the reading side holds against a
 * maximum. A failed read must leave the reader's position where that read began, and the last test
 * applies this rule to thousands of damaged copies of one valid packet.
 */
#include "coop/codec/coop_packet.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "audio/kelvarin_audio.h"
#include "fixtures/byte_writer.h"
#include "fixtures/error_of.h"
#include "world/level/kelvarin_logic.h"
#include "world/level/level_objects.h"
#include "world/lighting/light_record.h"

namespace morvath::coop {
namespace {

using fixtures::ByteWriter;
using testing::errorOf;

TEST(CoopPacket, FixedWidthValuesAreLittleEndianBackToBackAndReadBackInOrder) {
    CoopPacket packet;
    writeCoop(packet, std::uint8_t{0xAB});
    writeCoop(packet, std::int16_t{-2});
    writeCoop(packet, std::uint32_t{0x01020304});
    writeCoop(packet, std::int64_t{-3});
    writeCoop(packet, 1.0f);
    writeCoop(packet, -0.5);
    const KelvarinAudio::ReplayCue cue{KelvarinAudio::ReplayCue::kPositioned, 7, 1024.0f, -96.5f};
    writeCoop(packet, cue);

    // Signed values appear as two's complement: -2 in 16 bits is 0xFFFE, and -3 in 64 bits is
    // 0xFFFFFFFD followed by 0xFFFFFFFF, low word first. The double -0.5 is 0xBFE0000000000000, so
    // its zero half comes first. The int16 starts at offset 1, so fields are not aligned.
    const auto expected = ByteWriter()
                              .u8(0xAB)
                              .u16(0xFFFE)
                              .u32(0x01020304)
                              .u32(0xFFFFFFFD).u32(0xFFFFFFFF)
                              .u32(0x3F800000)
                              .u32(0).u32(0xBFE00000)
                              .u32(1).u32(7).u32(0x44800000).u32(0xC2C10000)
                              .take();
    EXPECT_EQ(packet, expected) << "no padding, no tags: each field's bytes in order";

    CoopPacketReader reader(packet);
    EXPECT_EQ(reader.read<std::uint8_t>(), 0xAB);
    EXPECT_EQ(reader.read<std::int16_t>(), -2);
    EXPECT_EQ(reader.read<std::uint32_t>(), 0x01020304u);
    EXPECT_EQ(reader.read<std::int64_t>(), -3);
    EXPECT_EQ(reader.read<float>(), 1.0f);
    EXPECT_EQ(reader.read<double>(), -0.5);
    EXPECT_EQ(reader.read<KelvarinAudio::ReplayCue>(), cue);
    EXPECT_NO_THROW(reader.requireEnd());
}

TEST(CoopPacket, AFailedReadLeavesThePositionWhereItWas) {
    const auto bytes = ByteWriter().u32(5).u8(1).u8(2).u8(3).take();
    CoopPacketReader reader(bytes);
    reader.read<std::uint32_t>();
    // The first read took 4 of the 7 bytes, so this one is a byte short. It must fail before
    // moving, or the 16-bit read below would not see the bytes 1 and 2 that make 0x0201.
    EXPECT_EQ(errorOf([&] { reader.read<std::uint32_t>(); }), "Truncated co-op packet") << "3 bytes left";
    EXPECT_EQ(reader.position(), 4u);
    EXPECT_EQ(errorOf([&] { reader.requireEnd(); }), "Unexpected co-op packet data");
    EXPECT_EQ(reader.read<std::uint16_t>(), 0x0201) << "the bytes are still there to read";
}

TEST(CoopPacket, TextsRoundTripUpTo4096Bytes) {
    const std::string longest(4096, 'x');
    for (const std::string& text : {std::string(), std::string("L111LEV"), longest}) {
        CoopPacket packet;
        writeCoopText(packet, text);
        EXPECT_EQ(packet.size(), 4 + text.size()) << "a count and the bytes, no terminator";
        CoopPacketReader reader(packet);
        EXPECT_EQ(readCoopText(reader), text);
        EXPECT_NO_THROW(reader.requireEnd());
    }
    // The length is checked before the count is written, so the single byte 9 stays alone. The
    // packet limit behaves differently: there the count has already gone in when the text is
    // refused.
    CoopPacket packet{9};
    EXPECT_EQ(errorOf([&] { writeCoopText(packet, std::string(4097, 'x')); }), "Co-op text too long");
    EXPECT_EQ(packet, CoopPacket{9}) << "nothing is appended";
}

TEST(CoopPacket, TextReadingRefusesBadCountsWithoutMoving) {
    // The first case supplies 4097 bytes, so the limit alone can refuse it. In the third the count
    // reads well and the bytes then run out, 5 announced and 4 there, so position 0 shows that the
    // reader also goes back over the count.
    struct Case {
        const char* name;
        fixtures::Bytes bytes;
        const char* error;
    } cases[] = {
        {"a count above 4096 even with the bytes there", ByteWriter().u32(4097).zeros(4097).take(), "Invalid co-op text"},
        {"a count cut short", ByteWriter().u8(1).u8(0).u8(0).take(), "Truncated co-op packet"},
        {"bytes cut short", ByteWriter().u32(5).text("abcd").take(), "Truncated co-op packet"},
    };
    for (const auto& c : cases) {
        CoopPacketReader reader(c.bytes);
        EXPECT_EQ(errorOf([&] { readCoopText(reader); }), c.error) << c.name;
        EXPECT_EQ(reader.position(), 0u) << c.name;
    }
}

TEST(CoopPacket, ATextMayFillThePacketToExactly8MiB) {
    CoopPacket packet(kCoopPacketLimit - 4 - 4096);
    writeCoopText(packet, std::string(4096, 'a'));
    EXPECT_EQ(packet.size(), kCoopPacketLimit);

    // With one byte less room the count still fits, but the text would end one byte past the
    // limit. A caller that catches this error holds a packet ending in a count with no text behind
    // it.
    CoopPacket over(kCoopPacketLimit - 4 - 4096 + 1);
    EXPECT_EQ(errorOf([&] { writeCoopText(over, std::string(4096, 'a')); }), "Co-op packet too large");
    EXPECT_EQ(over.size(), kCoopPacketLimit - 4096 + 1) << "the count stays; the caller drops the packet";
}

TEST(CoopPacket, WideTextsTravelAsTheLowByteOfEachCharacter) {
    // Writing cuts a character to its low byte: 0x0141 becomes 0x41 and 0x20AC becomes 0xAC.
    // Reading has to widen bytes from 0x80 up as unsigned, or 0xE9 would not come back as 0xE9.
    struct Case {
        const wchar_t* name;
        std::wstring text;
        std::wstring back;
    } cases[] = {
        {L"below 128", L"Medikit +25", L"Medikit +25"},
        {L"128 to 255 keep their value", L"\u00e9t\u00e9 \u00ff\u0080", L"\u00e9t\u00e9 \u00ff\u0080"},
        {L"above 255 come back as the low byte", L"\u0141\u20ac", L"\u0041\u00ac"},
        {L"empty", L"", L""},
    };
    for (const auto& c : cases) {
        CoopPacket packet;
        writeCoopWideText(packet, c.text);
        EXPECT_EQ(packet.size(), 4 + c.text.size());
        CoopPacketReader reader(packet);
        EXPECT_EQ(readCoopWideText(reader), c.back) << c.name;
    }
    CoopPacket packet;
    EXPECT_EQ(errorOf([&] { writeCoopWideText(packet, std::wstring(4097, L'x')); }), "Co-op text too long")
        << "the limit counts characters";
}

// The element types the co-op and replay packets carry, with their wire sizes and the largest
// maximum any message gives them.
template <typename T, std::size_t Size, std::uint32_t Maximum>
struct Element {
    using Type = T;
    static constexpr std::size_t kSize = Size;
    static constexpr std::uint32_t kMaximum = Maximum;
};
using Elements = ::testing::Types<Element<LiftRecord, 72, 512>, Element<std::uint8_t, 1, 65536>,
                                  Element<ExplosionRecord, 20, 512>, Element<std::uint32_t, 4, 65536>,
                                  Element<LightRecord, 28, 256>, Element<std::uint16_t, 2, 4096>,
                                  Element<KelvarinAudio::ReplayCue, 16, 256>>;

template <typename E>
class CoopArray : public ::testing::Test {};
TYPED_TEST_SUITE(CoopArray, Elements);

TYPED_TEST(CoopArray, CountsUpToTheMaximumAreReadAndOthersRefusedWithoutMoving) {
    using T = typename TypeParam::Type;
    constexpr auto kMax = TypeParam::kMaximum;
    constexpr auto kSize = TypeParam::kSize;
    static_assert(kCoopSize<T> == kSize, "the record's wire size");

    // For LiftRecord this is 4 + 512 * 72 + 1 = 36869 bytes; the 0x99 behind the last element has
    // to remain unread.
    const auto full = ByteWriter().u32(kMax).zeros(kMax * kSize).u8(0x99).take();
    CoopPacketReader reader(full);
    EXPECT_EQ(readCoopArray<T>(reader, kMax).size(), kMax);
    EXPECT_EQ(reader.remaining(), 1u) << "exactly the count and the elements are consumed";

    // The first case carries the bytes its count asks for, so the maximum alone can refuse it. A
    // count of 10 lies below 256, the smallest maximum in the list, so the second case passes that
    // check and fails on length.
    struct Case {
        const char* name;
        fixtures::Bytes bytes;
        const char* error;
    } cases[] = {
        {"the maximum plus one, before any element", ByteWriter().u32(kMax + 1).zeros((kMax + 1) * kSize).take(),
         "Invalid co-op collection"},
        {"a count of 10 with 9 whole elements", ByteWriter().u32(10).zeros(9 * kSize).take(), "Truncated co-op packet"},
        {"the last element one byte short", ByteWriter().u32(2).zeros(2 * kSize - 1).take(), "Truncated co-op packet"},
        {"the count cut short", ByteWriter().u16(1).take(), "Truncated co-op packet"},
    };
    for (const auto& c : cases) {
        CoopPacketReader bad(c.bytes);
        EXPECT_EQ(errorOf([&] { readCoopArray<T>(bad, kMax); }), c.error) << c.name;
        EXPECT_EQ(bad.position(), 0u) << c.name;
    }
}

TEST(CoopPacket, RecordsTravelInTheirOwnLayouts) {
    LightRecord light;
    light.colours = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
    light.timer = 0x1314;
    light.repeat = -2;
    light.onTime = 30;
    light.offTime = 0x2122;
    light.type = 3;
    light.on = 1;
    light.state = 4;
    light.limit = 5;
    const std::vector<LightRecord> lights{light, LightRecord{}};
    const std::vector<KelvarinAudio::ReplayCue> cues{{KelvarinAudio::ReplayCue::kExclusive, 3, 1.0f, 0.0f}};
    const std::vector<std::uint16_t> characters{L'H', 0x2122};

    CoopPacket packet;
    writeCoopArray(packet, std::span<const LightRecord>(lights));
    writeCoopArray(packet, std::span<const KelvarinAudio::ReplayCue>(cues));
    writeCoopArray(packet, std::span<const std::uint16_t>(characters));
    // A colour's three bytes are followed by a zero byte: {1, 2, 3} is stored as 01 02 03 00, the
    // little-endian 0x00030201. Four colours take 16 bytes, the 16-bit fields 8 and the single
    // bytes 4, which makes the record's 28.
    const auto storedLight =
        ByteWriter().u32(0x00030201).u32(0x00060504).u32(0x00090807).u32(0x000C0B0A).u16(0x1314).u16(0xFFFE).u16(30).u16(0x2122).u8(3).u8(1).u8(4).u8(5).take();
    EXPECT_EQ(CoopPacket(packet.begin() + 4, packet.begin() + 32), storedLight) << "as the level file stores it";

    CoopPacketReader reader(packet);
    EXPECT_EQ(readCoopArray<LightRecord>(reader, 256), lights);
    EXPECT_EQ(readCoopArray<KelvarinAudio::ReplayCue>(reader, 256), cues);
    EXPECT_EQ(readCoopArray<std::uint16_t>(reader, 128), characters);
    EXPECT_NO_THROW(reader.requireEnd());
}

// Damaged packets read as a replay step frame reads its arrays and texts: every read either
// refuses with a packet error and stays where it was, or returns what lies within the packet.
TEST(CoopPacket, RandomlyDamagedPacketsAreReadOrRefusedInPlace) {
    // The valid packet has 198 bytes: 11 for the text, 84 for the 40 characters, 84 for five
    // 16-byte cues, 11 for the wide text and 8 for the double.
    CoopPacket valid;
    writeCoopText(valid, "L111LEV");
    const std::vector<std::uint16_t> banner(40, 'A');
    writeCoopArray(valid, std::span<const std::uint16_t>(banner));
    const std::vector<KelvarinAudio::ReplayCue> cues(5);
    writeCoopArray(valid, std::span<const KelvarinAudio::ReplayCue>(cues));
    writeCoopWideText(valid, L"Medikit");
    writeCoop(valid, 1.5);

    std::mt19937 random(3);
    int refusals = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        CoopPacket damaged = valid;
        const std::size_t at = random() % damaged.size();
        if (random() % 2 == 0) {
            damaged[at] = static_cast<std::uint8_t>(random());
        } else {
            damaged.resize(at);
        }
        CoopPacketReader reader(damaged);
        // These follow the order of writing above. The loop goes on after a refusal, so later
        // reads start on bytes meant for another type and must cope with whatever count they find
        // there.
        const std::function<void()> reads[] = {
            [&] { readCoopText(reader); },
            [&] { readCoopArray<std::uint16_t>(reader, 4096); },
            [&] { readCoopArray<KelvarinAudio::ReplayCue>(reader, 256); },
            [&] { readCoopWideText(reader); },
            [&] { reader.read<double>(); },
            [&] { reader.requireEnd(); },
        };
        for (const auto& read : reads) {
            const std::uint64_t before = reader.position();
            const std::string error = errorOf(read);
            if (error == "(no error)") {
                ASSERT_LE(reader.position(), reader.size());
                continue;
            }
            ++refusals;
            ASSERT_TRUE(error == "Truncated co-op packet" || error == "Invalid co-op text" ||
                        error == "Invalid co-op collection" || error == "Unexpected co-op packet data")
                << error;
            ASSERT_EQ(reader.position(), before);
        }
    }
    // Keeps the test from passing without having met refusals. A cut packet makes at least one
    // read refuse, because together they need the full 198 bytes, and about half of the 3000
    // trials are cuts.
    EXPECT_GT(refusals, 1000);
}

}  // namespace
}  // namespace morvath::coop

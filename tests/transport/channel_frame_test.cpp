/*
 * Checks the byte layout of channel frames and the text form of start commands against literal
 * values, so a mistake shared by writer and reader still shows. Frames go into a
 * ChannelFrameReader through append and come out through next, which is called until it stops
 * returning a frame. The filter given to the reader decides which kinds it lets through. Start
 * commands are plain strings and need no reader.
 */
#include <gtest/gtest.h>

#include <vector>

#include "transport/channel_frame.h"
#include "transport/start_command.h"

namespace morvath::transport {
namespace {

bool anyKind(std::uint32_t) { return true; }
bool gameKinds(std::uint32_t kind) { return isPeerKind(kind) || kind == kKindStart; }

std::vector<std::uint8_t> frameOf(std::uint32_t kind, std::vector<std::uint8_t> payload) {
    std::vector<std::uint8_t> out;
    appendChannelFrame(out, kind, payload);
    return out;
}

TEST(ChannelFrame, LayoutIsMagicKindLengthPayloadLittleEndian) {
    // The four bytes of the kind differ, so a swapped byte order cannot pass: 0x01020304 must
    // appear as 4, 3, 2, 1.
    const std::vector<std::uint8_t> frame = frameOf(0x01020304, {0xAA, 0xBB});
    const std::vector<std::uint8_t> expected {'Q', 'C', 'O', 'P', 4, 3, 2, 1, 2, 0, 0, 0, 0xAA, 0xBB};
    EXPECT_EQ(frame, expected);
    const auto header = channelFrameHeader(200, 0x00800000);
    EXPECT_EQ(std::vector<std::uint8_t>(header.begin(), header.end()),
              (std::vector<std::uint8_t> {'Q', 'C', 'O', 'P', 200, 0, 0, 0, 0, 0, 0x80, 0}));
}

TEST(ChannelFrame, FramesSplitAtAnyByteAreAssembledInOrder) {
    std::vector<std::uint8_t> stream = frameOf(1, {1, 2, 3});
    for (auto part : {frameOf(5, {}), frameOf(3, std::vector<std::uint8_t>(300, 9))})
        stream.insert(stream.end(), part.begin(), part.end());
    // The three frames take 15, 12 and 312 bytes. Splits run from 0 to 339 inclusive, so the first
    // and last rounds also append an empty piece.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        ChannelFrameReader reader(anyKind);
        std::vector<std::pair<std::uint32_t, std::size_t>> seen;
        ChannelFrame frame;
        for (auto piece : {std::span(stream).first(split), std::span(stream).subspan(split)}) {
            // Each append may complete several frames or none, so the reader is emptied before the
            // next piece arrives.
            reader.append(piece);
            while (reader.next(frame) == ChannelFrameReader::Step::frame) seen.emplace_back(frame.kind, frame.payload.size());
        }
        const std::vector<std::pair<std::uint32_t, std::size_t>> expected {{1, 3}, {5, 0}, {3, 300}};
        EXPECT_EQ(seen, expected) << "split at " << split;
        EXPECT_EQ(reader.buffered(), 0u);
    }
}

TEST(ChannelFrame, HeadersAreJudgedBeforeTheirPayloadArrives) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> header;
        ChannelFrameReader::Step step;
    } cases[] = {
        {"largest length", {'Q', 'C', 'O', 'P', 1, 0, 0, 0, 0, 0, 0x80, 0}, ChannelFrameReader::Step::needMore},
        {"one past largest", {'Q', 'C', 'O', 'P', 1, 0, 0, 0, 1, 0, 0x80, 0}, ChannelFrameReader::Step::invalid},
        {"wrong magic", {'Q', 'C', 'O', 'Q', 1, 0, 0, 0, 0, 0, 0, 0}, ChannelFrameReader::Step::invalid},
        {"kind the owner refuses", {'Q', 'C', 'O', 'P', 101, 0, 0, 0, 0, 0, 0, 0}, ChannelFrameReader::Step::invalid},
        {"start command", {'Q', 'C', 'O', 'P', 200, 0, 0, 0, 9, 0, 0, 0}, ChannelFrameReader::Step::needMore},
        {"eleven bytes", {'X', 'X', 'X', 'X', 0, 0, 0, 0, 0, 0, 0}, ChannelFrameReader::Step::needMore},
    };
    // Lengths 0x800000 and 0x800001 sit on either side of the limit. Kind 101 has length 0, so it
    // would be a complete frame if the filter let it through. Eleven bytes are one short of a
    // header, so even a wrong magic is not judged yet.
    for (const Case& c : cases) {
        ChannelFrameReader reader(gameKinds);
        reader.append(c.header);
        ChannelFrame frame;
        EXPECT_EQ(reader.next(frame), c.step) << c.name;
        if (c.step == ChannelFrameReader::Step::invalid) {
            // Further bytes must not bring the reader back: once the stream is invalid, it does
            // not look for another frame start.
            reader.append(std::vector<std::uint8_t>(12, 0));
            EXPECT_EQ(reader.next(frame), c.step) << c.name << ": an invalid stream stays invalid";
        }
    }
}

TEST(ChannelFrame, PendingHeaderShowsTheFrameBeingAssembled) {
    ChannelFrameReader reader(anyKind);
    EXPECT_EQ(reader.pendingHeader(), (std::array<std::uint32_t, 3> {0, 0, 0}));
    const std::vector<std::uint8_t> frame = frameOf(3, std::vector<std::uint8_t>(40, 1));
    // Twenty bytes are the 12 of the header and 8 of the 40 in the payload, enough to know the
    // frame but not to deliver it.
    reader.append(std::span(frame).first(20));
    ChannelFrame out;
    EXPECT_EQ(reader.next(out), ChannelFrameReader::Step::needMore);
    // The magic is read as a little-endian number, so 'Q' (0x51) is its lowest byte. The buffered
    // count below includes the header.
    EXPECT_EQ(reader.pendingHeader(), (std::array<std::uint32_t, 3> {0x504F4351, 3, 40}));
    EXPECT_EQ(reader.buffered(), 20u);
    reader.clear();
    EXPECT_EQ(reader.buffered(), 0u);
}

TEST(StartCommand, WrittenAndReadBack) {
    EXPECT_EQ(hostStartCommand(27872), "H||27872|");
    EXPECT_EQ(joinStartCommand("127.0.0.1", 27871, "abc"), "J|127.0.0.1|27871|abc");
    const auto host = parseStartCommand("H||65535|");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->role, StartCommand::Role::host);
    EXPECT_EQ(host->port, 65535);
    // The invitation is passed on as it stands: a short text is accepted here, because its length
    // is not this parser's concern.
    const auto join = parseStartCommand("J|10.0.0.2|1|inv+/=");
    ASSERT_TRUE(join);
    EXPECT_EQ(join->role, StartCommand::Role::join);
    EXPECT_EQ(join->address, "10.0.0.2");
    EXPECT_EQ(join->port, 1);
    EXPECT_EQ(join->invitation, "inv+/=");
}

TEST(StartCommand, MalformedCommandsAndPortsAreRefused) {
    // 4294967297 is 2^32 + 1 and would become port 1 if cut to 32 bits; the twenty nines exceed 64
    // bits too. A sign or blank before the digits is refused, as are a host with an address or
    // invitation and a join lacking either.
    for (const char* text : {"", "H||0|", "H||65536|", "H||4294967297|", "H||99999999999999999999|", "H||+80|",
                             "H|| 80|", "H||80", "H||80||", "H|x|80|", "H||80|x", "J||80|inv", "J|1.2.3.4|80|",
                             "X||80|", "h||80|"})
        EXPECT_FALSE(parseStartCommand(text)) << text;
    struct Case {
        const char* text;
        std::optional<std::uint16_t> port;
    } ports[] = {{"1", 1},          {"65535", 65535}, {"027871", 27871}, {"0", std::nullopt},
                 {"65536", std::nullopt}, {"4294967297", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt}};
    // Leading zeros are allowed and the number stays decimal, so "027871" is 27871.
    for (const Case& c : ports) EXPECT_EQ(parsePort(c.text), c.port) << c.text;
}

}  // namespace
}  // namespace morvath::transport

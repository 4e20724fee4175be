/*
 * Exercises state deltas, which carry a state as its changes against a baseline. A delta is a
 * 32-bit reset word, then runs of offset, length and bytes in rising offset order, then kDeltaEnd.
 * encodeStateDelta appends one to a packet and brings the sender's baseline up to the state, and
 * applyStateDelta does the same for the receiver's. The encoder's output is held against
 * walkByteByByte, a simple reference, and against run borders read by runsOf. On the decoding
 * side, a refused delta must change neither the baseline nor the reader's position, and an applied
 * one can be taken back through StateDeltaUndo.
 */
#include "coop/codec/state_delta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/byte_writer.h"
#include "fixtures/error_of.h"
#include "scene/replay_file.h"

namespace morvath::coop {
namespace {

using Bytes = std::vector<std::uint8_t>;
using DeltaRun = std::pair<std::uint32_t, std::uint32_t>;  // offset, length
using fixtures::ByteWriter;
using testing::errorOf;

struct Decoded {
    std::uint32_t reset = 0;
    std::vector<DeltaRun> runs;
};

// The reset word and the runs of one delta, read without the decoder under test.
Decoded runsOf(const CoopPacket& packet) {
    Decoded out;
    CoopPacketReader reader(packet);
    out.reset = reader.read<std::uint32_t>();
    // The end mark stands where an offset would, so the value must be compared before a length is
    // read. Taking the run's bytes then puts the next read on the following offset.
    for (auto offset = reader.read<std::uint32_t>(); offset != kDeltaEnd; offset = reader.read<std::uint32_t>()) {
        const auto length = reader.read<std::uint32_t>();
        reader.take(length);
        out.runs.emplace_back(offset, length);
    }
    reader.requireEnd();
    return out;
}

// The encoder as the plain byte-by-byte walk: the output the word-at-a-time scan must match.
CoopPacket walkByteByByte(const Bytes& state, Bytes baseline) {
    CoopPacket packet;
    // A difference in size decides the reset, so an empty state against an empty baseline has
    // none. After a reset the comparison is against zeros, and zero bytes of the state are sent
    // only where a run bridges them.
    const bool reset = baseline.size() != state.size();
    writeCoop(packet, static_cast<std::uint32_t>(reset));
    if (reset) baseline.assign(state.size(), 0);
    std::size_t i = 0;
    while (i < state.size()) {
        if (state[i] == baseline[i]) {
            ++i;
            continue;
        }
        std::size_t last = i;
        // The run starts at the changed byte i and may reach i + 65535, which caps it at 65536
        // bytes. j - last counts the equal bytes since the last change, and the 17th closes the
        // run. With changes at 10 and 27 the count gets to 16 at offset 26, so the run grows to 18
        // bytes; with 10 and 28 it gets to 17 at offset 27, and the run ends with length 1.
        for (std::size_t j = i + 1; j < state.size() && j <= i + 65535; ++j) {
            if (state[j] != baseline[j]) last = j;
            else if (j - last == 17) break;
        }
        writeCoop(packet, static_cast<std::uint32_t>(i));
        writeCoop(packet, static_cast<std::uint32_t>(last - i + 1));
        packet.insert(packet.end(), state.begin() + i, state.begin() + last + 1);
        // Scanning resumes behind the last changed byte, not at j. Equal bytes there are looked at
        // again and skipped, and a change just past the cap begins a run of its own.
        i = last + 1;
    }
    writeCoop(packet, kDeltaEnd);
    return packet;
}

Bytes withChanges(std::size_t size, std::initializer_list<std::size_t> changed) {
    Bytes state(size, 0);
    for (const auto at : changed) state.at(at) = 0x5A;
    return state;
}

TEST(StateDelta, AnUnchangedStateIsTheResetWordAndTheEndMark) {
    const Bytes state(1000, 7);
    Bytes baseline = state;
    CoopPacket packet;
    encodeStateDelta(packet, state, baseline);
    EXPECT_EQ(packet, ByteWriter().u32(0).u32(0xFFFFFFFF).take());
}

TEST(StateDelta, AnEmptyBaselineResetsAndSendsOnlyNonZeroBytes) {
    const Bytes zeros(5000, 0);
    Bytes sent;
    CoopPacket packet;
    encodeStateDelta(packet, zeros, sent);
    EXPECT_EQ(packet, ByteWriter().u32(1).u32(0xFFFFFFFF).take()) << "8 bytes in all";
    EXPECT_EQ(sent, zeros);

    // The receiver starts with the wrong size and the wrong bytes, and the reset has to replace
    // both. The delta carries no state size, so the caller passes it in.
    Bytes received{1, 2, 3};
    CoopPacketReader reader(packet);
    applyStateDelta(reader, received, zeros.size());
    EXPECT_EQ(received, zeros);
    EXPECT_EQ(reader.position(), packet.size()) << "exactly one delta is consumed";
}

TEST(StateDelta, RunsSpanUpTo16EqualBytesAndHoldAtMost65536) {
    Bytes long70000(80000, 0);
    std::fill_n(long70000.begin(), 70000, 0xEE);
    struct Case {
        const char* name;
        Bytes state;
        std::vector<DeltaRun> runs;
    } cases[] = {
        {"two changes 16 equal bytes apart make one run of 18", withChanges(100, {10, 27}), {{10, 18}}},
        {"17 equal bytes apart make two runs of 1", withChanges(100, {10, 28}), {{10, 1}, {28, 1}}},
        {"a change at the last byte ends at the state's end", withChanges(100, {99}), {{99, 1}}},
        {"a change at the first byte", withChanges(100, {0, 1, 3}), {{0, 4}}},
        {"70,000 changed bytes make 65536 and 4464", long70000, {{0, 65536}, {65536, 4464}}},
        {"a gap at the cap does not stretch the run",
         [] {
             // The 10 equal bytes from 65530 to 65539 are few enough to be bridged, but the change
             // at 65540 lies beyond 65535, the last offset this run may hold. The run therefore
             // ends at its last changed byte with length 65530.
             Bytes s(70000, 0);
             std::fill_n(s.begin(), 65530, 1);
             s[65540] = 1;
             return s;
         }(),
         {{0, 65530}, {65540, 1}}},
    };
    for (const auto& c : cases) {
        Bytes baseline(c.state.size(), 0);
        CoopPacket packet;
        encodeStateDelta(packet, c.state, baseline);
        const Decoded d = runsOf(packet);
        EXPECT_EQ(d.reset, 0u) << c.name;
        EXPECT_EQ(d.runs, c.runs) << c.name;
        EXPECT_EQ(baseline, c.state) << c.name;
    }
}

// States against baselines, in shapes that reach every branch of the word-at-a-time scan: sizes
// that are no multiple of a word, changes at both ends, gaps of exactly 16 and 17 bytes across
// word borders, dense and sparse changes, runs at the cap, and resets.
TEST(StateDelta, TheScanWritesWhatTheByteByByteWalkWrites) {
    std::mt19937 random(41);
    // Adding 1 to 255 modulo 256 cannot give the old value back, so a chosen byte really differs,
    // and at 100 percent the whole state does. The from buffer must hold at least n bytes.
    const auto randomBytes = [&](std::size_t n, int percentChanged, const Bytes& from) {
        Bytes out = from;
        for (std::size_t i = 0; i < n; ++i) {
            if (static_cast<int>(random() % 100) < percentChanged) out[i] = static_cast<std::uint8_t>(out[i] + 1 + random() % 255);
        }
        return out;
    };
    int checked = 0;
    // At 140001 bytes and 100 percent the cap is met twice, giving runs of 65536, 65536 and 8929.
    for (const std::size_t size : {0u, 1u, 7u, 8u, 9u, 17u, 31u, 32u, 33u, 63u, 1000u, 4099u, 140001u}) {
        for (const int percent : {0, 1, 5, 30, 90, 100}) {
            Bytes baseline(size);
            for (auto& b : baseline) b = static_cast<std::uint8_t>(random());
            const Bytes state = randomBytes(size, percent, baseline);
            for (const bool reset : {false, true}) {
                Bytes sent = reset ? Bytes{} : baseline;
                // The byte in front shows that the encoder appends to what the packet already
                // holds; the comparison and the reader below both start behind it.
                CoopPacket packet{0xC0};
                encodeStateDelta(packet, state, sent);
                const CoopPacket expected = walkByteByByte(state, reset ? Bytes{} : baseline);
                ASSERT_EQ(CoopPacket(packet.begin() + 1, packet.end()), expected)
                    << "size " << size << ", " << percent << "% changed, reset " << reset;
                EXPECT_EQ(sent, state);

                // After a reset the old content must not matter, so the receiver begins with 3
                // unrelated bytes. At size 0 the reset word is 0, and the receiver must already
                // have the expected size, which the empty baseline has.
                Bytes received = reset && size != 0 ? Bytes(3, 9) : baseline;  // an empty state never resets
                CoopPacketReader reader(std::span<const std::uint8_t>(packet).subspan(1));
                applyStateDelta(reader, received, size);
                ASSERT_EQ(received, state);
                ++checked;
            }
        }
    }
    // Gaps of every width from 1 to 20 after a change at every position within a word.
    for (std::size_t first = 0; first < 8; ++first) {
        // The value of gap is the distance between the two changed offsets, so gap - 1 equal bytes
        // lie between them: 17 still gives one run of 18 bytes, and 18 gives two runs of 1.
        for (std::size_t gap = 1; gap <= 20; ++gap) {
            Bytes baseline(64, 3);
            Bytes state = baseline;
            state[first] = 4;
            state[first + gap] = 4;
            Bytes sent = baseline;
            CoopPacket packet;
            encodeStateDelta(packet, state, sent);
            ASSERT_EQ(packet, walkByteByByte(state, baseline)) << "change at " << first << ", gap " << gap;
            ++checked;
        }
    }
    // Runs that reach the cap over long dense stretches with short holes.
    Bytes baseline(300000, 0);
    Bytes state = baseline;
    // Changed stretches of 25 bytes alternate with holes of at most 15 equal ones. That is below
    // the 17 that close a run, so the runs go on until the cap splits them.
    for (std::size_t i = 0; i < state.size(); ++i) state[i] = (i % 40 < 25 || i % 65536 == 7) ? 1 : 0;
    Bytes sent = baseline;
    CoopPacket packet;
    encodeStateDelta(packet, state, sent);
    EXPECT_EQ(packet, walkByteByByte(state, baseline));
    // The loops above check 13 * 6 * 2 = 156 and 8 * 20 = 160 deltas, 316 together, so a clearly
    // shortened list fails here.
    EXPECT_GT(checked, 300);
}

TEST(StateDelta, ARunThatWouldPassThePacketLimitLeavesPacketAndBaselineAsTheyWere) {
    const Bytes state = withChanges(64, {5, 6, 7, 8});
    const Bytes before(64, 0);
    // 4 bytes of reset, 8 of run header and the 4 run bytes must still fit after the filler.
    for (const std::size_t room : {16u, 15u}) {
        CoopPacket packet(kCoopPacketLimit - room, 0x11);
        Bytes baseline = before;
        if (room == 16) {
            encodeStateDelta(packet, state, baseline);
            EXPECT_EQ(packet.size(), kCoopPacketLimit + 4) << "the end mark is not counted against the limit";
            EXPECT_EQ(baseline, state);
        } else {
            // With 15 bytes of room the reset word and the run header would fit and the run's
            // bytes would not. Neither may be left behind in the packet.
            EXPECT_EQ(errorOf([&] { encodeStateDelta(packet, state, baseline); }), "Co-op packet too large");
            EXPECT_EQ(packet, CoopPacket(kCoopPacketLimit - room, 0x11));
            EXPECT_EQ(baseline, before) << "nothing of a refused delta reaches the baseline";
        }
    }
}

// Near the limit the encoder keeps the baseline untouched until no run can fail any more, then
// catches up: whichever way, the output and the baseline are those of the plain walk.
TEST(StateDelta, ADeltaStartedNearTheLimitStillBringsTheBaselineUpToDate) {
    Bytes baseline(200000, 0);
    Bytes state = baseline;
    // The value i | 1 is odd, so its low byte is not 0 and differs from the baseline. Changes 37
    // apart leave 36 equal bytes between them, so each is a run of its own: 5406 runs of 9 bytes,
    // which with the reset word and the end mark make 48662 bytes.
    for (std::size_t i = 0; i < state.size(); i += 37) state[i] = static_cast<std::uint8_t>(i | 1);
    const CoopPacket walked = walkByteByByte(state, baseline);
    // The first filler leaves 190000 bytes, less than the state's size but more than this delta
    // needs. The second lets the last run end exactly at the limit with the end mark beyond it,
    // and the third ends that run one byte earlier.
    for (const std::size_t filler : {kCoopPacketLimit - 190000, kCoopPacketLimit - walked.size() + 4,
                                     kCoopPacketLimit - walked.size() + 3}) {
        CoopPacket packet(filler, 0x11);
        Bytes sent = baseline;
        if (filler + walked.size() - 4 > kCoopPacketLimit) {
            EXPECT_EQ(errorOf([&] { encodeStateDelta(packet, state, sent); }), "Co-op packet too large");
            EXPECT_EQ(sent, baseline);
            EXPECT_EQ(packet.size(), filler);
            continue;
        }
        encodeStateDelta(packet, state, sent);
        EXPECT_EQ(CoopPacket(packet.begin() + filler, packet.end()), walked) << "filler " << filler;
        EXPECT_EQ(sent, state) << "filler " << filler;
    }
}

TEST(StateDelta, TheDecoderRefusesABadDeltaWholeAndChangesNothing) {
    // Every delta but the first starts with a good run at offset 0, so a decoder that applied
    // runs as it went would show it.
    const auto good = [] { return ByteWriter().u32(0).u32(0).u32(2).u8(0xAA).u8(0xBB); };
    // In the overflow case 50 + 0xFFFFFFF0 is 0x100000022, which cut to 32 bits is 34 and would
    // look like an end inside the state, so the range check must not wrap. The expected error is
    // the invalid delta although the bytes are absent too, so a run's range is judged before its
    // bytes are taken. In the case after it 10 + 5 fits the state, and the missing bytes alone
    // cause the refusal.
    struct Case {
        const char* name;
        fixtures::Bytes delta;
        const char* error;
    } cases[] = {
        {"a run of length 0", good().u32(10).u32(0).u32(0xFFFFFFFF).take(), "Invalid co-op state delta"},
        {"a run starting inside the previous one", good().u32(1).u32(1).u8(1).u32(0xFFFFFFFF).take(),
         "Invalid co-op state delta"},
        {"a run reaching one byte past the state", good().u32(90).u32(11).zeros(11).u32(0xFFFFFFFF).take(),
         "Invalid co-op state delta"},
        {"a run starting past the state", good().u32(101).u32(1).u8(1).u32(0xFFFFFFFF).take(),
         "Invalid co-op state delta"},
        {"a run whose end overflows 32 bits", good().u32(50).u32(0xFFFFFFF0).u32(0xFFFFFFFF).take(),
         "Invalid co-op state delta"},
        {"run bytes cut short", good().u32(10).u32(5).u8(1).take(), "Truncated co-op packet"},
        {"no end mark", good().take(), "Truncated co-op packet"},
        {"a length cut short", good().u32(10).u16(1).take(), "Truncated co-op packet"},
        {"reset word 2", ByteWriter().u32(2).u32(0xFFFFFFFF).take(), "Invalid co-op delta reset"},
        {"no reset word", ByteWriter().u16(0).take(), "Truncated co-op packet"},
    };
    for (const auto& c : cases) {
        Bytes baseline(100, 0x33);
        CoopPacketReader reader(c.delta);
        EXPECT_EQ(errorOf([&] { applyStateDelta(reader, baseline, 100); }), c.error) << c.name;
        EXPECT_EQ(baseline, Bytes(100, 0x33)) << c.name;
        // By now the decoder may have read the reset word and a good run, and it still has to put
        // the reader back at the start of the delta.
        EXPECT_EQ(reader.position(), 0u) << c.name;
    }
}

TEST(StateDelta, TheDecoderAcceptsARunEndingExactlyAtTheStateEnd) {
    const auto delta = ByteWriter().u32(0).u32(0).u32(1).u8(9).u32(95).u32(5).text("12345").u32(0xFFFFFFFF).take();
    Bytes baseline(100, 0);
    CoopPacketReader reader(delta);
    applyStateDelta(reader, baseline, 100);
    EXPECT_EQ(baseline[0], 9);
    EXPECT_EQ(std::string(baseline.begin() + 95, baseline.end()), "12345");
    EXPECT_EQ(std::count(baseline.begin(), baseline.end(), 0), 94);
}

TEST(StateDelta, ADeltaWithoutResetNeedsABaselineOfTheExpectedSize) {
    // Both deltas hold the same run, which sets byte 2 to 7, so the reset word alone decides
    // whether a 50-byte baseline can serve a 10-byte state.
    const auto runs = [](std::uint32_t reset) { return ByteWriter().u32(reset).u32(2).u32(1).u8(7).u32(0xFFFFFFFF).take(); };
    Bytes baseline(50, 0x44);
    const auto keep = runs(0);
    CoopPacketReader keepReader(keep);
    EXPECT_EQ(errorOf([&] { applyStateDelta(keepReader, baseline, 10); }), "Missing co-op state baseline");
    EXPECT_EQ(baseline, Bytes(50, 0x44));

    const auto reset = runs(1);
    CoopPacketReader resetReader(reset);
    applyStateDelta(resetReader, baseline, 10);
    EXPECT_EQ(baseline, (Bytes{0, 0, 7, 0, 0, 0, 0, 0, 0, 0})) << "zero-filled at the new size first";
}

// Damaged deltas, as a peer or a replay file may hold them: each is refused whole, or applied
// completely inside the state.
TEST(StateDelta, RandomlyDamagedDeltasAreRefusedWholeOrApplied) {
    std::mt19937 random(8);
    Bytes before(3000);
    for (auto& b : before) b = static_cast<std::uint8_t>(random());
    Bytes after = before;
    for (int k = 0; k < 60; ++k) after[random() % after.size()] ^= 0x11;
    Bytes sent = before;
    CoopPacket valid;
    encodeStateDelta(valid, after, sent);
    int refused = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        CoopPacket damaged = valid;
        for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k) {
            const std::size_t at = random() % damaged.size();
            switch (random() % 3) {
            case 0: damaged[at] = static_cast<std::uint8_t>(random()); break;
            case 1: damaged.resize(at); break;
            default: damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random()));
            }
            // A cut at 0 empties the packet, and the next round would then compute a remainder by
            // a size of zero.
            if (damaged.empty()) break;
        }
        Bytes baseline = before;
        CoopPacketReader reader(damaged);
        const std::string error = errorOf([&] { applyStateDelta(reader, baseline, before.size()); });
        // The result is not compared with after, because a damaged run byte still leaves a
        // well-formed delta that applies with a different value.
        if (error == "(no error)") {
            ASSERT_EQ(baseline.size(), before.size());
            continue;
        }
        ++refused;
        ASSERT_TRUE(error == "Invalid co-op delta reset" || error == "Missing co-op state baseline" ||
                    error == "Invalid co-op state delta" || error == "Truncated co-op packet")
            << error;
        ASSERT_EQ(baseline, before);
        ASSERT_EQ(reader.position(), 0u);
    }
    EXPECT_GT(refused, 1000);
}

// A receiver that refuses the rest of a message puts its baseline back as it was, after a kept
// baseline's runs and after a reset alike.
TEST(StateDelta, WhatADeltaReplacedCanBePutBack) {
    std::mt19937 random(9);
    Bytes before(5000);
    for (auto& b : before) b = static_cast<std::uint8_t>(random());
    Bytes after = before;
    for (int k = 0; k < 80; ++k) after[random() % after.size()] ^= 0x5A;
    for (const bool reset : {false, true}) {
        // An empty sent makes the encoder write a reset, while the receiver holds the full before
        // in both rounds. The undo thus has to bring back overwritten runs in one round and a
        // wholly replaced baseline in the other.
        Bytes sent = reset ? Bytes{} : before;
        CoopPacket delta;
        encodeStateDelta(delta, after, sent);
        Bytes baseline = before;
        StateDeltaUndo undo;
        CoopPacketReader reader(delta);
        applyStateDelta(reader, baseline, after.size(), undo);
        EXPECT_EQ(baseline, after) << "reset " << reset;
        undo.restore(baseline);
        EXPECT_EQ(baseline, before) << "reset " << reset;
        undo.restore(baseline);
        EXPECT_EQ(baseline, before) << "a second restore has nothing to put back";
    }
    // A refused delta records nothing: restoring after it leaves the baseline alone.
    Bytes baseline = before;
    StateDeltaUndo undo;
    const auto bad = ByteWriter().u32(0).u32(10).u32(0).u32(0xFFFFFFFF).take();
    CoopPacketReader reader(bad);
    EXPECT_EQ(errorOf([&] { applyStateDelta(reader, baseline, before.size(), undo); }), "Invalid co-op state delta");
    undo.restore(baseline);
    EXPECT_EQ(baseline, before);
}

// A delta is taken whole out of a message before anything holds a baseline for it: its runs are
// checked for order and length, not yet against a state's size.
TEST(StateDelta, ADeltaIsTakenWholeWithoutABaseline) {
    // The run at offset 900 is accepted because takeStateDelta is given no state size. The 0x77
    // that follows in the message must be left unread, which shows that taking stops right behind
    // the end mark.
    const auto delta = ByteWriter().u32(1).u32(3).u32(2).u8(1).u8(2).u32(900).u32(1).u8(3).u32(0xFFFFFFFF).take();
    const auto message = ByteWriter().bytes(delta).u8(0x77).take();
    CoopPacketReader reader(message);
    const std::span<const std::uint8_t> taken = takeStateDelta(reader);
    EXPECT_EQ(Bytes(taken.begin(), taken.end()), delta);
    EXPECT_EQ(reader.remaining(), 1u);

    // The first is refused for order, since its run at 3 comes after the one at 9. The second ends
    // where another offset or the end mark should follow, and the third has a reset word that is
    // neither 0 nor 1.
    const auto backwards = ByteWriter().u32(0).u32(9).u32(1).u8(1).u32(3).u32(1).u8(1).u32(0xFFFFFFFF).take();
    const auto unended = ByteWriter().u32(0).u32(9).u32(1).u8(1).take();
    const auto badReset = ByteWriter().u32(7).u32(0xFFFFFFFF).take();
    for (const auto& [bytes, error] : {std::pair{backwards, "Invalid co-op state delta"},
                                       std::pair{unended, "Truncated co-op packet"},
                                       std::pair{badReset, "Invalid co-op delta reset"}}) {
        CoopPacketReader bad(bytes);
        EXPECT_EQ(errorOf([&] { takeStateDelta(bad); }), error);
        EXPECT_EQ(bad.position(), 0u);
    }
}

// The replay file's chunked encoder writes the same wire form: one decoder reads both.
TEST(StateDelta, TheDecoderReadsTheReplayFilesChunkedDeltas) {
    std::mt19937 random(7);
    ReplayFile replay;
    // This starts empty while the state has 10000 bytes, so the first delta must carry a reset, or
    // it would be refused for a missing baseline. It then lives through the six steps, each delta
    // building on the previous result.
    Bytes received;
    Bytes state(10000, 0);
    for (int step = 0; step < 6; ++step) {
        for (int k = 0; k < 40; ++k) state[random() % state.size()] = static_cast<std::uint8_t>(random());
        // The size shrinks, so the 1 fills nothing. The receiver still holds 10000 bytes, and this
        // step's delta again has to be a reset.
        if (step == 4) state.resize(7777, 1);
        CoopPacket packet;
        replay.encodeDelta(packet, state);
        CoopPacketReader reader(packet);
        applyStateDelta(reader, received, state.size());
        ASSERT_EQ(received, state) << "step " << step;
        EXPECT_NO_THROW(reader.requireEnd());
    }
}

}  // namespace
}  // namespace morvath::coop

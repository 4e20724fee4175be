/*
 * Pins the byte format and life cycle of a replay. The file is an 8-byte magic followed by frames,
 * each made of a u32 length, a 64-bit content hash as low and high word, and the payload; the
 * first frame holds the header. Writing runs create, writeFrame, then finish or discard on a
 * ".tmp" file that a successful finish renames. Reading runs open, then readFrame until it returns
 * false. encodeDelta packs a state against the object's baseline and then makes that state the new
 * baseline. Failures are checked by their message and by what they leave untouched.
 */
#include "scene/replay_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/little_endian.h"
#include "fixtures/byte_writer.h"
#include "fixtures/error_of.h"
#include "fixtures/replay_bytes.h"
#include "fixtures/temp_root.h"
#include "scene/content_hash.h"
#include "scene/menu.h"

namespace morvath {
namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::ByteWriter;
using testing::errorOf;

// Copies the characters without a terminating zero, so the size is the text's length: "header"
// gives 6 bytes.
Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Goes through the stream buffer, so no whitespace is skipped. A file that cannot be opened gives
// an empty vector rather than an error.
Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ContentHash, IsFnv1aWithTheProgramsOwnBasis) {
    // Hashing nothing returns the starting basis itself, so this value pins the basis.
    EXPECT_EQ(contentHash64({}), 0x14650fb0739d0383u);
    EXPECT_EQ(contentHash64(bytesOf("abc")), 0xE16801510DB89EFDu);
    // The second argument is the hash so far: "c" continued from the hash of "ab" must equal "abc"
    // hashed in one go.
    EXPECT_EQ(contentHash64(bytesOf("c"), contentHash64(bytesOf("ab"))), contentHash64(bytesOf("abc")))
        << "a hash goes on over several pieces as over one stream";
}

// A parsed delta: the reset word, then the runs as pairs of offset and bytes in packet order.
struct Delta {
    std::uint32_t reset = 0;
    std::vector<std::pair<std::uint32_t, Bytes>> runs;
};

// Reads a delta independently of the production decoder: a u32 reset word, then runs of u32
// offset, u32 length and bytes, then 0xFFFFFFFF in place of an offset. The packet must start at
// the reset word and hold the end mark, because the loop stops on nothing else.
Delta deltaOf(const Bytes& packet) {
    Delta d;
    d.reset = le::u32(packet.data());
    std::size_t at = 4;
    for (std::uint32_t offset = le::u32(packet.data() + at); offset != 0xFFFFFFFF; offset = le::u32(packet.data() + at)) {
        const std::uint32_t n = le::u32(packet.data() + at + 4);
        d.runs.emplace_back(offset, Bytes(packet.begin() + at + 8, packet.begin() + at + 8 + n));
        // Steps over the two words and the run's bytes: a first run of 256 bytes moves from 4 to
        // 268.
        at += 8 + n;
    }
    // The loop leaves `at` on the end mark, so its four bytes must be the last ones. A delta
    // without runs ends at 4 + 4 = 8.
    EXPECT_EQ(at + 4, packet.size()) << "the end mark closes the delta";
    return d;
}

TEST(ReplayDelta, ChangedChunksTravelWholeAndUnmerged) {
    Bytes base(1000);
    for (std::size_t i = 0; i < base.size(); ++i) base[i] = static_cast<std::uint8_t>(i * 3);
    // Copies the base and inverts the given bytes; XOR with 0xFF always alters a byte, so the
    // chunks holding them must differ.
    const auto changed = [&](std::initializer_list<std::size_t> at) {
        Bytes s = base;
        for (const auto i : at) s[i] ^= 0xFF;
        return s;
    };
    // The state is compared in chunks of 256 bytes. Byte 300 lies in the chunk from 256, and byte
    // 999 in the one from 768, which holds just 1000 - 768 = 232 bytes. Bytes 255 and 256 touch,
    // yet belong to two chunks and stay two runs.
    struct Case {
        const char* name;
        Bytes state;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // offset, length
    } cases[] = {
        {"a change at byte 300 sends bytes 256..511", changed({300}), {{256, 256}}},
        {"a change at the last byte sends the short last chunk", changed({999}), {{768, 232}}},
        {"neighbouring chunks are two runs", changed({255, 256}), {{0, 256}, {256, 256}}},
        {"no change sends nothing", base, {}},
    };
    for (const auto& c : cases) {
        ReplayFile replay;
        replay.baseline = base;
        // The delta is appended to what the packet already holds, so one byte is put in front and
        // stepped over before parsing.
        Bytes packet{0xEE};
        replay.encodeDelta(packet, c.state);
        const Delta d = deltaOf(Bytes(packet.begin() + 1, packet.end()));
        EXPECT_EQ(d.reset, 0u) << c.name;
        ASSERT_EQ(d.runs.size(), c.runs.size()) << c.name;
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            const auto [offset, length] = c.runs[i];
            EXPECT_EQ(d.runs[i].first, offset) << c.name;
            // The run carries the chunk's new content in full, including bytes that did not
            // change.
            EXPECT_EQ(d.runs[i].second, Bytes(c.state.begin() + offset, c.state.begin() + offset + length)) << c.name;
        }
        // The next delta is taken against this state, so the baseline has to follow even when no
        // run was sent.
        EXPECT_EQ(replay.baseline, c.state) << c.name;
    }
}

TEST(ReplayDelta, AnEmptyBaselineResetsAndSkipsZeroChunks) {
    ReplayFile replay;
    Bytes packet;
    // The size differs from the empty baseline, so the reset word is 1. After a reset, chunks of
    // zeros are left out, which leaves the reset word and the end mark.
    replay.encodeDelta(packet, Bytes(3000, 0));
    EXPECT_EQ(packet, ByteWriter().u32(1).u32(0xFFFFFFFF).take()) << "8 bytes in all";
    EXPECT_EQ(replay.baseline, Bytes(3000, 0));

    Bytes state(600, 0);
    // Byte 520 lies in the chunk from 512, cut short by the end of the state: 600 - 512 = 88
    // bytes. The two zero chunks before it are not sent.
    state[520] = 1;
    packet.clear();
    replay.encodeDelta(packet, state);
    const Delta d = deltaOf(packet);
    EXPECT_EQ(d.reset, 1u) << "another size resets";
    ASSERT_EQ(d.runs.size(), 1u);
    EXPECT_EQ(d.runs[0].first, 512u);
    EXPECT_EQ(d.runs[0].second.size(), 88u);
}

TEST(ReplayDelta, AFrameThatWouldPassTheLimitLeavesPacketAndBaselineAsTheyWere) {
    ReplayFile replay;
    replay.baseline = Bytes(1024, 0);
    const Bytes state(1024, 1);  // four chunks of 264 bytes each on the wire
    // The reset word takes 4 bytes and the four chunks 4 * 264 = 1056, so this starting size ends
    // one byte over kFrameLimit before the end mark.
    Bytes packet(ReplayFile::kFrameLimit - 4 - 3 * 264 - 263, 0x22);
    const Bytes before = packet;
    // The error must come before either buffer changes. A baseline already moved on would make the
    // next delta omit changes that were never sent.
    EXPECT_EQ(errorOf([&] { replay.encodeDelta(packet, state); }), "Co-op packet too large");
    EXPECT_EQ(packet, before);
    EXPECT_EQ(replay.baseline, Bytes(1024, 0));

    // One byte less makes the last run end exactly on kFrameLimit. The end mark is outside that
    // check, hence the 4 bytes on top.
    packet.pop_back();
    replay.encodeDelta(packet, state);
    EXPECT_EQ(packet.size(), ReplayFile::kFrameLimit + 4) << "the last run fills the frame; the end mark follows";
    EXPECT_EQ(replay.baseline, state);
}

// Gives each test its own folder and the pair of names a recording moves between: the final path
// and the same path with ".tmp" added.
class ReplayFileTest : public ::testing::Test {
protected:
    // Must be declared before `path`, whose initializer reads it; members are initialized in
    // declaration order.
    fixtures::TempRoot root;
    std::filesystem::path path = root.path() / "replays" / "2026-03-14 09-26-53-120-4812_Campaign L111LEV.qxr";
    std::filesystem::path temporary = std::filesystem::path(path.string() + ".tmp");
    const Bytes header = bytesOf("header");

    // A recording with `steps` step frames, finished.
    ReplayFile::Finish record(int steps) {
        ReplayFile replay;
        replay.create(path, header);
        for (int i = 0; i < steps; ++i) {
            // Step i is 10 + i bytes of value i, so both length and content tell the frames apart
            // when the file is compared.
            replay.writeFrame(Bytes(10 + i, static_cast<std::uint8_t>(i)));
            // writeFrame does not count steps. The caller does, and finish decides by this counter
            // whether the recording is kept.
            ++replay.stepFrames;
        }
        return replay.finish();
    }
};

TEST_F(ReplayFileTest, ARecordingIsKeptOnlyWithTwoStepFrames) {
    EXPECT_EQ(record(1), ReplayFile::Finish::kTooShort);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(temporary)) << "one step frame leaves no file at all";

    EXPECT_EQ(record(2), ReplayFile::Finish::kKept);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(fileBytes(path), fixtures::replayFileBytes({header, Bytes(10, 0), Bytes(11, 1)}));
}

TEST_F(ReplayFileTest, WritingGoesToTheTemporaryFileAndCountsFrameBytes) {
    ReplayFile replay;
    replay.baseline = {1, 2, 3};
    replay.create(path, header);
    EXPECT_EQ(replay.finalPath, path);
    EXPECT_EQ(replay.temporaryPath, temporary);
    // A frame adds its payload and 12 bytes for the length and hash words: 12 + 6 = 18 after the
    // header, then 112 more for 100 bytes, 130 in all.
    EXPECT_EQ(replay.bytesWritten, 12u + header.size()) << "the magic is not counted";
    replay.writeFrame(Bytes(100, 9));
    EXPECT_EQ(replay.bytesWritten, 12u + header.size() + 112u);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the list never sees a half-written replay";
    EXPECT_TRUE(std::filesystem::exists(temporary));

    // Discarding deletes the temporary file and also clears the baseline and step counter, so
    // nothing carries over into the next recording.
    replay.discard();
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(replay.baseline.empty());
    EXPECT_EQ(replay.stepFrames, 0u);
}

TEST_F(ReplayFileTest, FrameSizesNoReaderTakesAreRefusedBeforeWriting) {
    ReplayFile replay;
    replay.create(path, header);
    const auto before = replay.bytesWritten;
    // One byte over the limit and an empty payload are both refused before anything is written, so
    // the same recording can go on.
    EXPECT_EQ(errorOf([&] { replay.writeFrame(Bytes(ReplayFile::kFrameLimit + 1)); }), "Co-op packet too large");
    EXPECT_EQ(errorOf([&] { replay.writeFrame(Bytes{}); }), "Invalid replay frame");
    EXPECT_EQ(replay.bytesWritten, before);
    replay.writeFrame(Bytes(ReplayFile::kFrameLimit, 5));
    // Set by hand, since finish would otherwise drop a recording with fewer than two steps.
    replay.stepFrames = 2;
    replay.writeFrame(Bytes{1});
    EXPECT_EQ(replay.finish(), ReplayFile::Finish::kKept);

    replay.open(path);
    // The largest and the smallest permitted payload must read back. The header comes through
    // readFrame like the others.
    for (const std::size_t size : {header.size(), std::size_t{ReplayFile::kFrameLimit}, std::size_t{1}}) {
        ASSERT_TRUE(replay.readFrame());
        EXPECT_EQ(replay.frame.size(), size);
    }
    EXPECT_FALSE(replay.readFrame());
}

TEST_F(ReplayFileTest, FinishWithoutARecordingChangesNothing) {
    ReplayFile replay;
    replay.baseline = {4, 5, 6};
    replay.stepFrames = 3;
    // With no file open, finish returns before its cleanup, so state that belongs to something
    // else survives the call.
    EXPECT_EQ(replay.finish(), ReplayFile::Finish::kNothingOpen);
    EXPECT_EQ(replay.baseline, (Bytes{4, 5, 6}));
    EXPECT_EQ(replay.stepFrames, 3u);
}

TEST_F(ReplayFileTest, CreateReportsFoldersAndFilesItCannotMake) {
    ReplayFile replay;
    // A plain file holds the parent's name, so making the folder fails with the file system's own
    // exception, which create lets through.
    root.writeText("blocked", "a file where the folder should be");
    EXPECT_THROW(replay.create(root.path() / "blocked" / "x.qxr", header), std::filesystem::filesystem_error);

    // A folder holds the temporary name, so the file cannot be opened for writing and create
    // throws its own message.
    std::filesystem::create_directories(root.path() / "taken.qxr.tmp");
    EXPECT_EQ(errorOf([&] { replay.create(root.path() / "taken.qxr", header); }), "Cannot create replay");
    EXPECT_FALSE(replay.writer.is_open());
}

TEST_F(ReplayFileTest, ACompleteRecordingThatCannotBeMovedStaysUnderItsTemporaryName) {
    std::filesystem::create_directories(path / "occupied");  // a non-empty folder holds the name
    ReplayFile replay;
    replay.create(path, header);
    replay.writeFrame(Bytes{1});
    replay.writeFrame(Bytes{2});
    replay.stepFrames = 2;
    // The rename fails after the file was completed and closed, so the frames are all there under
    // the temporary name.
    EXPECT_EQ(replay.finish(), ReplayFile::Finish::kRenameFailed);
    EXPECT_EQ(fileBytes(temporary), fixtures::replayFileBytes({header, Bytes{1}, Bytes{2}}));

    // finish has already closed the writer, so discard finds nothing open. Deleting by the
    // remembered path would lose a complete recording.
    replay.discard();
    EXPECT_TRUE(std::filesystem::exists(temporary)) << "discarding with nothing open deletes nothing";
}

TEST_F(ReplayFileTest, ACreateEndsTheRecordingBeforeIt) {
    ReplayFile replay;
    replay.create(path, header);
    replay.writeFrame(Bytes{1});
    replay.writeFrame(Bytes{2});
    replay.stepFrames = 2;
    const auto second = root.path() / "replays" / "second.qxr";
    // create finishes the open recording first. With two steps counted it is renamed to its final
    // path, and the counter starts again at 0.
    replay.create(second, header);
    EXPECT_EQ(fileBytes(path), fixtures::replayFileBytes({header, Bytes{1}, Bytes{2}}));
    EXPECT_EQ(replay.stepFrames, 0u);
    EXPECT_TRUE(std::filesystem::exists(second.string() + ".tmp"));
}

TEST_F(ReplayFileTest, FramesReadBackInOrderUntilTheEnd) {
    const Bytes a = bytesOf("first step"), b(5000, 0x77);
    const auto file = root.write("r.qxr", fixtures::replayFileBytes({header, a, b}));
    ReplayFile replay;
    // Leftovers of earlier use, set so that the checks after open show they are cleared.
    replay.baseline = {1};
    replay.paused = true;
    replay.open(file);
    EXPECT_TRUE(replay.baseline.empty());
    EXPECT_FALSE(replay.paused);
    for (const Bytes& expected : {header, a, b}) {
        ASSERT_TRUE(replay.readFrame());
        EXPECT_EQ(replay.frame, expected);
    }
    EXPECT_FALSE(replay.readFrame());
    EXPECT_FALSE(replay.readFrame()) << "the end stays the end";
}

TEST_F(ReplayFileTest, OpenRefusesFilesWithoutTheMagic) {
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"shorter than the magic", bytesOf("QXRPLAY")},
        {"empty", {}},
    };
    for (std::size_t i = 0; i < 8; ++i) {
        Bytes bytes = fixtures::replayFileBytes({header, header, header});
        // Each of the 8 bytes is altered in turn. The three frames behind it stay valid, so just
        // the magic can cause the refusal.
        bytes[i] ^= 0x20;
        cases.emplace_back("magic byte " + std::to_string(i) + " differs", bytes);
    }
    ReplayFile replay;
    for (const auto& [name, bytes] : cases) {
        const auto file = root.write("bad.qxr", bytes);
        EXPECT_EQ(errorOf([&] { replay.open(file); }), "Unsupported replay format") << name;
        EXPECT_FALSE(replay.reader.is_open()) << name;
    }
    EXPECT_EQ(errorOf([&] { replay.open(root.path() / "missing.qxr"); }), "Unsupported replay format");

    const auto good = root.write("good.qxr", fixtures::replayFileBytes({header}));
    replay.open(good);
    replay.open(good);
    EXPECT_TRUE(replay.readFrame()) << "a replay still open is closed, not a reason to refuse";
}

TEST_F(ReplayFileTest, ABadFrameIsRefusedAndLeavesFrameAndPositionAlone) {
    const Bytes payload = bytesOf("payload bytes");
    const Bytes good = fixtures::replayFileBytes({header});
    // Puts a good header frame in front of the bad one, so there is a last good frame and a
    // position to return to.
    const auto withFrame = [&](const std::function<void(ByteWriter&)>& bad) {
        ByteWriter out;
        out.bytes(good);
        bad(out);
        return out.take();
    };
    const std::uint64_t hash = contentHash64(payload);
    // A length outside 1 to 8388608 or a cut frame header is "Invalid"; a payload that is cut or
    // does not match its hash is "Damaged". The length 8388608 itself is permitted, so it fails as
    // damaged, for lack of bytes.
    struct Case {
        const char* name;
        Bytes file;
        const char* error;
    } cases[] = {
        {"length 0", withFrame([](ByteWriter& o) { o.u32(0).u32(0).u32(0); }), "Invalid replay frame"},
        {"length 8,388,609", withFrame([](ByteWriter& o) { o.u32(8388609).u32(0).u32(0).zeros(64); }),
         "Invalid replay frame"},
        {"the file ends inside a frame header", withFrame([](ByteWriter& o) { o.u32(5).u32(1); }),
         "Invalid replay frame"},
        {"the file ends inside a payload",
         withFrame([&](ByteWriter& o) { o.u32(payload.size()).u32(hash).u32(hash >> 32).bytes(std::span(payload).first(5)); }),
         "Damaged replay frame"},
        {"a length of 8 MiB in a short file", withFrame([](ByteWriter& o) { o.u32(8388608).u32(0).u32(0).zeros(9); }),
         "Damaged replay frame"},
        {"one payload byte flipped",
         withFrame([&](ByteWriter& o) {
             // The frame keeps the hash of the unflipped payload, so a single changed bit has to
             // show up as a mismatch.
             Bytes p = payload;
             p[3] ^= 1;
             o.u32(p.size()).u32(hash).u32(hash >> 32).bytes(p);
         }),
         "Damaged replay frame"},
        {"the hash's high word differs",
         withFrame([&](ByteWriter& o) { o.u32(payload.size()).u32(hash).u32((hash >> 32) ^ 4).bytes(payload); }),
         "Damaged replay frame"},
    };
    for (const auto& c : cases) {
        const auto file = root.write("bad.qxr", c.file);
        ReplayFile replay;
        replay.open(file);
        ASSERT_TRUE(replay.readFrame()) << c.name;
        EXPECT_EQ(errorOf([&] { replay.readFrame(); }), c.error) << c.name;
        EXPECT_EQ(replay.frame, header) << c.name << ": the last good frame stays";
        // The position goes back to the start of the bad frame. Without that, a second call after
        // a cut frame header could find the end of the file and return false as if the replay had
        // ended properly.
        EXPECT_EQ(errorOf([&] { replay.readFrame(); }), c.error) << c.name << ": the reader did not move";
        EXPECT_TRUE(replay.reader.is_open()) << c.name;
    }
}

TEST_F(ReplayFileTest, PlausibilityReadsOnlyTheThreeLengthWords) {
    const Bytes step(40, 3);
    Bytes badHash = fixtures::replayFileBytes({header, step, step});
    // The magic fills bytes 0 to 7 and the first length word 8 to 11, so byte 12 is the first hash
    // byte. The file stays plausible because hashes are not looked at.
    badHash[8 + 4] ^= 0xFF;  // the header frame's hash
    struct Case {
        const char* name;
        Bytes file;
        // Added to the size passed in, while the file itself stays whole. The full file has 8 + 18
        // + 52 + 52 = 130 bytes; with -1 the function is told 129, and the third frame no longer
        // fits.
        std::int64_t sizeChange;
        bool plausible;
    } cases[] = {
        {"only the magic", fixtures::replayFileBytes({}), 0, false},
        {"the magic and a header", fixtures::replayFileBytes({header}), 0, false},
        {"a header and one step", fixtures::replayFileBytes({header, step}), 0, false},
        {"a header and two steps", fixtures::replayFileBytes({header, step, step}), 0, true},
        {"a wrong hash inside", badHash, 0, true},
        {"a size one byte short of the frames", fixtures::replayFileBytes({header, step, step}), -1, false},
        {"a zero length word", fixtures::replayFileBytes({Bytes{}, step, step}), 0, false},
    };
    for (const auto& c : cases) {
        const auto file = root.write("p.qxr", c.file);
        EXPECT_EQ(isPlausibleReplay(file, c.file.size() + c.sizeChange), c.plausible) << c.name;
    }
    EXPECT_FALSE(isPlausibleReplay(root.path() / "missing.qxr", 1000));
}

TEST(ReplayNames, NameTheTimeProcessModeAndLevel) {
    const plat::LocalTime time{2026, 3, 14, 9, 26, 53, 120};
    // Modes 0 and 2 leave the arena out of the name, while mode 1 is named by its arena alone.
    // Modes 3 to 5 put the arena after the mode's own text.
    struct Case {
        std::uint32_t mode, arena;
        const char* name;
    } cases[] = {
        {0, 0, "2026-03-14 09-26-53-120-4812_Campaign L111LEV.qxr"},
        {1, 1, "2026-03-14 09-26-53-120-4812_Foundry Lair L111LEV.qxr"},
        {2, 2, "2026-03-14 09-26-53-120-4812_Online Co-op L111LEV.qxr"},
        {3, 0, "2026-03-14 09-26-53-120-4812_Dirov'i Ravoder! Colony Hive L111LEV.qxr"},
        {4, 2, "2026-03-14 09-26-53-120-4812_Online Co-op Survival Derelict Lair L111LEV.qxr"},
        {5, 1, "2026-03-14 09-26-53-120-4812_Online Co-op Dirov'i Ravoder! Foundry Lair L111LEV.qxr"},
    };
    for (const auto& c : cases) EXPECT_EQ(replayFileName(time, 4812, c.mode, c.arena, "L111LEV"), c.name);
    Menu menu;
    menu.userRoot = "/games/morvath";
    EXPECT_EQ(replaysFolder(menu), std::filesystem::path("/games/morvath/replays"));
    // Modes run from 0 to 5 and arenas from 0 to 2; the next number up throws instead of giving a
    // wrong name.
    EXPECT_THROW(replayFileName(time, 1, 6, 0, "L111LEV"), std::out_of_range);
    EXPECT_THROW(replayFileName(time, 1, 1, 3, "L111LEV"), std::out_of_range);
}

}  // namespace
}  // namespace morvath

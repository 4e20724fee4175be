/*
 * Writes a made-up disc into a temporary directory, builds the game image from it and checks the
 * image byte by byte. The executable's body goes to the upper half at 0x400000, with its pointers
 * turned into image offsets, and tables are copied from there to fixed places in the lower half.
 * Computed tables, start values and a mission table read from the mission text complete the lower
 * half. The executable is loaded before the mission list, so a bad list is reported with the
 * tables already in place. Some tests call the loading steps directly to reach their limits and
 * error messages.
 */
#include "original/image/disc_executable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/disc_layout.h"
#include "fixtures/error_of.h"
#include "fixtures/mission_text_builder.h"
#include "fixtures/psx_executable_builder.h"
#include "fixtures/temp_root.h"

namespace morvath::original {
namespace {

using fixtures::Bytes;
using fixtures::DiscLayout;
using fixtures::MissionTextBuilder;
using fixtures::PsxExecutableBuilder;
using testing::errorOf;

// The load address of the body. It lands at image offset 0x400000, so relocating a pointer means
// subtracting 0x7FC10000.
constexpr std::uint32_t kBase = 0x80010000;
constexpr std::uint32_t kTablesEnd = PsxExecutableBuilder::kTablesEnd;

Bytes imageBytes(PlayerControlMemory mem, std::uint32_t offset, std::uint32_t length) {
    Bytes out(length);
    mem.readBytes(offset, out);
    return out;
}

class DiscImageTest : public ::testing::Test {
protected:
    fixtures::TempRoot root;
    MappedGameData image;
    PlayerControlMemory mem = image.view();

    // Kept apart from build() so that a test can dirty the image in between, or call build() with
    // one of the disc's files absent.
    void writeDisc(const PsxExecutableBuilder& exe, const MissionTextBuilder& missions = MissionTextBuilder()) {
        DiscLayout(root).executable(exe).missionText(missions);
    }
    void build() { buildImageFromDisc(mem, root.path()); }
};

TEST_F(DiscImageTest, BodyLiesAt0x400000AndTheRestOfTheUpperHalfIsZero) {
    PsxExecutableBuilder exe;
    // The odd length leaves a tail that is not a whole word. It has to be copied as well, and
    // zeroing has to start right behind it.
    exe.bodyLength(PsxExecutableBuilder::kTablesBodyLength + 1001);  // not a multiple of 4
    writeDisc(exe);
    // Filling with a non-zero byte makes leftovers visible; on a fresh image a loader that forgot
    // to clear could go unnoticed.
    std::fill(image.bytes().begin(), image.bytes().end(), 0xAB);  // what the previous level left
    build();
    const std::uint32_t length = exe.bodyLength();
    EXPECT_EQ(imageBytes(mem, 0x400000, length), exe.bodyBytes(kBase, length));
    const auto rest = image.bytes().subspan(0x400000 + length);
    EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](auto b) { return b == 0; }));
}

// Each row: a word stored in the body, and what the image holds in its place.
TEST_F(DiscImageTest, RelocatesExactlyTheAlignedWordsInsideTheBody) {
    PsxExecutableBuilder exe;
    const std::uint32_t length = PsxExecutableBuilder::kTablesBodyLength + 64;
    exe.bodyLength(length);
    const std::uint32_t end = kBase + length;
    struct Case {
        const char* name;
        std::uint32_t value;
        std::uint32_t expected;
    } cases[] = {
        {"first body address", kBase, 0x400000},
        {"last body byte", end - 1, 0x400000 + length - 1},
        {"a table address", 0x8006DA74, 0x45DA74},
        {"one past the body", end, end},
        {"just below the body", 0x8000FFFF, 0x8000FFFF},
        {"zero", 0, 0},
        {"all ones", 0xFFFFFFFF, 0xFFFFFFFF},
        {"an image offset already", 0x400000, 0x400000},
    };
    std::uint32_t at = kTablesEnd;
    // The increment comes first, so the words start 4 bytes after kTablesEnd. The reading loop
    // below steps in the same way and must be kept in line with this one.
    for (const auto& c : cases) exe.word(at += 4, c.value);
    // The same body address stored half a word off is not an aligned word: it stays.
    exe.word(kTablesEnd + 50, kBase + 16);
    // The last aligned word of the body is still relocated.
    exe.word(end - 4, kBase + 8);
    writeDisc(exe);
    build();

    // The same position seen in the image: the distance from the load address, added to 0x400000.
    at = 0x400000 + (kTablesEnd - kBase);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mem.read32(at += 4), c.expected);
    }
    EXPECT_EQ(mem.read32(0x400000 + (kTablesEnd - kBase) + 50), kBase + 16);
    EXPECT_EQ(mem.read32(0x400000 + length - 4), 0x400008u);
}

// The copies as the disc's format places them: image destination, console source, length.
struct TableRow {
    const char* name;
    std::uint32_t offset, source, length;
};
// Both the tests on table contents and on stray bytes use this list, so a new copy in the loader
// needs a row here. Source ranges may overlap: "enemy sequences 15" takes the last 16 bytes of the
// source of "enemy sequences 2" (0x800725F8 + 88 = 0x80072650) and places them a second time.
// Destinations have gaps between them, which must stay zero.
constexpr TableRow kTables[] = {
    {"unread words", 609146, 0x8008CD84, 24},
    {"mission objectives", 614689, 0x8006C084, 175},
    {"arctangent", 618612, 0x8006D4AC, 1480},
    {"sine", 620092, 0x8006DA74, 8192},
    {"sprite tables", 638756, 0x80072318, 688},
    {"neighbour rings", 641332, 0x80072BE0, 96},
    {"status panel", 641888, 0x80072DF8, 20},
    {"pickup draw entries", 641908, 0x80072E0C, 448},
    {"pickup heights", 642468, 0x8007303C, 56},
    {"weapon animations", 642532, 0x80073074, 120},
    {"enemy sequences 1", 639444, 0x800725C8, 48},
    {"enemy sequences 2", 639492, 0x800725F8, 104},
    {"enemy sequences 3", 639636, 0x80072660, 104},
    {"enemy sequences 4", 639780, 0x800726C8, 88},
    {"enemy sequences 5", 639868, 0x80072720, 88},
    {"enemy sequences 6", 639996, 0x80072778, 96},
    {"enemy sequences 7", 640116, 0x800727D8, 112},
    {"enemy sequences 8", 640268, 0x80072848, 104},
    {"enemy sequences 9", 640412, 0x800728B0, 88},
    {"enemy sequences 10", 640524, 0x80072908, 88},
    {"enemy sequences 11", 640636, 0x80072960, 104},
    {"enemy sequences 12", 640796, 0x800729C8, 112},
    {"enemy sequences 13", 640908, 0x80072A38, 144},
    {"enemy sequences 14", 641052, 0x80072AC8, 280},
    {"enemy sequences 15", 639620, 0x80072650, 16},
};

TEST_F(DiscImageTest, EveryTableLandsAtItsOffset) {
    PsxExecutableBuilder exe;
    writeDisc(exe);
    build();
    for (const auto& t : kTables) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(imageBytes(mem, t.offset, t.length), exe.bodyBytes(t.source, t.length));
    }
    // Read back as the routines read them.
    EXPECT_EQ(mem.readI16(620092 + 2 * 1024), 4096) << "sine of a quarter turn";
    EXPECT_EQ(mem.readI16(620092 + 2 * 3072), -4096);
    EXPECT_EQ(mem.readI16(618612 + 2 * 723), 511) << "arctangent of 723/1024 is about an eighth turn";
    // Pairs are 4 bytes long. The outer ones start 32 bytes into the table at 641332, behind eight
    // inner pairs.
    EXPECT_EQ(mem.readI16(641364 + 4 * 4), 2) << "outer pair 4 lies behind inner pair 2 (+x)";
    // The 175 bytes are 35 missions of 5 bytes, with the kind in the first byte, so mission 34
    // starts at 5 * 34 = 170.
    EXPECT_EQ(mem.read8(614689 + 5 * 34), 7) << "objective kind of the last mission";
}

// The loader writes nothing in the lower half beyond the copies, the computed tables, the
// start values and the mission table: every other byte stays zero.
TEST_F(DiscImageTest, LowerHalfHoldsNothingElse) {
    writeDisc(PsxExecutableBuilder());
    std::fill(image.bytes().begin(), image.bytes().end(), 0xAB);
    build();
    // One flag for each byte of the lower half. A marked byte may hold anything, since its
    // contents are checked by other tests; an unmarked one must be zero.
    std::vector<bool> written(0x400000, false);
    auto mark = [&](std::uint32_t offset, std::uint32_t length) {
        std::fill_n(written.begin() + offset, length, true);
    };
    for (const auto& t : kTables) mark(t.offset, t.length);
    mark(644578, 512);      // square roots
    // The weapon animation copy ends at 642532 + 120 = 642652, so the end marker follows it
    // directly.
    mark(642652, 2);        // end of the weapon animation table
    // The random state is six words from 657840, but just words 1, 4 and 5 are non-zero. The
    // others are left unmarked and so are checked for zero here.
    mark(657844, 4);        // random start state
    mark(657856, 8);
    mark(614310, 16);       // bonus mission indices
    for (std::uint32_t i = 0; i < 35; ++i) {
        // A name such as LEV390.PAL has 10 characters; the remaining 22 bytes of its 32-byte slot
        // have to be zero.
        mark(0x2B0000 + 32 * i, 10);
        // Of the three words in a 12-byte row just the first, the offset of the name, is filled
        // in.
        mark(609500 + 12 * i, 4);
        mark(645120 + 2 * i, 2);
    }
    std::uint32_t stray = 0;
    for (std::uint32_t offset = 0; offset < 0x400000; ++offset) {
        // The counter comes last in the condition, so it rises for stray bytes alone. It goes on
        // counting after the fifth message, which keeps a badly wrong image from flooding the
        // output.
        if (!written[offset] && image.bytes()[offset] != 0 && stray++ < 5) ADD_FAILURE() << "stray byte at " << offset;
    }
    EXPECT_EQ(stray, 0u);
}

TEST_F(DiscImageTest, PointersInsideTablesArriveAsImageOffsets) {
    PsxExecutableBuilder exe;
    // This address is the source of "enemy sequences 14", so the two words reach 641052 and 641056
    // through the table copy. They must be relocated before that copy, which takes its bytes from
    // the body in the image; otherwise the lower half would hold console addresses.
    exe.word(0x80072AC8, 0x80072A38).word(0x80072AC8 + 4, 0x80010000);  // {frame table, program}
    writeDisc(exe);
    build();
    // The result is 0x462A38, which points into the body in the upper half and not at the
    // lower-half copy of the same table at 640908.
    EXPECT_EQ(mem.read32(641052), 0x80072A38u - 0x7FC10000u);
    EXPECT_EQ(mem.read32(641056), 0x400000u);
}

TEST_F(DiscImageTest, ComputedTablesAndStartValues) {
    writeDisc(PsxExecutableBuilder());
    std::fill(image.bytes().begin(), image.bytes().end(), 0xAB);
    build();
    struct Entry {
        std::uint32_t index, value;
    } roots[] = {{0, 0}, {1, 1024}, {2, 1448}, {3, 1773}, {4, 2048}, {100, 10240}, {254, 16319}, {255, 16351}};
    for (const auto& r : roots) EXPECT_EQ(mem.read16(644578 + 2 * r.index), r.value) << "sqrt entry " << r.index;
    // Covers the entries not listed above, at least as far as their order goes.
    for (std::uint32_t i = 1; i < 256; ++i) {
        EXPECT_GE(mem.read16(644578 + 2 * i), mem.read16(644578 + 2 * (i - 1))) << "entries rise";
    }
    EXPECT_EQ(mem.read16(642652), 0xFFFF) << "end of the weapon animation table";
    const std::uint32_t randomState[6] = {0, 1, 0, 0, 0x12345678, 0x31415926};
    for (std::uint32_t w = 0; w < 6; ++w) EXPECT_EQ(mem.read32(657840 + 4 * w), randomState[w]) << "random word " << w;
}

TEST_F(DiscImageTest, MissionTableFollowsTheMissionLines) {
    MissionTextBuilder missions;
    // A code that differs from the builder's own shows that names come from the text: dropping the
    // dots turns 3.9.0 into LEV390.PAL.
    missions.mission(1).code = "3.9.0";
    // None of these lines may count as a mission. If one did, the list would be too long or the
    // later names would move down a slot.
    missions.preamble("Missions").preamble("").preamble("4.1.1 not a campaign line");
    writeDisc(PsxExecutableBuilder(), missions);
    build();
    for (std::uint32_t i = 0; i < 35; ++i) {
        SCOPED_TRACE(i);
        std::string expected = MissionTextBuilder::paletteName(missions.mission(i).code);
        // Padding with zeros to the full slot means the comparison also covers the bytes behind
        // the name.
        expected.resize(32, '\0');
        const Bytes name = imageBytes(mem, 0x2B0000 + 32 * i, 32);
        EXPECT_EQ(std::string(name.begin(), name.end()), expected);
        EXPECT_EQ(mem.read32(609500 + 12 * i), 0x2B0000 + 32 * i);
        EXPECT_EQ(mem.read32(609500 + 12 * i + 4), 0u);
        EXPECT_EQ(mem.read32(609500 + 12 * i + 8), 0u);
        EXPECT_EQ(mem.read16(645120 + 2 * i), i);
    }
    EXPECT_EQ(mem.read8(0x2B0000), 'L');
    EXPECT_EQ(imageBytes(mem, 0x2B0020, 10), Bytes({'L', 'E', 'V', '3', '9', '0', '.', 'P', 'A', 'L'}));
    const std::uint16_t bonus[8] = {2, 5, 7, 9, 16, 19, 27, 30};
    for (std::uint32_t k = 0; k < 8; ++k) EXPECT_EQ(mem.read16(614310 + 2 * k), bonus[k]);
}

// Each row: a mission list and the error it gives (empty: it loads).
TEST_F(DiscImageTest, WhichLinesAreMissionLines) {
    // One line short of the required 35, so the line under test decides the outcome: if it counts,
    // the list loads, and if not, the list is too short.
    auto with34And = [](std::string line) { return MissionTextBuilder().missionCount(34).preamble(std::move(line)); };
    // The extra line is the 35th mission and the last text in the file, so it has to be accepted
    // at end of input without a line break.
    MissionTextBuilder lastLineUnended = MissionTextBuilder().missionCount(34).finalLineEnding(false);
    lastLineUnended.mission(33).extraLines.push_back("3.3.3 Last");
    struct Case {
        const char* name;
        MissionTextBuilder missions;
        // A mission line starts at the very beginning of a line with a section digit 1 to 3, a
        // dot, a digit, a dot, a digit and a blank. What follows the blank does not matter and may
        // be missing. A carriage return does not begin a new line, so a code placed behind one is
        // not found.
        std::string error;
    } cases[] = {
        {"35 missions", MissionTextBuilder(), ""},
        {"34 missions", MissionTextBuilder().missionCount(34), "PS1 mission ordering could not be read"},
        {"36 missions", MissionTextBuilder().missionCount(36), "Unexpected PS1 campaign length"},
        {"no missions", MissionTextBuilder().missionCount(0), "PS1 mission ordering could not be read"},
        {"line feeds only", MissionTextBuilder().lineEnding("\n"), ""},
        {"last mission line without a line break", lastLineUnended, ""},
        {"section 3, digits 9 and 0", with34And("3.9.0 Extra"), ""},
        {"nothing after the blank", with34And("1.1.1 "), ""},
        {"section digit 4", with34And("4.1.1 Extra"), "PS1 mission ordering could not be read"},
        {"section digit 0", with34And("0.1.1 Extra"), "PS1 mission ordering could not be read"},
        {"no blank after the third digit", with34And("1.1.1Extra"), "PS1 mission ordering could not be read"},
        {"tab after the third digit", with34And("1.1.1\tExtra"), "PS1 mission ordering could not be read"},
        {"leading blank", with34And(" 1.1.1 Extra"), "PS1 mission ordering could not be read"},
        {"letter for a digit", with34And("1.a.1 Extra"), "PS1 mission ordering could not be read"},
        {"commas", with34And("1,1,1 Extra"), "PS1 mission ordering could not be read"},
        {"two-digit level", with34And("1.10.1 Extra"), "PS1 mission ordering could not be read"},
        {"code later in the line", with34And("Mission 1.1.1 Extra"), "PS1 mission ordering could not be read"},
        {"code after a carriage return", with34And("x\r1.1.1 Extra"), "PS1 mission ordering could not be read"},
        {"digits 0 and 0", with34And("2.0.0 Extra"), ""},
        {"only the code and its blank, nothing before", with34And("3.0.9 "), ""},
        {"code without anything after the digits", with34And("1.1.1"), "PS1 mission ordering could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream text(c.missions.build());
        const std::string error = errorOf([&] { readMissionList(mem, text); });
        // errorOf gives "(no error)" when nothing is thrown, so an empty text in a row stands for
        // success.
        EXPECT_EQ(error, c.error.empty() ? "(no error)" : c.error);
    }
}

// Lines are stored as they are read, not after the whole list has been counted. When the 36th one
// raises the error, slot 34 therefore already holds the name from 2.7.7, while the bonus indices
// are still unwritten.
TEST_F(DiscImageTest, TheThirtySixthMissionLineFailsWhenItIsMet) {
    MissionTextBuilder missions = MissionTextBuilder().missionCount(36);
    missions.mission(34).code = "2.7.7";
    std::istringstream text(missions.build());
    EXPECT_EQ(errorOf([&] { readMissionList(mem, text); }), "Unexpected PS1 campaign length");
    EXPECT_EQ(imageBytes(mem, 0x2B0000 + 32 * 34, 6), Bytes({'L', 'E', 'V', '2', '7', '7'})) << "35 lines taken";
    EXPECT_EQ(mem.read16(614310), 0) << "the bonus indices come after the list";
}

// An absent mission file gives the same message as one without mission lines, unlike an absent
// executable, which is reported by its path.
TEST_F(DiscImageTest, MissingMissionListReadsAsEmpty) {
    DiscLayout(root).executable(PsxExecutableBuilder());
    EXPECT_EQ(errorOf([&] { build(); }), "PS1 mission ordering could not be read");
    EXPECT_EQ(mem.read16(644578 + 2), 1024) << "the executable was loaded before the list was read";
}

// Each row: an executable, the error it gives, and whether the image was zeroed before it failed.
TEST_F(DiscImageTest, BadExecutablesFailWithTheirMessage) {
    constexpr auto kExpected = "Expected the supported PS1 executable from your disc";
    constexpr auto kLoadAddress = "Unsupported PS1 executable load address";
    constexpr auto kOutside = "PS1 data reference outside executable";
    constexpr auto kExceeds = "PS1 table exceeds executable bounds";
    struct Case {
        const char* name;
        PsxExecutableBuilder exe;
        std::string error;
        bool zeroed;
    } cases[] = {
        {"empty file", PsxExecutableBuilder().truncateFile(0), kExpected, false},
        {"shorter than the header", PsxExecutableBuilder().truncateFile(2047), kExpected, false},
        {"wrong magic", PsxExecutableBuilder().magic("PS-X EXF"), kExpected, false},
        {"lower-case magic", PsxExecutableBuilder().magic("ps-x exe"), kExpected, false},
        {"wrong magic before wrong load address", PsxExecutableBuilder().magic("XXXXXXXX").loadAddress(0), kExpected, false},
        {"body larger than the upper half", PsxExecutableBuilder().bodyLength(0x400001), kExpected, false},
        {"load address one above", PsxExecutableBuilder().loadAddress(0x80010001), kLoadAddress, false},
        {"load address of a kernel executable", PsxExecutableBuilder().loadAddress(0x80000000), kLoadAddress, false},
        {"header only", PsxExecutableBuilder().bodyLength(0), kOutside, true},
        {"body ends where the last table starts", PsxExecutableBuilder().bodyLength(0x7CD84), kOutside, true},
        {"body ends inside the last table", PsxExecutableBuilder().bodyLength(0x7CD9B), kExceeds, true},
        {"body exactly fills the upper half", PsxExecutableBuilder().bodyLength(0x400000), "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeDisc(c.exe);
        // This offset belongs to no table, so the marker changes just when the image is cleared.
        mem.write8(0x100000, 0x5A);  // left by a previous level
        EXPECT_EQ(errorOf([&] { build(); }), c.error.empty() ? "(no error)" : c.error);
        EXPECT_EQ(mem.read8(0x100000), c.zeroed ? 0 : 0x5A);
    }
}

TEST_F(DiscImageTest, MissingExecutableIsNamed) {
    const auto path = root.path() / fixtures::kExecutablePath;
    EXPECT_EQ(errorOf([&] { build(); }), "Missing asset: " + path.string());
}

// The views share the same memory and differ in the size they claim. The image needs 0x400000
// bytes plus the length of the body: exactly that much is accepted, one byte less is refused.
TEST_F(DiscImageTest, ImageSmallerThanTheLowerHalfIsRefused) {
    const Bytes exe = PsxExecutableBuilder().build();
    const PlayerControlMemory small{mem.data, 0x3FFFFF};
    EXPECT_EQ(errorOf([&] { loadDiscExecutable(small, exe); }), "Expected the supported PS1 executable from your disc");
    const PlayerControlMemory justEnough{mem.data, 0x400000 + PsxExecutableBuilder::kTablesBodyLength};
    EXPECT_EQ(errorOf([&] { loadDiscExecutable(justEnough, exe); }), "(no error)");
    const PlayerControlMemory oneShort{mem.data, 0x400000 + PsxExecutableBuilder::kTablesBodyLength - 1};
    EXPECT_EQ(errorOf([&] { loadDiscExecutable(oneShort, exe); }), "Expected the supported PS1 executable from your disc");
}

TEST_F(DiscImageTest, RebuildingGivesTheSameImageWhateverWasThere) {
    writeDisc(PsxExecutableBuilder().bodyLength(0x100000).scatterPointers(7));
    build();
    const Bytes first(image.bytes().begin(), image.bytes().end());
    // The step of 4093 is one more than a multiple of 4, so the damaged bytes fall on all four
    // positions within a word, in both halves of the image.
    for (std::uint32_t offset = 0; offset < kMappedImageSize; offset += 4093) mem.write8(offset, 0xC3);
    build();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), image.bytes().begin()));
}

// Each row: one copy on a loaded body of `kLength` bytes, and the error it gives.
TEST_F(DiscImageTest, CopyExecutableTableChecksBothEnds) {
    constexpr std::uint32_t kLength = 0x1000;
    const Bytes exe = PsxExecutableBuilder().bodyLength(kLength).build();
    // Places the body without its 2048-byte header and without relocation, so copied bytes can be
    // compared with the file directly.
    mem.writeBytes(0x400000, std::span(exe).subspan(2048));
    struct Case {
        const char* name;
        std::uint32_t offset, address, length;
        // The source address must lie inside the body even when the length is 0, so one past the
        // end is refused. The destination may end exactly at 0x400000, which is why an empty copy
        // there passes and one at 0x400001 fails. In the last row, 0xFFFFFFF0 + 0x20 would wrap to
        // 0x10 in 32 bits and look in range, so the end has to be checked without wrapping.
        std::string error;
    } cases[] = {
        {"whole body", 0, kBase, kLength, ""},
        {"last byte of the body", 0x3FFFFF, kBase + kLength - 1, 1, ""},
        {"nothing at the last body address", 0x3FFFFF, kBase + kLength - 1, 0, ""},
        {"address below the body", 0, kBase - 1, 1, "PS1 data reference outside executable"},
        {"address one past the body", 0, kBase + kLength, 0, "PS1 data reference outside executable"},
        {"address zero", 0, 0, 1, "PS1 data reference outside executable"},
        {"reads one byte past the body", 0, kBase + kLength - 4, 5, "PS1 table exceeds executable bounds"},
        {"writes into the upper half", 0x3FFFFD, kBase, 4, "PS1 table exceeds executable bounds"},
        {"nothing at the top of the lower half", 0x400000, kBase, 0, ""},
        {"nothing above the lower half", 0x400001, kBase, 0, "PS1 table exceeds executable bounds"},
        {"destination wraps past 2^32", 0xFFFFFFF0, kBase, 0x20, "PS1 table exceeds executable bounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { copyExecutableTable(mem, kLength, c.offset, c.address, c.length); }),
                  c.error.empty() ? "(no error)" : c.error);
    }
    EXPECT_EQ(imageBytes(mem, 0, 16), Bytes(exe.begin() + 2048, exe.begin() + 2048 + 16));
    // Written by the "last byte of the body" row. The later row that would run from 0x3FFFFD into
    // the upper half must fail before it copies anything, or this byte would be overwritten.
    EXPECT_EQ(mem.read8(0x3FFFFF), exe.back());
}

}  // namespace
}  // namespace morvath::original

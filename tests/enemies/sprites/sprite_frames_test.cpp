/*
 * Follows a sprite from an enemy record or overlay slot through group matching, bundle loading and
 * decoding to cached, coloured pixels. The tests write frame records into mapped memory and a
 * bundle under a temporary root, and the two have to agree, because matching compares the sizes
 * and offsets in the records with the bytes of each section. matchSpriteFrame throws when it
 * fails, while enemySprite turns a failure into an empty sprite and a report. The report state
 * outlives a component, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "enemies/kelvarin_enemies.h"
#include "enemies/sprites/nme_bundle.h"
#include "enemies/sprites/sprite_failure_reports.h"
#include "fixtures/error_of.h"
#include "fixtures/nme_bundle_writer.h"
#include "fixtures/temp_root.h"
#include "original/enemies/enemy_record.h"

namespace morvath {
namespace {

using fixtures::Bytes;
using fixtures::FrameGroup;
using fixtures::NmeBundleWriter;
using fixtures::SpriteFramePixels;
using fixtures::SpriteFrameSpec;
using original::EnemyRecord;

// The addresses are spaced so that groups, sequence table and enemy record do not overlap. They
// also lie below 0x1000000, which leaves the top byte free for the kind in group and cache keys:
// address 0x200000 with kind 11 gives 0x0B200000.
constexpr std::uint32_t kGroupA = 0x200000;
constexpr std::uint32_t kGroupB = 0x201000;
constexpr std::uint32_t kTable = 0x208000;
constexpr std::uint32_t kEnemy = 0x300000;

// A frame of w x h pixels as the fixture fills them.
SpriteFramePixels pixels(std::uint16_t width, std::uint16_t height) {
    SpriteFramePixels f;
    f.width = width;
    f.height = height;
    return f;
}

// Replaces the first three colours of the fixture palette and keeps its length, since a short
// palette chunk would be passed over.
std::vector<std::uint16_t> paletteWith(std::uint16_t entry0, std::uint16_t entry1, std::uint16_t entry2) {
    std::vector<std::uint16_t> p = fixtures::testPalette();
    p[0] = entry0;
    p[1] = entry1;
    p[2] = entry2;
    return p;
}

// An image, an installation root and a component over both; session errors are recorded and the
// run's reported frame keys start empty for every test.
class SpriteRoom : public ::testing::Test {
protected:
    SpriteRoom() : mem(data.view()) {
        // A frame key left by an earlier test would suppress the file line that a later test
        // expects.
        reports.reportedSpriteFailures.clear();
        savedSink = reports.sessionError;
        reports.sessionError = [this](std::string_view text) { sessionErrors.emplace_back(text); };
        // The error log needs this folder to exist; reporting does not create it.
        std::filesystem::create_directories(root.path() / "decompilation" / "reports");
        newLevel();
    }
    ~SpriteRoom() override {
        // The recording sink captures this fixture, so the saved one must be back before the
        // fixture is gone.
        reports.sessionError = savedSink;
        reports.reportedSpriteFailures.clear();
    }

    // Stands for a level change: loaded bundles, group matches and cached sprites start empty,
    // while memory, files on disc and the reported frame keys stay. A sprite reference taken from
    // the previous component is invalid afterwards.
    void newLevel() { enemies = std::make_unique<KelvarinEnemies>(mem, root.path()); }
    void writeBundle(const std::string& name, const NmeBundleWriter& bundle) {
        root.write("GameData/PS1/CD/NME/" + name + ".BND", bundle.build());
    }
    // Reads the log afresh on each call. A log that does not exist gives no lines, because the
    // first getline fails.
    std::vector<std::string> runtimeErrorLines() const {
        std::ifstream in(runtimeErrorLogPath(root.path()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // A GUARD record showing frame `frame` of `group` through sequence 0 of kTable.
    void placeEnemy(std::uint8_t kind, const FrameGroup& group, std::size_t frame, std::uint32_t table = kTable) {
        // There is one enemy record, so each call replaces what the previous one showed.
        EnemyRecord(mem, kEnemy).setKind(kind);
        fixtures::showEnemyFrame(mem, kEnemy, table, 0, group, frame);
    }

    // The order of these members matters: mem is a view of data, and the component uses both mem
    // and root. Destruction runs in reverse, so the component goes first.
    fixtures::TempRoot root;
    original::MappedGameData data;
    original::PlayerControlMemory mem;
    std::unique_ptr<KelvarinEnemies> enemies;
    SpriteFailureReports& reports = spriteFailureReports();
    std::function<void(std::string_view)> savedSink;
    std::vector<std::string> sessionErrors;
};

TEST_F(SpriteRoom, RawGroupMatchesSectionsWithinThreePadBytes) {
    // Three frames of 100 pixels at offsets 0, 100 and 100 end at 200.
    const std::vector<SpriteFrameSpec> specs = {{10, 10, 0, 0, 0}, {10, 10, 0, 0, 100}, {10, 10, 0, 0, 100}};
    const FrameGroup g = fixtures::writeFrameGroup(mem, kGroupA, specs);
    // The accepted lengths are 200 to 203, the end of the furthest frame plus up to three pad
    // bytes, so 199 and 204 test both edges.
    for (std::uint32_t length = 199; length <= 204; ++length) {
        // A component loads a bundle once, so without a new one the later lengths would still be
        // tested against the first file.
        newLevel();
        writeBundle("GUARD", NmeBundleWriter().palette(fixtures::testPalette()).section(0, Bytes(length, 1)));
        const std::string error = testing::errorOf([&] { enemies->matchSpriteFrame(11, g.group, g.program, g.frames[1]); });
        if (length >= 200 && length <= 203) {
            EXPECT_EQ(error, "(no error)") << length;
            EXPECT_TRUE(enemies->rawGroups.at(g.group ^ (11u << 24))) << length;
        } else {
            EXPECT_EQ(error, "Cannot match original sprite frames to GUARD group=" + std::to_string(g.group) +
                                 " program=" + std::to_string(g.program) + " frame=" + std::to_string(g.frames[1]))
                << length;
        }
    }
}

TEST_F(SpriteRoom, PixelsTakeTheBundlePaletteWithIndexZeroTransparent) {
    const std::vector<SpriteFramePixels> frames = {{.width = 3, .height = 1, .x = -5, .y = -300, .indices = {0, 1, 2}}};
    const auto s = fixtures::rawSpriteSection(mem, kGroupA, frames);
    // Entry 0 is white here, so a pixel of 0 for index 0 shows that transparency follows the index
    // and not the colour. Index 2 has 0x8000 and must become opaque black, 0xFF000000, which
    // differs from the transparent 0.
    writeBundle("GUARD", NmeBundleWriter().palette(paletteWith(0x7FFF, 0x7FFF, 0x8000)).section(0, s.section));
    const SpriteImage& sprite = enemies->matchSpriteFrame(11, s.group.group, s.group.program, s.group.frames[0]);
    EXPECT_EQ(sprite.width, 3u);
    EXPECT_EQ(sprite.height, 1u);
    EXPECT_EQ(sprite.x, -5);
    // -300 does not fit a signed byte, so the offset has to be read with more than eight bits and
    // its sign kept.
    EXPECT_EQ(sprite.y, -300);
    EXPECT_EQ(sprite.pixels, (std::vector<std::uint32_t>{0, 0xFFFFFFFF, 0xFF000000}));
}

TEST_F(SpriteRoom, RunLengthGroupFromALaterSectionIsDecodedOnceAndCached) {
    std::vector<SpriteFramePixels> frames = {pixels(4, 2), pixels(3, 3)};
    frames[0].indices = {1, 1, 1, 1, 2, 2, 3, 3};
    const auto s = fixtures::rleSpriteSection(mem, kGroupA, frames);
    // F000 fits neither test; F001 is missing; F002 holds the coded frames.
    writeBundle("GUARD",
                NmeBundleWriter().palette(fixtures::testPalette()).section(0, Bytes(5, 0xFF)).section(2, s.section));
    // Section 0 fails both tests. Its five bytes are too few for raw frames, as the second frame
    // alone has 9 pixels. Read as codes, each 0xFF is a run of three, so the walk reaches 3, 6 and
    // then 9 pixels and misses the 8 of the first frame.
    const SpriteImage& first = enemies->matchSpriteFrame(11, s.group.group, s.group.program, s.group.frames[0]);
    const auto p = fixtures::testPalette();
    EXPECT_EQ(first.pixels, (std::vector<std::uint32_t>{consoleColourToArgb(p[1]), consoleColourToArgb(p[1]),
                                                        consoleColourToArgb(p[1]), consoleColourToArgb(p[1]),
                                                        consoleColourToArgb(p[2]), consoleColourToArgb(p[2]),
                                                        consoleColourToArgb(p[3]), consoleColourToArgb(p[3])}));
    const std::uint32_t groupKey = s.group.group ^ (11u << 24);
    EXPECT_EQ(enemies->groupSections.at(groupKey), 2u);
    // A run-length group has an entry for its section but none among the raw groups.
    EXPECT_FALSE(enemies->rawGroups.contains(groupKey));
    // Comparing addresses shows that the cached sprite itself comes back, not an equal one decoded
    // again. Of the three requests so far and the one below, two are decoded.
    EXPECT_EQ(&enemies->matchSpriteFrame(11, s.group.group, s.group.program, s.group.frames[0]), &first);
    enemies->matchSpriteFrame(11, s.group.group, s.group.program, s.group.frames[1]);
    EXPECT_EQ(enemies->decodedSpriteFrames, 2);
    EXPECT_EQ(enemies->spriteCache.size(), 2u);
}

TEST_F(SpriteRoom, FrameErrorsCarryTheirContext) {
    // A group of one valid raw frame; the frames asked for lie elsewhere.
    const auto s = fixtures::rawSpriteSection(mem, kGroupA, std::vector<SpriteFramePixels>{pixels(4, 4)});
    // The valid section has 4 * 4 = 16 bytes. The frame at offset 13 would end at 29 and is
    // refused, while the one at 12 ends at 12 + 4 = 16, exactly on the edge. The 600 x 600 frame
    // has 360000 pixels although each side is far shorter than the refused 2049.
    const std::vector<SpriteFrameSpec> others = {{2049, 1}, {600, 600}, {0, 5}, {4, 4, 0, 0, 13}, {2, 2, 0, 0, 12}};
    const FrameGroup o = fixtures::writeFrameGroup(mem, kGroupB, others);
    writeBundle("GUARD", NmeBundleWriter().palette(fixtures::testPalette()).section(0, s.section));
    // Group and program stay those of the valid group and the frame address alone changes, so the
    // differing results come from the frame asked for.
    const auto errorFor = [&](std::uint32_t frame) {
        return testing::errorOf([&] { enemies->matchSpriteFrame(11, s.group.group, s.group.program, frame); });
    };
    EXPECT_EQ(errorFor(o.frames[0]), "PS1 sprite dimensions exceed limits");
    EXPECT_EQ(errorFor(o.frames[1]), "PS1 sprite dimensions exceed limits");
    EXPECT_EQ(errorFor(o.frames[2]), "PS1 sprite dimensions exceed limits");
    EXPECT_EQ(errorFor(o.frames[3]), "Raw sprite frame outside section kind=11 group=" + std::to_string(s.group.group) +
                                         " program=" + std::to_string(s.group.program) +
                                         " frame=" + std::to_string(o.frames[3]) + " section=0");
    EXPECT_EQ(errorFor(o.frames[4]), "(no error)") << "the last four bytes of the section";
    EXPECT_EQ(errorFor(0x7FFFFC), "out_of_range") << "a frame record outside the image";
}

TEST_F(SpriteRoom, GroupRecordsAreReadOnlyWhileSectionsAreTested) {
    // A group whose records lie outside the image: with no section to test, nothing reads them
    // and the group simply has no match; a section to test reads them and the read fails.
    constexpr std::uint32_t kOutside = 0xFFFFFF00;
    // Three records of 12 bytes fill the gap between group and program. The sum is 0xFFFFFF24, so
    // it does not wrap in 32 bits.
    const std::uint32_t program = kOutside + 3 * 12;
    writeBundle("GUARD", NmeBundleWriter().palette(fixtures::testPalette()));
    EXPECT_EQ(testing::errorOf([&] { enemies->matchSpriteFrame(11, kOutside, program, kOutside); }),
              "Cannot match original sprite frames to GUARD group=" + std::to_string(kOutside) +
                  " program=" + std::to_string(program) + " frame=" + std::to_string(kOutside));

    // The first component already holds GUARD without sections and would not read the new file.
    newLevel();
    writeBundle("GUARD", NmeBundleWriter().palette(fixtures::testPalette()).section(0, Bytes(4, 1)));
    EXPECT_EQ(testing::errorOf([&] { enemies->matchSpriteFrame(11, kOutside, program, kOutside); }), "out_of_range");
}

TEST_F(SpriteRoom, BundleWithoutPaletteLoadsButItsFramesFail) {
    const auto s = fixtures::rawSpriteSection(mem, kGroupA, std::vector<SpriteFramePixels>{pixels(2, 2)});
    writeBundle("GUARD", NmeBundleWriter().section(0, s.section));
    EXPECT_EQ(testing::errorOf([&] { enemies->matchSpriteFrame(11, s.group.group, s.group.program, s.group.frames[0]); }),
              "out_of_range");
    // The bundle stays loaded although its frame failed, and no half-made sprite is left in the
    // cache.
    EXPECT_TRUE(enemies->bundleSections.contains("GUARD"));
    EXPECT_TRUE(enemies->spriteCache.empty());
}

TEST_F(SpriteRoom, LeaperFingerGroupsComeFromTheFingersBundle) {
    const auto fingers = fixtures::rawSpriteSection(mem, kGroupA, std::vector<SpriteFramePixels>{pixels(2, 1)});
    // The fingers are recognised by the group address stored here, not by the enemy kind, so it
    // must be written before matching. Kind 2 with another group takes the LEAPER path below.
    mem.write32(EnemyComponentLayout::kFingersGroupB, fingers.group.group);
    writeBundle("FINGERS", NmeBundleWriter().palette(fixtures::testPalette()).section(0, fingers.section));
    EXPECT_EQ(enemies->matchSpriteFrame(2, fingers.group.group, fingers.group.program, fingers.group.frames[0]).width, 2u);
    EXPECT_TRUE(enemies->bundleSections.contains("FINGERS"));
    EXPECT_FALSE(enemies->bundleSections.contains("LEAPER"));

    // Any other LEAPER group reads LEAPER.BND, which this installation lacks.
    const auto body = fixtures::rawSpriteSection(mem, kGroupB, std::vector<SpriteFramePixels>{pixels(2, 1)});
    EXPECT_EQ(testing::errorOf([&] { enemies->matchSpriteFrame(2, body.group.group, body.group.program, body.group.frames[0]); }),
              "Missing enemy asset: " + nmeBundlePath(root.path(), "LEAPER").string());
    EXPECT_FALSE(enemies->bundleSections.contains("LEAPER")) << "a failed load is tried again next time";
}

TEST_F(SpriteRoom, EnemySpriteReadsTheRecordsAnimationAndCeilingTables) {
    const auto s = fixtures::rawSpriteSection(mem, kGroupA, std::vector<SpriteFramePixels>{pixels(5, 1), pixels(6, 1)});
    writeBundle("GUARD", NmeBundleWriter().palette(fixtures::testPalette()).section(0, s.section));
    writeBundle("DOGCEIL", NmeBundleWriter().palette(fixtures::testPalette()).section(0, s.section));
    placeEnemy(11, s.group, 1);
    EXPECT_EQ(enemies->enemySprite(kEnemy).width, 6u);

    // A DOG on the ceiling table draws from the DOGCEIL bundle.
    placeEnemy(5, s.group, 0, EnemyComponentLayout::kDogCeilSequences);
    EXPECT_EQ(enemies->enemySprite(kEnemy).width, 5u);
    // The ceiling DOG is cached under 9 instead of its kind 5. Frame addresses repeat between
    // bundles in this test, so the number in the top byte is what keeps their sprites apart.
    EXPECT_TRUE(enemies->spriteCache.contains(s.group.frames[0] ^ (9u << 24)));
    EXPECT_TRUE(sessionErrors.empty());

    struct Case {
        const char* name;
        std::uint8_t kind;
        bool noFrame;
    } empties[] = {{"frame 0", 11, true}, {"kind 0", 0, false}, {"a hazard", 16, false}, {"kind 15", 15, false}};
    for (const Case& c : empties) {
        placeEnemy(c.kind, s.group, 0);
        // Kind 11 drew a sprite above, so clearing the frame record is the sole reason for its
        // empty result. The other rows keep a valid frame and come back empty because of their
        // kind.
        if (c.noFrame) EnemyRecord(mem, kEnemy).animation().setFrameRecord(0);
        EXPECT_TRUE(enemies->enemySprite(kEnemy).empty()) << c.name;
    }
    // Having nothing to draw is not a failure, so these cases must not report anything.
    EXPECT_TRUE(sessionErrors.empty());
}

TEST_F(SpriteRoom, FailedFramesReportOnceAFileLineAndEveryTimeASessionError) {
    const auto s = fixtures::rawSpriteSection(mem, kGroupA, std::vector<SpriteFramePixels>{pixels(4, 1), pixels(4, 1)});
    writeBundle("GUARD", NmeBundleWriter().palette(fixtures::testPalette()).section(0, Bytes(3, 1)));  // too short
    placeEnemy(11, s.group, 0);
    // A failed frame is not cached, so each call tries the match again and sends another session
    // error. The file line is held back after the first, because the frame's key is then marked as
    // reported.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(enemies->enemySprite(kEnemy).empty());
    const std::string line = "sprite kind 11 frame " + std::to_string(s.group.frames[0]) +
                             ": Cannot match original sprite frames to GUARD group=" + std::to_string(s.group.group) +
                             " program=" + std::to_string(s.group.program) + " frame=" + std::to_string(s.group.frames[0]);
    EXPECT_EQ(sessionErrors, std::vector<std::string>(3, line));
    EXPECT_EQ(runtimeErrorLines(), std::vector<std::string>{line});
    EXPECT_TRUE(enemies->spriteCache.empty());

    // Another frame is another key; the next level does not write the first key again.
    placeEnemy(11, s.group, 1);
    enemies->enemySprite(kEnemy);
    // The new component has empty caches, but the reported keys do not belong to it. The totals
    // below are 3 + 1 + 1 = 5 session errors and 1 + 1 + 0 = 2 file lines.
    newLevel();
    placeEnemy(11, s.group, 0);
    enemies->enemySprite(kEnemy);
    EXPECT_EQ(sessionErrors.size(), 5u);
    EXPECT_EQ(runtimeErrorLines().size(), 2u);

    // A missing bundle is reported the same way, with its path.
    placeEnemy(13, s.group, 0);
    enemies->enemySprite(kEnemy);
    EXPECT_EQ(sessionErrors.back(), "sprite kind 13 frame " + std::to_string(s.group.frames[0]) +
                                        ": Missing enemy asset: " + nmeBundlePath(root.path(), "SYNTH").string());
}

TEST_F(SpriteRoom, ReportsWithoutAReportsFolderStillReachTheSessionLog) {
    // The fixture made this folder, so it is removed to leave the log without a place. No bundle
    // is written either, which makes the sprite below fail.
    std::filesystem::remove_all(root.path() / "decompilation");
    const auto s = fixtures::rawSpriteSection(mem, kGroupA, std::vector<SpriteFramePixels>{pixels(4, 1)});
    placeEnemy(11, s.group, 0);
    EXPECT_TRUE(enemies->enemySprite(kEnemy).empty());
    EXPECT_EQ(sessionErrors.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(runtimeErrorLogPath(root.path())));
}

TEST_F(SpriteRoom, OverlaySlotsShowTheGripFramesWhileALeaperHolds) {
    const auto s = fixtures::rawSpriteSection(mem, kGroupA, std::vector<SpriteFramePixels>{pixels(7, 1)});
    writeBundle("LEAPER", NmeBundleWriter().palette(fixtures::testPalette()).section(0, s.section));
    // The slot's animation state supplies the group as its frame table and the frame record, and
    // overlayFrames supplies the program. Together they are the three addresses that matching
    // needs; the kind is that of the LEAPER.
    const original::AnimationStateView slot1(mem, EnemyComponentLayout::kGripOverlaySlot1);
    slot1.setFrameTable(s.group.group);
    slot1.setFrameRecord(s.group.frames[0]);
    enemies->overlayFrames[1] = s.group.program;

    // The slot is already complete at this point, so the empty result is due to the missing latch
    // alone.
    EXPECT_TRUE(enemies->overlaySprite(1).empty()) << "no LEAPER holds the player";
    // No enemy record was set up at kEnemy in this test, so a set latch address is enough to show
    // the overlay.
    enemies->latchedLeaper = kEnemy;
    EXPECT_EQ(enemies->overlaySprite(1).width, 7u);
    EXPECT_TRUE(enemies->overlaySprite(0).empty()) << "slot 0 shows no frame";
    EXPECT_TRUE(enemies->overlaySprite(2).empty());
}

TEST_F(SpriteRoom, KindBundlesLoadOncePerComponent) {
    writeBundle("SOLDIER", NmeBundleWriter().palette(fixtures::testPalette()).section(0, {1}));
    enemies->loadKindBundle(12);
    // Kinds 0 and 15 have no bundle. Loading them must neither throw nor add an entry, so the
    // count stays at 1.
    enemies->loadKindBundle(0);
    enemies->loadKindBundle(15);
    EXPECT_EQ(enemies->bundleSections.size(), 1u);
    // With the file gone, a second read would throw the missing asset error. Loading by name
    // therefore has to find the entry that loading by kind 12 stored.
    std::filesystem::remove(nmeBundlePath(root.path(), "SOLDIER"));
    EXPECT_NO_THROW(enemies->loadEnemyBundle("SOLDIER")) << "already loaded";
}

}  // namespace
}  // namespace morvath

/*
 * Pins the byte form of replay frames with no file and no scene involved: the mode code, the
 * header frame and the step frame. The refusal tests start from a valid sample, change it, encode
 * it and compare the error text that decoding gives, where "(no error)" means it was accepted.
 * Encoding lets out-of-range values through, so what these cases exercise is the reading side.
 * Steps are read against a ReplayCatalogue, and the sample step's lists have to fit its counts.
 */
#include "coop/replays/replay_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "coop/codec/world_records.h"
#include "fixtures/byte_writer.h"
#include "fixtures/error_of.h"

namespace morvath::coop {
namespace {

using fixtures::ByteWriter;
using morvath::testing::errorOf;

// Dirov'i Ravoder counts only while a Survival run is on: with survival false, the dirov flag
// changes nothing and the code stays 0. Co-op has codes of its own, 2, 4 and 5, rather than a bit
// added to the solo ones.
TEST(ReplayMode, TheCodeFollowsRunKindAndCoop) {
    struct Case {
        const char* name;
        bool survival, dirov, coop;
        std::uint32_t code;
    } cases[] = {
        {"campaign", false, false, false, 0},       {"Survival", true, false, false, 1},
        {"co-op campaign", false, false, true, 2},  {"Dirov'i Ravoder", true, true, false, 3},
        {"co-op Survival", true, false, true, 4},   {"co-op Dirov'i Ravoder", true, true, true, 5},
        {"a Dirov'i Ravoder pack without a run is the campaign", false, true, false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(replayModeCode(c.survival, c.dirov, c.coop), c.code) << c.name;
    // The three questions overlap, and code 5 answers yes to all of them. The line below takes one
    // neighbour for each: 3 is solo, 2 is co-op without Survival, 4 is co-op Survival without
    // Dirov'i Ravoder.
    EXPECT_TRUE(isCoopReplay(5) && isSurvivalReplay(5) && isDirovRavoderReplay(5));
    EXPECT_FALSE(isCoopReplay(3) || isSurvivalReplay(2) || isDirovRavoderReplay(4));
}

// The eight bytes of the hash all differ, so a swapped word or byte order would show. The version
// is left at its default, which the round trip below expects to be 1.
ReplayHeader sampleHeader() {
    return {.mode = 4, .arena = 2, .difficulty = 1, .skulls = 0xE3E0, .levelStem = "L121LEV", .levelHash = 0x0123456789ABCDEF};
}

TEST(ReplayHeaderFrame, RoundTripsInTheFixedFieldOrder) {
    const CoopPacket packet = encodeReplayHeader(sampleHeader());
    // The version leads, then mode, arena, difficulty and skulls. The stem carries its length, 7,
    // in front of its bytes. The 64-bit hash goes low word first: 0x0123456789ABCDEF becomes
    // 0x89ABCDEF and then 0x01234567.
    const auto expected = ByteWriter()
                              .u32(1).u32(4).u32(2).u32(1).u32(0xE3E0)
                              .u32(7).text("L121LEV")
                              .u32(0x89ABCDEF).u32(0x01234567)
                              .take();
    EXPECT_EQ(packet, expected);
    EXPECT_EQ(decodeReplayHeader(packet), sampleHeader());
}

TEST(ReplayHeaderFrame, RefusesWhatNoRecordingWrites) {
    // The edit comes before encoding, so each packet is well formed and differs from the sample
    // only in the edited field.
    const auto header = [](const std::function<void(ReplayHeader&)>& edit) {
        ReplayHeader h = sampleHeader();
        edit(h);
        return encodeReplayHeader(h);
    };
    CoopPacket extra = header([](ReplayHeader&) {});
    extra.push_back(0);
    // Only the four bytes of the version word are left. Getting the version error instead of the
    // truncation error proves that the version is judged before the next field is read.
    CoopPacket versionTwoCut = header([](ReplayHeader& h) { h.version = 2; });
    versionTwoCut.resize(4);
    CoopPacket cut = header([](ReplayHeader&) {});
    cut.pop_back();
    struct Case {
        const char* name;
        CoopPacket payload;
        std::string error;
    } cases[] = {
        {"version 2", header([](ReplayHeader& h) { h.version = 2; }), "Replay version differs"},
        {"the version is read before anything else", versionTwoCut, "Replay version differs"},
        {"mode 6", header([](ReplayHeader& h) { h.mode = 6; }), "Invalid replay header"},
        {"arena 3", header([](ReplayHeader& h) { h.arena = 3; }), "Invalid replay header"},
        {"difficulty 3", header([](ReplayHeader& h) { h.difficulty = 3; }), "Invalid replay header"},
        {"any skulls", header([](ReplayHeader& h) { h.skulls = 0xFFFFFFFF; }), "(no error)"},
        {"a byte after the hash", extra, "Unexpected co-op packet data"},
        {"the hash cut short", cut, "Truncated co-op packet"},
    };
    // The skull mask is the one field here that takes extreme bits: 0xFFFFFFFF passes, while mode,
    // arena and difficulty are refused one past their last value.
    for (const Case& c : cases) EXPECT_EQ(errorOf([&] { decodeReplayHeader(c.payload); }), c.error) << c.name;
}

// A step with something in every field, its lists sized for a catalogue of 3 doors, 2 lifts and
// 2 lights.
ReplayStep sampleStep() {
    ReplayStep s;
    s.player.x = -300;
    s.player.z = 700;
    s.player.offsetX = 3072;
    s.player.cellIndex = 77;
    s.player.health = 55;
    s.player.matrix[2][1] = -4096;
    s.hud.weapon = 2;
    s.hud.rounds = 31;
    s.hud.flameLoop = 1;
    s.leaperHold = {0x300000, 340, 7, 9};
    // Yaw 4095 and pitch -1024 are the last values the reader takes; the refusal cases step one
    // past each.
    s.yaw = 4095;
    s.pitch = -1024;
    s.tickCounter = 1234;
    s.muzzleFlash = 2;
    s.bobPhase = 3.25;
    s.bobAmount = 0.5;
    s.alarm = 1700;
    s.exitFade = 1;
    s.exitFadeStep = 12;
    s.localPlayer = 1;
    s.locations[1].x = -5;
    s.locations[1].health = 0;
    s.score.score = 999999999;
    s.score.deaths[1] = 3;
    s.wave = 4;
    s.enemiesLeft = 17;
    s.lives = 2;
    s.nextWave = 90;
    s.startPause = 10;
    s.baseScore = -1;
    s.runOver = 1;
    // Both ends of the openness range, 0 and 1, are present along with a value between them.
    s.doors = {0.0f, 0.5f, 1.0f};
    s.lifts.resize(2);
    s.lifts[1].height = -256;
    s.lifts[1].currentStop = 1;
    s.objectFlags = {0, 1, 1};
    s.explosions = {ExplosionRecord{1, 2, 3, 4, 1, {0, 0, 0}}};
    s.textureFrames = {5, 6};
    s.lightingVariant = 2;
    s.lights.resize(2);
    s.lights[0].colours[3].g = 200;
    s.message = L"Door activated";
    s.messageCountdown = 60;
    s.pickupMessages = {{L"Medikit", 7, 3}};
    s.cues = {{KelvarinAudio::ReplayCue::kExclusive, 11, 1.0f, 0.0f}};
    return s;
}

// Three doors, two lifts, and two lights whatever the variant. There is no count for object flags,
// so the step reader has nothing to compare that list with.
ReplayCatalogue sampleCatalogue() { return {3, 2, [](std::uint32_t) { return std::size_t{2}; }}; }

TEST(ReplayStepFrame, RoundTripsEveryField) {
    const ReplayStep in = sampleStep();
    CoopPacket packet;
    writeReplayStep(packet, in);
    CoopPacketReader reader(packet);
    ReplayStep out;
    readReplayStep(reader, sampleCatalogue(), out);
    // The reader has to stop exactly behind the last field, because in a replay file the image
    // delta follows the step in the same frame.
    EXPECT_EQ(reader.remaining(), 0u);

    CoopPacket again;
    writeReplayStep(again, out);
    // Comparing the bytes written again covers the fields that have no check of their own below.
    // It can't notice a field that both writer and reader leave out, which is why single values
    // are compared with the input as well.
    EXPECT_EQ(again, packet) << "what is read writes the same bytes";
    EXPECT_EQ(std::memcmp(&out.player.matrix, &in.player.matrix, sizeof in.player.matrix), 0);
    EXPECT_EQ(out.player.cellIndex, 77u);
    EXPECT_EQ(out.hud, in.hud);
    EXPECT_EQ(out.leaperHold, in.leaperHold);
    EXPECT_EQ(out.baseScore, -1);
    EXPECT_EQ(out.score.score, 999999999);
    EXPECT_EQ(out.locations[1].x, -5);
    EXPECT_EQ(out.doors, in.doors);
    EXPECT_EQ(out.lifts[1].height, -256);
    EXPECT_EQ(out.lights, in.lights);
    EXPECT_EQ(out.message, in.message);
    EXPECT_EQ(out.pickupMessages, in.pickupMessages);
    EXPECT_EQ(out.cues, in.cues);
}

TEST(ReplayStepFrame, PaddingInsideRecordsTravelsAsZero) {
    // Memory full of 0xA5, padding included: the members' bytes travel, the padding as 0.
    original::WorldPlayerState player;
    // memset reaches the gaps between members too, so a record copied whole would carry 0xA5 out
    // at the padding offsets.
    std::memset(static_cast<void*>(&player), 0xA5, sizeof player);
    LiftRecord lift;
    std::memset(static_cast<void*>(&lift), 0xA5, sizeof lift);
    std::uint8_t playerBytes[PlayerStateRecord::kSize];
    std::uint8_t liftBytes[LiftRecordWire::kSize];
    PlayerStateRecord{player}.write(playerBytes);
    LiftRecordWire{lift}.write(liftBytes);
    // Offsets of the gaps in the player record. If its layout changes, this list has to change
    // with it, and so does the single offset 71 in the lift check.
    const std::vector<std::size_t> playerPadding = {22, 23, 31, 46, 47};
    for (std::size_t i = 0; i < sizeof playerBytes; ++i) {
        const bool pad = std::find(playerPadding.begin(), playerPadding.end(), i) != playerPadding.end();
        EXPECT_EQ(playerBytes[i], pad ? 0 : 0xA5) << "player byte " << i;
    }
    for (std::size_t i = 0; i < sizeof liftBytes; ++i) EXPECT_EQ(liftBytes[i], i == 71 ? 0 : 0xA5) << "lift byte " << i;

    const original::WorldPlayerState back = PlayerStateRecord::read(playerBytes).state;
    EXPECT_EQ(back.cellIndex, 0xA5A5A5A5u);
    // 0xA5A5 doesn't fit a positive 16-bit number, so the cast gives the negative value, -23131,
    // that the matrix element holds.
    EXPECT_EQ(back.matrix[2][2], static_cast<std::int16_t>(0xA5A5));
    EXPECT_EQ(LiftRecordWire::read(liftBytes).lift.currentStop, 0xA5);
}

// The sample step with one change, encoded.
CoopPacket stepWith(const std::function<void(ReplayStep&)>& edit) {
    // The edit may break any rule of the format, since the value has to reach the packet for the
    // reader to refuse it.
    ReplayStep s = sampleStep();
    edit(s);
    CoopPacket packet;
    writeReplayStep(packet, s);
    return packet;
}

TEST(ReplayStepFrame, ChecksEachFieldAsItComes) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Limits come with a neighbour that passes: pitch 1024 against 1025, 4 pickup messages against
    // 5. NaN is listed because it compares false with everything, so a plain "below 0 or above 1"
    // test would let it in. Door -0.0 equals 0 and is accepted. With 513 lifts the collection
    // limit answers, not the catalogue, so the length is judged before it is compared with the
    // level's count.
    struct Case {
        const char* name;
        CoopPacket payload;
        std::string error;
    } cases[] = {
        {"yaw 4096", stepWith([](ReplayStep& s) { s.yaw = 4096; }), "Invalid replay camera"},
        {"pitch 1025", stepWith([](ReplayStep& s) { s.pitch = 1025; }), "Invalid replay camera"},
        {"pitch -1025", stepWith([](ReplayStep& s) { s.pitch = -1025; }), "Invalid replay camera"},
        {"pitch 1024", stepWith([](ReplayStep& s) { s.pitch = 1024; }), "(no error)"},
        {"local player 2", stepWith([](ReplayStep& s) { s.localPlayer = 2; }), "Invalid replay camera"},
        {"a door more", stepWith([](ReplayStep& s) { s.doors.push_back(0.0f); }), "Replay door catalogue differs"},
        {"door 1.0000001", stepWith([](ReplayStep& s) { s.doors[2] = std::nextafter(1.0f, 2.0f); }), "Invalid replay door"},
        {"door NaN", stepWith([&](ReplayStep& s) { s.doors[0] = kNaN; }), "Invalid replay door"},
        {"door infinity", stepWith([&](ReplayStep& s) { s.doors[0] = kInfinity; }), "Invalid replay door"},
        {"door below 0", stepWith([](ReplayStep& s) { s.doors[0] = -0.001f; }), "Invalid replay door"},
        {"door -0.0", stepWith([](ReplayStep& s) { s.doors[0] = -0.0f; }), "(no error)"},
        {"a lift fewer", stepWith([](ReplayStep& s) { s.lifts.pop_back(); }), "Replay lift catalogue differs"},
        {"513 lifts", stepWith([](ReplayStep& s) { s.lifts.resize(513); }), "Invalid co-op collection"},
        {"lighting variant 3", stepWith([](ReplayStep& s) { s.lightingVariant = 3; }), "Invalid replay lighting bank"},
        {"a light more", stepWith([](ReplayStep& s) { s.lights.emplace_back(); }), "Co-op lighting catalogue differs"},
        {"5 pickup messages", stepWith([](ReplayStep& s) { s.pickupMessages.resize(5); }), "Invalid replay pickup messages"},
        {"4 pickup messages", stepWith([](ReplayStep& s) { s.pickupMessages.resize(4); }), "(no error)"},
        {"a pickup text of 129", stepWith([](ReplayStep& s) { s.pickupMessages[0].text.assign(129, L'a'); }),
         "Invalid co-op collection"},
        {"257 cues", stepWith([](ReplayStep& s) { s.cues.resize(257); }), "Invalid co-op collection"},
    };
    for (const Case& c : cases) {
        CoopPacketReader reader(c.payload);
        ReplayStep step;
        EXPECT_EQ(errorOf([&] { readReplayStep(reader, sampleCatalogue(), step); }), c.error) << c.name;
    }

    // Every cut of a step ends in the packet's own error, never in a read past it.
    CoopPacket whole;
    writeReplayStep(whole, sampleStep());
    // Tries each length from 0 to one byte short of the whole step, so a cut falls inside every
    // field and between neighbouring ones. ASSERT stops at the first length that gives another
    // result.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        const CoopPacket cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        CoopPacketReader reader(cut);
        ReplayStep step;
        ASSERT_EQ(errorOf([&] { readReplayStep(reader, sampleCatalogue(), step); }), "Truncated co-op packet") << n;
    }
}

TEST(ReplayStepFrame, TheLightCountIsAskedForTheFramesOwnVariant) {
    std::vector<std::uint32_t> asked;
    // The count is still 2, as the sample has two lights; only the variant asked for is under
    // test.
    const ReplayCatalogue catalogue{3, 2, [&](std::uint32_t variant) {
                                        asked.push_back(variant);
                                        return std::size_t{2};
                                    }};
    const CoopPacket packet = stepWith([](ReplayStep& s) { s.lightingVariant = 1; });
    CoopPacketReader reader(packet);
    ReplayStep step;
    readReplayStep(reader, catalogue, step);
    // The braces make a list with the single element 1, so this demands exactly one question,
    // about variant 1.
    EXPECT_EQ(asked, std::vector<std::uint32_t>{1});
}

}  // namespace
}  // namespace morvath::coop

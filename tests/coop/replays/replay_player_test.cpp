/*
 * Plays replay files through ReplayPlayer in a test Scene and checks what the player leaves there.
 * The fixture records four steps, splits them into a header and StepParts, each a step's fields
 * with its whole image, and the tests edit these and write new files. startReplayPlayback opens
 * the file, finds and loads the level and shows the first step; playReplayFrame shows the next
 * one, advanceReplayPlayback does so by elapsed time, and endReplayPlayback clears up. A refusal
 * at the start ends as menu text and a log line, while one in playReplayFrame reaches the caller
 * as an exception. Image deltas build on scene.replayFile.baseline, which therefore has to equal
 * the last image shown.
 */
#include "coop/replays/replay_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "coop/replays/replay_rig.h"
#include "core/little_endian.h"
#include "fixtures/byte_writer.h"
#include "fixtures/error_of.h"
#include "fixtures/game_data_installation.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "platform/audio/scripted_audio_device.h"
#include "world/lighting/level_lights.h"

namespace morvath::coop {
namespace {

using fixtures::Bytes;
using replay_rig::PlaybackScene;
using replay_rig::ReplayRig;
using replay_rig::StepParts;
using replay_rig::framesOf;
namespace layout = original::layout;

// Cuts each wide character down to one char, which is enough for the plain ASCII error texts
// compared here.
std::string narrow(const std::wstring& text) { return {text.begin(), text.end()}; }

// Writes the low byte first, so 0x01020304 is stored as 04 03 02 01. A wrong address throws from
// at() instead of writing beside the image.
void put32(Bytes& image, std::uint32_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) image.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}
// Reads through a bare pointer, so four bytes from `at` on have to lie inside the image.
std::uint32_t get32(const Bytes& image, std::uint32_t at) { return le::u32(image.data() + at); }

// A four-step recording of the yard, taken apart, from which each test makes its own file.
class ReplayPlayback : public ::testing::Test {
protected:
    // Frame 0 is the header and the step frames follow it. Taking steps apart needs the scene, so
    // playback has to exist by now; the member order sees to that.
    ReplayPlayback() {
        recorded = framesOf(rig.record(4));
        header = decodeReplayHeader(recorded[0]);
        steps = replay_rig::stepsOf(recorded, *playback.scene);
    }

    // The replay made of a header and these steps, written under the replays folder.
    std::filesystem::path file(const ReplayHeader& h, const std::vector<StepParts>& s,
                               const std::string& name = "damaged.qxr") {
        // The step frames are made anew from the edited parts, so the deltas match the edited
        // images and the frames are intact. An edit therefore meets the check on its own value,
        // not the one for damaged frames.
        std::vector<Bytes> frames{encodeReplayHeader(h)};
        for (Bytes& frame : replay_rig::stepFrames(s)) frames.push_back(std::move(frame));
        const std::filesystem::path path = rig.replays() / name;
        replay_rig::writeReplay(path, frames);
        return path;
    }
    // Works on a copy, so the recorded header stays good for the next case. withHeader and
    // withStep both write damaged.qxr, and each call replaces the file of the one before.
    std::filesystem::path withHeader(const std::function<void(ReplayHeader&)>& edit) {
        ReplayHeader h = header;
        edit(h);
        return file(h, steps);
    }
    std::filesystem::path withStep(std::size_t index, const std::function<void(StepParts&)>& edit) {
        std::vector<StepParts> s = steps;
        edit(s.at(index));
        return file(header, s);
    }
    // Writes the bytes just as given, with no framing added. Damage to the magic, a length word or
    // a payload byte has to go this way, because writeReplay would build sound frames around it.
    std::filesystem::path rawFile(const Bytes& bytes) {
        const std::filesystem::path path = rig.replays() / "raw.qxr";
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed to the player.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    Bytes fileBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Members are built in this order: playback needs the rig, and the two references need
    // playback. Moving them would bind references to something not yet built.
    ReplayRig rig;
    PlaybackScene playback{rig};
    Scene& scene = *playback.scene;
    ReplayPlayer& player = *playback.player;
    std::vector<Bytes> recorded;
    ReplayHeader header;
    std::vector<StepParts> steps;
};

TEST_F(ReplayPlayback, EveryErrorOfTheTableComesFromItsOwnDamagedFile) {
    const Bytes good = fileBytes(file(header, steps, "good.qxr"));
    const std::uint32_t headerLength = le::u32(good.data() + 8);
    // The magic takes 8 bytes and a frame header 12, with the payload length in its first word. A
    // seven-letter stem makes the header payload 20 + 4 + 7 + 8 = 39 bytes, which puts the first
    // step frame at 59. By the same count byte 20 is the first payload byte, a file cut at 14 ends
    // inside a frame header, and one cut at firstStep + 40 ends 28 bytes into the step's payload.
    const std::size_t firstStep = 8 + 12 + headerLength;  // the first step frame's length word

    struct Case {
        std::string name;
        // A function rather than a path, so the file is written only when its case runs, after the
        // case's `before`.
        std::function<std::filesystem::path()> make;
        std::string error;
        // Changes the installation or the rig first. What it does to the game folders stays for
        // the cases after it, so the order of the table matters.
        std::function<void()> before = [] {};
    };
    const std::vector<Case> cases = {
        {"only the magic", [&] { return rawFile(Bytes(good.begin(), good.begin() + 8)); }, "Empty replay"},
        {"another magic", [&] { Bytes b = good; b[7] = '2'; return rawFile(b); }, "Unsupported replay format"},
        {"shorter than the magic", [&] { return rawFile(Bytes(good.begin(), good.begin() + 7)); }, "Unsupported replay format"},
        {"a frame length of 0", [&] { Bytes b = good; put32(b, 8, 0); return rawFile(b); }, "Invalid replay frame"},
        {"a file ending inside a frame header", [&] { return rawFile(Bytes(good.begin(), good.begin() + 14)); },
         "Invalid replay frame"},
        {"a flipped payload byte", [&] { Bytes b = good; b[20] ^= 1; return rawFile(b); }, "Damaged replay frame"},
        {"a file ending inside a payload",
         [&] { return rawFile(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(firstStep) + 40)); },
         "Damaged replay frame"},
        {"header version 2", [&] { return withHeader([](ReplayHeader& h) { h.version = 2; }); }, "Replay version differs"},
        {"header mode 6", [&] { return withHeader([](ReplayHeader& h) { h.mode = 6; }); }, "Invalid replay header"},
        {"header arena 3", [&] { return withHeader([](ReplayHeader& h) { h.arena = 3; }); }, "Invalid replay header"},
        {"header difficulty 3", [&] { return withHeader([](ReplayHeader& h) { h.difficulty = 3; }); },
         "Invalid replay header"},
        {"a byte after the header's hash",
         [&] {
             // The byte is added before the frame is written, so the frame itself is in order and
             // the header decoder is what finds the surplus.
             std::vector<Bytes> frames = recorded;
             frames[0].push_back(0);
             replay_rig::writeReplay(rig.replays() / "extra.qxr", frames);
             return rig.replays() / "extra.qxr";
         },
         "Unexpected co-op packet data"},
        {"a level stem of 4097 bytes",
         [&] {
             fixtures::ByteWriter h;
             // Written by hand as version 1, mode 0, arena 0, difficulty 1 and no skulls. All 4097
             // bytes of the stem are really there, so the refusal is for the length and not for a
             // packet that ends early.
             h.u32(1).u32(0).u32(0).u32(1).u32(0).u32(4097).text(std::string(4097, 'L')).u32(0).u32(0);
             std::vector<Bytes> frames = recorded;
             frames[0] = h.take();
             replay_rig::writeReplay(rig.replays() / "stem.qxr", frames);
             return rig.replays() / "stem.qxr";
         },
         "Invalid co-op text"},
        {"an arena without its pack",
         [&] { return withHeader([](ReplayHeader& h) { h.mode = kReplaySurvival, h.arena = 1; }); },
         "Replay arena unavailable", [&] { std::filesystem::remove_all(rig.root.path() / "GameData/SURVIVAL2"); }},
        {"an arena whose map is another level",
         [&] { return withHeader([](ReplayHeader& h) { h.mode = kReplaySurvival, h.arena = 2; }); },
         "Replay arena unavailable", [&] { rig.writeArena("SURVIVAL3", "122"); }},
        {"an unknown level stem", [&] { return withHeader([](ReplayHeader& h) { h.levelStem = "L999LEV"; }); },
         "Replay level unavailable"},
        {"another level hash", [&] { return withHeader([](ReplayHeader& h) { h.levelHash ^= 1; }); },
         "Replay map has changed"},
        {"an arena that cannot be set up",
         [&] { return withHeader([](ReplayHeader& h) { h.mode = kReplaySurvival, h.arena = 0; }); },
         "Replay arena setup failed",
         [&] {
             // The arena and its map exist here, so the earlier arena checks pass and the setup
             // itself is what fails.
             rig.writeArena("SURVIVAL");
             rig.arenaSetUp = false;
         }},
        {"a header and no step", [&] { return file(header, {}); }, "Replay has no gameplay frames"},
        {"yaw 4096", [&] { return withStep(0, [](StepParts& p) { p.step.yaw = 4096; }); }, "Invalid replay camera"},
        {"pitch 1025", [&] { return withStep(0, [](StepParts& p) { p.step.pitch = 1025; }); }, "Invalid replay camera"},
        {"local player 2", [&] { return withStep(0, [](StepParts& p) { p.step.localPlayer = 2; }); },
         "Invalid replay camera"},
        {"a door more", [&] { return withStep(0, [](StepParts& p) { p.step.doors.push_back(0.0f); }); },
         "Replay door catalogue differs"},
        {"door 1.0000001",
         [&] { return withStep(0, [](StepParts& p) { p.step.doors[0] = std::nextafter(1.0f, 2.0f); }); },
         "Invalid replay door"},
        {"door NaN",
         [&] { return withStep(0, [](StepParts& p) { p.step.doors[0] = std::numeric_limits<float>::quiet_NaN(); }); },
         "Invalid replay door"},
        {"a lift more", [&] { return withStep(0, [](StepParts& p) { p.step.lifts.emplace_back(); }); },
         "Replay lift catalogue differs"},
        {"513 lifts", [&] { return withStep(0, [](StepParts& p) { p.step.lifts.resize(513); }); },
         "Invalid co-op collection"},
        {"lighting variant 3", [&] { return withStep(0, [](StepParts& p) { p.step.lightingVariant = 3; }); },
         "Invalid replay lighting bank"},
        {"a light more", [&] { return withStep(0, [](StepParts& p) { p.step.lights.emplace_back(); }); },
         "Co-op lighting catalogue differs"},
        {"5 pickup messages", [&] { return withStep(0, [](StepParts& p) { p.step.pickupMessages.resize(5); }); },
         "Invalid replay pickup messages"},
        {"a pickup message older than it lasts",
         [&] { return withStep(0, [](StepParts& p) { p.step.pickupMessages = {{L"Battery", 7, 48}}; }); },
         "Invalid co-op pickup message age"},
        {"object flag 2", [&] { return withStep(0, [](StepParts& p) { p.step.objectFlags.at(0) = 2; }); },
         "Invalid co-op object flag"},
        {"an object flag fewer", [&] { return withStep(0, [](StepParts& p) { p.step.objectFlags.pop_back(); }); },
         "Co-op object catalogue differs"},
        {"weapon 5 on the HUD", [&] { return withStep(0, [](StepParts& p) { p.step.hud.weapon = 5; }); },
         "Invalid co-op HUD state"},
        {"a weapon on the HUD that the image says is not owned",
         [&] { return withStep(0, [](StepParts& p) { p.image.at(layout::kCarriedLoot) = 0; }); },
         "Co-op HUD state names a weapon this player does not own"},
        {"another cell table",
         [&] {
             return withStep(0, [](StepParts& p) {
                 // Moves the table's address within the step's image, so the image no longer
                 // agrees with the level that was loaded for the replay.
                 put32(p.image, layout::kGridCellTable, get32(p.image, layout::kGridCellTable) + 16);
             });
         },
         "Invalid replay level state"},
        {"another grid width",
         [&] { return withStep(0, [](StepParts& p) { p.image.at(layout::kGridWidth) += 1; }); },
         "Invalid replay level state"},
        {"another grid origin", [&] { return withStep(0, [](StepParts& p) { p.step.player.offsetX += 1; }); },
         "Invalid replay level state"},
        {"a cell past the grid", [&] { return withStep(0, [](StepParts& p) { p.step.player.cellIndex = 144; }); },
         "Invalid replay level state"},
        {"an enemy list whose last link points back to its first",
         [&] {
             return withStep(0, [](StepParts& p) {
                 const std::uint32_t head = get32(p.image, layout::kEnemyActiveHead);
                 std::uint32_t last = head;
                 // Walks to the record whose link is 0 and ties it back to the first. Every link
                 // still names a proper record; the list just never ends. The recording needs at
                 // least one active enemy, as a head of 0 would start the walk at address 0.
                 while (get32(p.image, last + original::EnemyRecordLayout::kNext) != 0) {
                     last = get32(p.image, last + original::EnemyRecordLayout::kNext);
                 }
                 put32(p.image, last + original::EnemyRecordLayout::kNext, head);
             });
         },
         "Invalid replay object chain"},
        {"a pickup list off its records",
         [&] { return withStep(0, [](StepParts& p) { put32(p.image, layout::kPickupActiveHead, layout::kPickupPool + 4); }); },
         "Invalid replay object chain"},
        {"a projectile whose vectors are swapped",
         [&] {
             return withStep(0, [](StepParts& p) {
                 // Makes the pool's first record the only active projectile and ends its list with
                 // 0 at offset 36. The chain is then in order, and just the two pointers at
                 // offsets 0 and 4 are exchanged, so nothing but the vector check can refuse it.
                 put32(p.image, layout::kProjectileActiveHead, layout::kProjectilePool);
                 put32(p.image, layout::kProjectilePool, layout::kProjectileVelocities);
                 put32(p.image, layout::kProjectilePool + 4, layout::kProjectilePositions);
                 put32(p.image, layout::kProjectilePool + 36, 0);
             });
         },
         "Invalid replay projectile vector"},
        {"a step cut short",
         [&] {
             std::vector<Bytes> frames = recorded;
             // Shortened before framing, so the frame is complete and holds 100 bytes; the packet
             // reader is what runs out of data.
             frames[1].resize(100);
             replay_rig::writeReplay(rig.replays() / "cut.qxr", frames);
             return rig.replays() / "cut.qxr";
         },
         "Truncated co-op packet"},
        {"a byte after the image",
         [&] {
             std::vector<Bytes> frames = recorded;
             // Lands behind the image delta, the last part of a step frame, so the step and the
             // image are both read before it is noticed.
             frames[1].push_back(0);
             replay_rig::writeReplay(rig.replays() / "tail.qxr", frames);
             return rig.replays() / "tail.qxr";
         },
         "Unexpected co-op packet data"},
        {"an image run past the image's end",
         [&] {
             std::vector<Bytes> frames = recorded;
             // The first run's offset word, right after the reset word; it starts at the image's
             // last byte, so its 256 bytes run past the end.
             CoopPacket fields;
             // Encoding the fields alone gives their length, which is where the image delta starts
             // inside the frame.
             writeReplayStep(fields, steps[0].step);
             Bytes& frame = frames[1];
             const std::size_t run = fields.size() + 4;
             for (int i = 0; i < 4; ++i) frame.at(run + i) = static_cast<std::uint8_t>((original::kMappedImageSize - 1) >> (8 * i));
             replay_rig::writeReplay(rig.replays() / "run.qxr", frames);
             return rig.replays() / "run.qxr";
         },
         "Invalid co-op state delta"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arena setup case switches this off, and without the reset every later arena case
        // would fail for that reason.
        rig.arenaSetUp = true;
        c.before();
        // Log, text and screen start fresh in each round, so the single log line and the "replays"
        // screen found below can only come from this case.
        rig.log.clear();
        scene.menu.statusText.clear();
        scene.menu.screen = "main";
        player.startReplayPlayback(c.make());
        EXPECT_EQ(narrow(scene.menu.statusText), c.error);
        ASSERT_EQ(rig.log.size(), 1u);
        EXPECT_EQ(rig.log[0], "replay could not start: " + c.error);
        EXPECT_FALSE(scene.replayPlayingBack);
        EXPECT_EQ(scene.menu.screen, "replays") << "back on the list";
        EXPECT_TRUE(scene.menu.menuOpen);
        // Many cases fail only after the level was found, or at the first step with its level
        // already loaded. The menu's default level has to be back after those too.
        EXPECT_EQ(scene.levelPath, rig.root.path() / "GameData/PS1/CD/SECT11/L111LEV.MAP");
        // The next case may write the same file again, so a refused one can't stay open.
        EXPECT_FALSE(scene.replayFile.reader.is_open());
    }

    // The good file plays.
    scene.menu.statusText.clear();
    player.startReplayPlayback(rig.replays() / "good.qxr");
    EXPECT_TRUE(scene.replayPlayingBack);
    EXPECT_EQ(scene.menu.statusText, L"");
}

TEST_F(ReplayPlayback, AFileWhoseLevelCannotBeFoundOrHasChangedLoadsNothing) {
    const std::filesystem::path good = file(header, steps, "good.qxr");
    // The front end's Scene shows the default level; a refused replay must leave it so.
    scene.image().write32(0x200000, 0xFEEDF00D);
    // The marker makes this image unlike a freshly loaded one, so a needless reload would show
    // even if it loaded the same default level.
    const Bytes before(scene.mappedGameData.bytes().begin(), scene.mappedGameData.bytes().end());

    const std::filesystem::path map = fixtures::gameLevelPath(rig.root, "111");
    Bytes level = fileBytes(map);
    // One bit in the last byte changes while the size stays the same, so only a hash that reaches
    // the end of the map can tell.
    level.back() ^= 1;
    std::ofstream(map, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(level.data()), static_cast<std::streamsize>(level.size()));
    player.startReplayPlayback(good);
    EXPECT_EQ(scene.menu.statusText, L"Replay map has changed");

    // The stem has the usual form but names a level this installation doesn't have, so the answer
    // is about the level and not about its hash.
    player.startReplayPlayback(withHeader([](ReplayHeader& h) { h.levelStem = "L134LEV"; }));
    EXPECT_EQ(scene.menu.statusText, L"Replay level unavailable");
    // One comparison after both refusals covers them together, since the copy was taken before the
    // first.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), scene.mappedGameData.bytes().begin()));
}

TEST_F(ReplayPlayback, ARefusedFrameLeavesTheSceneAsTheLastGoodFrameLeftIt) {
    // The third step's enemy list loops: the frame is read and its image checked, then refused.
    const std::filesystem::path path = withStep(2, [](StepParts& p) {
        // The door and the position are changed as well, so a frame applied in part before its
        // refusal would show in the comparisons below.
        p.step.doors[0] = 0.25f;
        p.step.player.x = 1000;
        const std::uint32_t head = get32(p.image, layout::kEnemyActiveHead);
        // The first enemy links to itself, the shortest loop there is.
        put32(p.image, head + original::EnemyRecordLayout::kNext, head);
    });
    player.startReplayPlayback(path);
    ASSERT_TRUE(scene.replayPlayingBack);
    // The start has shown step 0 and this shows step 1, so the next call meets the edited step 2.
    ASSERT_TRUE(player.playReplayFrame());
    const Bytes image(scene.mappedGameData.bytes().begin(), scene.mappedGameData.bytes().end());
    const Bytes state = replay_rig::playerBytes(scene.player);
    const float door = scene.doors.doors[0].openness;
    const auto lifts = scene.logic.lifts.size();

    // In the middle of playback the error is thrown to the caller; the player doesn't turn it into
    // menu text here.
    EXPECT_EQ(morvath::testing::errorOf([&] { player.playReplayFrame(); }), "Invalid replay object chain");
    EXPECT_TRUE(std::equal(image.begin(), image.end(), scene.mappedGameData.bytes().begin()));
    EXPECT_EQ(replay_rig::playerBytes(scene.player), state);
    EXPECT_EQ(scene.doors.doors[0].openness, door);
    EXPECT_EQ(scene.logic.lifts.size(), lifts);
    EXPECT_EQ(image, steps[1].image) << "the image is the second step's";
    // The next delta is relative to the last good image. Bytes of a refused one left in the
    // baseline would spoil each image built on it.
    EXPECT_EQ(scene.replayFile.baseline, image) << "the refused delta is taken out of the baseline again";
}

TEST_F(ReplayPlayback, EachFrameLeavesTheImageOfItsStepThoughOnlyTheChangesAreCopied) {
    // The third step changes bytes at both ends of the image, which the fourth puts back; between
    // frames something else writes into the weapon bytes the HUD state rewrites.
    std::vector<StepParts> edited = steps;
    // XOR with a nonzero mask and adding 7 change the byte whatever its value, so the third delta
    // surely holds these three places. The fourth step keeps its recorded image, so its delta has
    // to put them back.
    edited.at(2).image.front() ^= 0x01;
    edited.at(2).image.back() ^= 0x80;
    edited.at(2).image.at(0x7F0000) += 7;
    player.startReplayPlayback(file(header, edited));
    ASSERT_TRUE(scene.replayPlayingBack);
    for (std::size_t i = 0; i < edited.size(); ++i) {
        // The start has already shown step 0, so the loop plays a frame only from the second round
        // on.
        if (i > 0) {
            // Stands for other code that writes into the image between frames. If the weapon is
            // the same in both steps the delta doesn't mention these bytes, so copying the delta
            // alone would leave 0x7777 behind.
            scene.image().write16(layout::kSelectedWeapon, 0x7777);
            ASSERT_TRUE(player.playReplayFrame()) << i;
        }
        const Bytes image(scene.mappedGameData.bytes().begin(), scene.mappedGameData.bytes().end());
        EXPECT_EQ(image, edited[i].image) << "step " << i;
        EXPECT_EQ(scene.replayFile.baseline, image) << "step " << i;
    }
    // All four steps have been shown, and the end of the file is a plain false, not an error.
    EXPECT_FALSE(player.playReplayFrame());
}

TEST_F(ReplayPlayback, RunsOnItsOwnClockAndPausesWithThePauseKeyAndPhotoMode) {
    std::vector<StepParts> many;
    // Five copies of the four steps make twenty. The start takes one of them and leaves nineteen.
    for (int i = 0; i < 5; ++i) many.insert(many.end(), steps.begin(), steps.end());
    player.startReplayPlayback(file(header, many));
    ASSERT_TRUE(scene.replayPlayingBack);
    // The first frame has no step before it, so it is shown fully at its own positions.
    EXPECT_EQ(scene.interpolation, 1.0);

    double accumulator = 0.0;
    std::vector<double> fractions;
    std::uint32_t frames = 0;
    for (int pass = 0; pass < 8; ++pass) {
        const std::uint32_t before = scene.worldTickCounter;
        // Steps last 1/30 s. The first pass of 1/60 s fills half a step, giving a fraction of 0.5;
        // the second completes it, plays a frame and leaves 0.0.
        player.advanceReplayPlayback(1.0 / 60.0, accumulator);
        fractions.push_back(scene.interpolation);
        // Counts a change, not growth: the fourth frame played is the first recorded step again,
        // where the counter goes back.
        frames += scene.worldTickCounter != before ? 1 : 0;
    }
    EXPECT_EQ(frames, 4u) << "one frame every second pass at 60 frames a second";
    for (std::size_t i = 0; i < fractions.size(); ++i) EXPECT_NEAR(fractions[i], i % 2 == 0 ? 0.5 : 0.0, 1e-9) << i;

    scene.replayFile.paused = true;
    // 0.1 s would be worth three frames, so any time let through would be plain to see in the
    // accumulator.
    player.advanceReplayPlayback(0.1, accumulator);
    EXPECT_NEAR(accumulator, 0.0, 1e-9) << "paused: the clock stands";
    scene.replayFile.paused = false;
    scene.photo.active = true;
    player.advanceReplayPlayback(0.1, accumulator);
    EXPECT_NEAR(accumulator, 0.0, 1e-9) << "photo mode: the clock stands";
    scene.photo.active = false;

    // 0.1 s takes three frames; the end of the file ends playback on the replay list.
    for (int pass = 0; pass < 10 && scene.replayPlayingBack; ++pass) player.advanceReplayPlayback(0.1, accumulator);
    // Of twenty steps, one was shown at the start and four in the passes, so fifteen were left. At
    // three a pass they are gone after five, and the limit of ten only keeps the loop from running
    // on if playback never ended.
    EXPECT_FALSE(scene.replayPlayingBack);
    EXPECT_EQ(scene.menu.screen, "replays");
    EXPECT_EQ(scene.menu.screenStack.size(), 1u) << "over the main menu";
    EXPECT_TRUE(scene.menu.menuOpen);
    EXPECT_FALSE(scene.menu.gameInProgress);
    // Reaching the end is the normal way out, so nothing is reported.
    EXPECT_TRUE(rig.log.empty());
}

TEST_F(ReplayPlayback, ACoopDirovRavoderReplaySetsItsRunUpAndTheEndClearsIt) {
    // Arena 2 is the SURVIVAL3 folder. Its map has to be the recorded level, because withHeader
    // changes the mode and the arena but keeps the recorded stem and hash.
    rig.writeArena("SURVIVAL3");
    player.startReplayPlayback(withHeader([](ReplayHeader& h) {
        h.mode = kReplayCoopDirovRavoder;
        h.arena = 2;
        h.skulls = 0x21;
    }));
    ASSERT_TRUE(scene.replayPlayingBack) << narrow(scene.menu.statusText);
    // Comparing the whole list also shows that the arena was set up once and that the rig noted no
    // other call.
    EXPECT_EQ(rig.calls, std::vector<std::string>{"setUpSurvivalArena"});
    EXPECT_EQ(scene.levelPath, rig.root.path() / "GameData" / "SURVIVAL3" / "L111LEV.MAP") << "the arena's own map";
    EXPECT_TRUE(scene.coopCampaign);
    EXPECT_TRUE(scene.survival.runActive);
    EXPECT_TRUE(scene.survival.pack.isQueensRevenge());
    EXPECT_EQ(scene.survival.pack.weapons, (std::vector<std::int32_t>{1, 2, 3, 4, 0}));
    EXPECT_EQ(scene.survival.skullMask, 0x21u);
    EXPECT_FALSE(scene.menu.menuOpen);
    EXPECT_FALSE(scene.menu.gameInProgress);

    // Set by hand, so that the end of playback has something to clear.
    scene.photo.active = true;
    scene.exitFadeActive = true;
    player.endReplayPlayback();
    EXPECT_FALSE(scene.replayPlayingBack);
    EXPECT_FALSE(scene.coopCampaign);
    EXPECT_FALSE(scene.survival.runActive);
    EXPECT_EQ(scene.survival.pack.mode, "survival") << "the Survival state is at its defaults";
    EXPECT_FALSE(scene.photo.active);
    EXPECT_FALSE(scene.exitFadeActive);
    // The baseline belongs to one file; the next replay builds its own from its first step.
    EXPECT_TRUE(scene.replayFile.baseline.empty());
}

TEST_F(ReplayPlayback, BlendsFromTheStepBeforeAndPlaysTheRecordedSounds) {
    std::vector<StepParts> s = steps;
    // Three good cues alternate with three bad ones: a slot of 256, a NaN value, and kind 3. A bad
    // cue must not cost the good ones behind it, nor refuse the frame.
    s[1].step.cues = {{KelvarinAudio::ReplayCue::kSound, 4, 0.5f, -0.25f},
                      {KelvarinAudio::ReplayCue::kSound, 256, 1.0f, 0.0f},
                      {KelvarinAudio::ReplayCue::kPositioned, 5, std::numeric_limits<float>::quiet_NaN(), 0.0f},
                      {3, 6, 1.0f, 0.0f},
                      {KelvarinAudio::ReplayCue::kPositioned, 7, 1024.0f, -512.0f},
                      {KelvarinAudio::ReplayCue::kExclusive, 11, 1.0f, 0.0f}};
    s[0].step.yaw = 100;
    s[1].step.yaw = 200;
    s[0].step.player.x = -40;
    s[1].step.player.x = 60;
    // A scripted device stands in for sound hardware, so the cues can run on any machine.
    scene.audio = std::make_unique<KelvarinAudio>(std::make_unique<plat::ScriptedAudioDevice>(plat::AudioDeviceScript{}));
    player.startReplayPlayback(file(header, s));
    ASSERT_TRUE(scene.replayPlayingBack) << narrow(scene.menu.statusText);
    // Previous and current values are equal on the first frame. Otherwise the view would sweep in
    // from whatever the scene held before.
    EXPECT_EQ(scene.previousYaw, 100) << "the first frame has nothing to blend from";
    EXPECT_EQ(scene.oldX, -40);

    std::vector<KelvarinAudio::ReplayCue> played;
    // Set after the start, so only the second step's cues are collected.
    scene.audio->cueHook = [&](const KelvarinAudio::ReplayCue& cue) { played.push_back(cue); };
    ASSERT_TRUE(player.playReplayFrame());
    // The blend starts at step 0's values, yaw 100 and x -40, and ends at step 1's, 200 and 60.
    EXPECT_EQ(scene.previousYaw, 100);
    EXPECT_EQ(scene.playerYaw, 200);
    EXPECT_EQ(scene.oldX, -40);
    EXPECT_EQ(scene.player.x, 60);
    EXPECT_FALSE(scene.enemyStarts.empty()) << "the enemies' positions before the step";
    ASSERT_EQ(played.size(), 3u) << "slot 256, a NaN value and kind 3 are skipped";
    EXPECT_EQ(played[0], (KelvarinAudio::ReplayCue{KelvarinAudio::ReplayCue::kSound, 4, 0.5f, -0.25f}));
    // Positioned cues carry values far beyond 1, so the check for usable numbers can't be a limit
    // of -1 to 1.
    EXPECT_EQ(played[1], (KelvarinAudio::ReplayCue{KelvarinAudio::ReplayCue::kPositioned, 7, 1024.0f, -512.0f}));
    EXPECT_EQ(played[2].kind, KelvarinAudio::ReplayCue::kExclusive);
    EXPECT_EQ(played[2].slot, 11u);
    // Cues played back must not land in the list that a recording takes its cues from.
    EXPECT_TRUE(scene.replayCues.empty()) << "a replay records nothing";
}

TEST(ReplayLighting, AChangeOfVariantReloadsTheLightsBeforeTheRecordsApply) {
    ReplayRig rig;
    const std::vector<Bytes> recorded = framesOf(rig.record(3, "113"));
    PlaybackScene playback(rig);
    Scene& scene = *playback.scene;
    LevelLights variant2;
    // Loaded apart from the scene, as the measure for what the player should have loaded by
    // itself.
    variant2.load(fixtures::gameLevelPath(rig.root, "113"), rig.root.path(), 2);
    ASSERT_FALSE(variant2.lights.empty());

    // The catalogue is the lighting family's, which the player loads with its variants.
    scene.levelPath = fixtures::gameLevelPath(rig.root, "113");
    // Taking the recording apart needs this level's counts, so the scene has to hold level 113
    // before stepsOf runs.
    scene.load(false);
    std::vector<StepParts> s = replay_rig::stepsOf(recorded, scene);
    s[1].step.lightingVariant = 2;
    s[1].step.lights = variant2.lights;
    // A state that differs from the loaded one tells the frame's own record from the freshly
    // loaded light.
    s[1].step.lights[0].state = 77;
    std::vector<Bytes> frames{recorded[0]};
    for (Bytes& frame : replay_rig::stepFrames(s)) frames.push_back(std::move(frame));
    replay_rig::writeReplay(rig.replays() / "alarm.qxr", frames);

    playback.player->startReplayPlayback(rig.replays() / "alarm.qxr");
    ASSERT_TRUE(scene.replayPlayingBack) << narrow(scene.menu.statusText);
    EXPECT_EQ(scene.lightingVariants.currentVariant, 0);
    ASSERT_TRUE(playback.player->playReplayFrame());
    EXPECT_EQ(scene.lightingVariants.currentVariant, 2);
    // initialLights shows that variant 2 was loaded, and state 77 below shows that the records
    // came after it. In the other order the load would have wiped the 77.
    EXPECT_EQ(scene.levelLights.initialLights, variant2.initialLights) << "variant 2's lights were loaded";
    EXPECT_EQ(scene.levelLights.lights[0].state, 77) << "then the frame's records replace them";
}

TEST(ReplayObjectChain, AListStaysOnItsPoolsRecordsAndEnds) {
    original::MappedGameData image;
    const original::PlayerControlMemory mem = image.view();
    const std::uint32_t enemies = layout::kEnemyPool;
    // Chains the first `count` enemy records: each is 208 bytes long with its link at offset 200,
    // and the last link is 0.
    const auto linkEnemies = [&](std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            mem.write32(enemies + 208 * i + 200, i + 1 < count ? enemies + 208 * (i + 1) : 0);
        }
    };
    // The head, pool base, record size and link offset are passed in, so one check serves lists of
    // different shapes.
    const auto check = [&](std::uint32_t head, std::uint32_t base, std::uint32_t size, std::uint32_t link) {
        return morvath::testing::errorOf([&] { checkReplayObjectChain(mem, head, base, size, link); });
    };
    linkEnemies(128);
    EXPECT_EQ(check(enemies, enemies, 208, 200), "(no error)") << "128 records";
    EXPECT_EQ(check(0, enemies, 208, 200), "(no error)") << "an empty list";
    // The pool's last record points back to the first. Each address is a proper record, so only
    // the limit of 128 steps can stop the walk.
    mem.write32(enemies + 208 * 127 + 200, enemies);
    EXPECT_EQ(check(enemies, enemies, 208, 200), "Invalid replay object chain") << "the 129th link";
    linkEnemies(3);
    // The second record links back to the first, a loop far shorter than the pool.
    mem.write32(enemies + 208 + 200, enemies);
    EXPECT_EQ(check(enemies, enemies, 208, 200), "Invalid replay object chain") << "a loop";
    EXPECT_EQ(check(enemies + 4, enemies, 208, 200), "Invalid replay object chain") << "inside a record";
    EXPECT_EQ(check(enemies - 208, enemies, 208, 200), "Invalid replay object chain") << "below the pool";
    // 208 * 128 is the first address behind the pool; the last record starts at 208 * 127.
    EXPECT_EQ(check(enemies + 208 * 128, enemies, 208, 200), "Invalid replay object chain") << "past the pool";

    const std::uint32_t projectiles = layout::kProjectilePool;
    // Uses the second projectile, at 44, whose vectors have to be the second entries, 8 bytes into
    // each table. Index 0 would hide a check that ignores the index.
    mem.write32(projectiles + 44, layout::kProjectilePositions + 8);
    mem.write32(projectiles + 44 + 4, layout::kProjectileVelocities + 8);
    mem.write32(projectiles + 44 + 36, 0);
    EXPECT_EQ(check(projectiles + 44, projectiles, 44, 36), "(no error)");
    // Still the start of the velocity table, but the first record's entry: a pointer has to match
    // its own record, not merely fall inside the table.
    mem.write32(projectiles + 44 + 4, layout::kProjectileVelocities);
    EXPECT_EQ(check(projectiles + 44, projectiles, 44, 36), "Invalid replay projectile vector");
    // The head is on the pool's first record, so the chain check lets it pass. The link word
    // starts at 0x7FFFF0 + 14 = 0x7FFFFE and would run to 0x800001, so the image's own bounds
    // check answers.
    EXPECT_EQ(check(0x7FFFF0, 0x7FFFF0, 16, 14), "out_of_range") << "a link read outside the image";
}

}  // namespace
}  // namespace morvath::coop

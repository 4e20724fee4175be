/*
 * Drives a ReplayRecorder over a scripted run and checks what it leaves in the replays folder, the
 * log and the banner. The fixture follows each scene step with one recordReplayStep call, so a
 * frame holds the state after that step; finished files are then read back with framesOf and the
 * packet readers. The user root, the recording flag and the open file belong to the Scene, which
 * the tests alter between steps, while time, free space and log belong to the rig. The last test
 * needs no recorder: it checks the header captured from a scene and the file name built from it.
 */
#include "coop/replays/replay_recorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "coop/replays/replay_rig.h"
#include "core/asset_file.h"
#include "core/little_endian.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/read_only_folder.h"
#include "scene/content_hash.h"

namespace morvath::coop {
namespace {

using fixtures::Bytes;
using replay_rig::ReplayRig;
using replay_rig::framesOf;

// The rig's fixed time and process id spelled out: 09:26:53.120 becomes 09-26-53-120, followed by
// 4812, then the title and the level stem.
constexpr const char* kFirstName = "2026-03-14 09-26-53-120-4812_Campaign L111LEV.qxr";

// The reset word of a step frame's image delta, which follows the frame's fields.
std::uint32_t deltaReset(const Bytes& step) {
    CoopPacketReader reader(step);
    ReplayStep fields;
    // The field values are thrown away; they are read only to bring the reader to the delta behind
    // them. The catalogue is therefore made up: one door, one lift, and one light for whatever
    // number the callback is given.
    const ReplayCatalogue any{1, 1, [](std::uint32_t) { return std::size_t{1}; }};
    readReplayStep(reader, any, fields);
    return reader.read<std::uint32_t>();
}

class ReplayRecording : public ::testing::Test {
protected:
    void steps(int count) {
        for (int i = 0; i < count; ++i) {
            run->step();
            recorder.recordReplayStep();
        }
    }

    // The order of these members matters. The run is built on the rig's root, scene refers into
    // the run, and the recorder holds services that point back at the rig, so each must be built
    // after, and destroyed before, what it uses.
    ReplayRig rig;
    std::unique_ptr<fixtures::ScriptedRun> run = rig.recordingRun();
    Scene& scene = *run->scene;
    ReplayRecorder recorder{scene, rig.services()};
};

TEST_F(ReplayRecording, AFileIsNamedAndHeadedByItsFirstStepAndKeptOnceItHasTwoSteps) {
    // Set before the first step, because the header is taken from the scene when a file starts.
    scene.menu.survivalArena = 2;
    scene.survival.skullMask = 0x10;
    scene.difficulty = 2;
    steps(1);
    EXPECT_EQ(rig.replayFiles(), std::vector<std::string>{std::string(kFirstName) + ".tmp"})
        << "only the temporary file while recording";
    recorder.finishRecording();
    EXPECT_TRUE(rig.replayFiles().empty()) << "one step frame leaves no file at all";

    // The second recording gets a later time, so its name shows that the clock is read afresh for
    // each file. The 5 ms must be padded to 005.
    rig.clock->setLocalTime({2026, 3, 14, 9, 27, 0, 5});
    steps(3);
    recorder.finishRecording();
    const std::string name = "2026-03-14 09-27-00-005-4812_Campaign L111LEV.qxr";
    ASSERT_EQ(rig.replayFiles(), std::vector<std::string>{name});

    const std::vector<Bytes> frames = framesOf(rig.replays() / name);
    ASSERT_EQ(frames.size(), 4u) << "a header, then one frame per step";
    const ReplayHeader header = decodeReplayHeader(frames[0]);
    EXPECT_EQ(header.mode, kReplayCampaign);
    EXPECT_EQ(header.arena, 2u) << "the arena and skulls are written in every mode";
    EXPECT_EQ(header.skulls, 0x10u);
    EXPECT_EQ(header.difficulty, 2u);
    EXPECT_EQ(header.levelStem, "L111LEV");
    EXPECT_EQ(header.levelHash, contentHash64(readAssetFile(fixtures::gameLevelPath(rig.root, "111"))));
    // Only the first delta resets the image. The later ones build on it, so a file can be played
    // from its start without any other file.
    EXPECT_EQ(deltaReset(frames[1]), 1u) << "the first step carries the whole image";
    EXPECT_EQ(deltaReset(frames[2]), 0u);
    EXPECT_EQ(deltaReset(frames[3]), 0u);
    EXPECT_TRUE(rig.log.empty());
}

TEST_F(ReplayRecording, OnlyPlainPlayIsRecordedAndTheFileStaysOpenAcrossPauses) {
    struct Pause {
        const char* name;
        std::function<void(bool)> set;
    } pauses[] = {
        {"menu open", [&](bool on) { scene.menu.menuOpen = on; }},
        {"mission brief", [&](bool on) { scene.mission.briefShowing = on ? 1 : 0; }},
        {"mission assessment", [&](bool on) { scene.missionPassed = on; }},
        {"movie queued", [&](bool on) { on ? scene.movieQueue.push_back("INTRO") : scene.movieQueue.clear(); }},
        {"photo mode", [&](bool on) { scene.photo.active = on; }},
        {"a replay playing", [&](bool on) { scene.replayPlayingBack = on; }},
    };
    steps(1);
    // Counts the step frames due so far: 1 from the opening step, then one more for each pause
    // that ends, giving 7 after the six cases.
    std::uint32_t expected = 1;
    for (const Pause& p : pauses) {
        p.set(true);
        // The run itself is not stepped here, so the pause flag is the only thing that differs
        // between the call that must add nothing and the one that must add a frame.
        recorder.recordReplayStep();
        EXPECT_EQ(scene.replayFile.stepFrames, expected) << p.name << ": no frame";
        p.set(false);
        recorder.recordReplayStep();
        EXPECT_EQ(scene.replayFile.stepFrames, ++expected) << p.name << ": the same file goes on";
    }
    recorder.finishRecording();
    EXPECT_EQ(framesOf(rig.replays() / kFirstName).size(), 1 + expected);
}

TEST_F(ReplayRecording, ExterminationIsNeverRecorded) {
    scene.exterminationStage = 1;
    steps(3);
    recorder.finishRecording();
    EXPECT_TRUE(rig.replayFiles().empty());
    // replayFiles also returns an empty list for a missing folder, so this checks separately that
    // the recorder did not even create it.
    EXPECT_FALSE(std::filesystem::exists(rig.replays()));
}

TEST_F(ReplayRecording, TheSoundsOfAStepTravelInItsFrameAndAreThenDropped) {
    steps(1);
    scene.replayCues.clear();
    // 256 cues are one more than a single byte can count, so a cue count stored in one byte would
    // fail here. Slots run from 0 to 255 so that the last one shows the order survived.
    for (std::uint32_t i = 0; i < 256; ++i) scene.recordReplayCue({KelvarinAudio::ReplayCue::kSound, i, 1.0f, 0.0f});
    recorder.recordReplayStep();
    EXPECT_TRUE(scene.replayCues.empty());
    recorder.finishRecording();
    const std::vector<Bytes> frames = framesOf(rig.replays() / kFirstName);
    // Index 0 is the header and 1 the opening step, so the step with the cues is frame 2.
    CoopPacketReader reader(frames[2]);
    ReplayStep step;
    readReplayStep(reader, {scene.doors.doors.size(), scene.logic.lifts.size(),
                            [&](std::uint32_t) { return scene.levelLights.lights.size(); }},
                   step);
    ASSERT_EQ(step.cues.size(), 256u);
    EXPECT_EQ(step.cues[255].slot, 255u);
}

TEST_F(ReplayRecording, AFailureStopsRecordingForGoodAndLeavesNoFile) {
    struct Case {
        const char* name;
        std::function<bool()> arrange;  // false: the fault cannot be made here
        std::string reason;
    } cases[] = {
        {"the user root is a file",
         [&] {
             // A folder cannot be created beneath a regular file. The reason is left empty, so
             // only the fixed start of the log line is compared for this case.
             rig.root.writeText("blocked", "x");
             scene.menu.userRoot = rig.root.path() / "blocked";
             return true;
         },
         ""},
        {"the replays folder is read-only",
         [&] {
             std::filesystem::create_directories(rig.replays());
             return true;
         },
         "Cannot create replay"},
        {"less than 1 GiB is free",
         [&] {
             // One byte under the floor, the largest amount that must still be refused.
             rig.freeSpace = ReplayRecorder::kFreeSpaceFloor - 1;
             return true;
         },
         "Less than 1 GiB free for replays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One recorder serves all cases, so everything the previous failure changed is put back,
        // including the recording flag that the failure turned off.
        rig.log.clear();
        rig.freeSpace = 1ull << 40;
        scene.menu.userRoot = rig.root.path() / "profile";
        scene.replayRecording = true;
        scene.banner = {};
        ASSERT_TRUE(c.arrange());
        std::unique_ptr<fixtures::ReadOnlyFolder> locked;
        if (c.reason == "Cannot create replay") {
            locked = std::make_unique<fixtures::ReadOnlyFolder>(rig.replays());
            // Where the lock has no effect the fault does not arise, so the case is skipped
            // instead of failing.
            if (!locked->enforced()) continue;
        }
        steps(1);
        ASSERT_EQ(rig.log.size(), 1u);
        EXPECT_TRUE(rig.log[0].starts_with("replay recording stopped: " + c.reason)) << rig.log[0];
        EXPECT_EQ(scene.banner.text, L"Replay recording stopped");
        EXPECT_EQ(scene.banner.countdown, 120u);
        EXPECT_FALSE(scene.replayRecording);
        EXPECT_FALSE(scene.replayFile.writer.is_open());
        // The lock, the user root and the free space are all restored before the later steps. Two
        // steps would normally be enough to keep a file, so an empty folder then means the
        // recorder stayed stopped, not that it failed again; the log still holding one line
        // confirms it.
        locked.reset();
        EXPECT_TRUE(rig.replayFiles().empty()) << "no .tmp remains";
        scene.menu.userRoot = rig.root.path() / "profile";
        rig.freeSpace = 1ull << 40;
        steps(2);
        EXPECT_TRUE(rig.replayFiles().empty()) << "later steps record nothing";
        EXPECT_EQ(rig.log.size(), 1u);
    }
}

TEST_F(ReplayRecording, AFullFileEndsAndTheNextStepStartsAnotherWithTheWholeImage) {
    steps(1);
    // The file is full once it holds more than it does now: with the next step.
    recorder.rollOverBytes = scene.replayFile.bytesWritten + 1;
    // This step takes the file past the lowered limit. It is still written to the full file, which
    // therefore holds a header and two steps, 3 frames.
    steps(1);
    EXPECT_FALSE(scene.replayFile.writer.is_open()) << "the full file ended";
    // Moves the clock from 120 to 154 ms so the second file gets a name of its own, one that also
    // sorts after the first.
    rig.clock->setLocalTime({2026, 3, 14, 9, 26, 53, 154});
    recorder.rollOverBytes = ReplayRecorder::kRollOverBytes;
    steps(2);
    recorder.finishRecording();
    const std::string second = "2026-03-14 09-26-53-154-4812_Campaign L111LEV.qxr";
    ASSERT_EQ(rig.replayFiles(), (std::vector<std::string>{kFirstName, second}));
    EXPECT_EQ(framesOf(rig.replays() / kFirstName).size(), 3u);
    const std::vector<Bytes> next = framesOf(rig.replays() / second);
    ASSERT_EQ(next.size(), 3u) << "a header of its own";
    EXPECT_EQ(deltaReset(next[1]), 1u) << "its first step carries the whole image again";
}

TEST_F(ReplayRecording, AFileThatCannotTakeItsNameIsReportedAndKept) {
    // Two steps, since a file with only one would be dropped instead of renamed.
    steps(2);
    // A folder in the way of the final name, with something in it.
    rig.root.writeText(std::filesystem::path("profile") / "replays" / kFirstName / "inside", "x");
    recorder.finishRecording();
    ASSERT_EQ(rig.log.size(), 1u);
    EXPECT_EQ(rig.log[0], std::string("replay could not be given its name: ") + kFirstName + ".tmp");
    // The recorded data must survive a failed rename, still under its temporary name.
    EXPECT_TRUE(std::filesystem::is_regular_file(rig.replays() / (std::string(kFirstName) + ".tmp")));
}

TEST(ReplayHeaderOfAScene, TheModeFollowsTheRunAndTheArenaIsTheMenus) {
    ReplayRig rig;
    fixtures::ScriptedRun run(rig.root);
    Scene& scene = *run.scene;
    struct Case {
        const char* name;
        bool survival;
        const char* mode;
        bool coop;
        std::uint32_t arena;
        std::uint32_t code;
        const char* title;
    } cases[] = {
        {"solo Survival in arena 2", true, "survival", false, 2, 1, "_Derelict Lair L111LEV.qxr"},
        {"co-op Dirov'i Ravoder", true, "queens-revenge", true, 0, 5, "_Online Co-op Dirov'i Ravoder! Colony Hive L111LEV.qxr"},
        {"solo Dirov'i Ravoder", true, "queens-revenge", false, 1, 3, "_Dirov'i Ravoder! Foundry Lair L111LEV.qxr"},
        {"co-op campaign", false, "survival", true, 1, 2, "_Online Co-op L111LEV.qxr"},
        {"campaign", false, "queens-revenge", false, 2, 0, "_Campaign L111LEV.qxr"},
    };
    // Each pass sets all four inputs, so no case depends on the one before. The campaign rows keep
    // a Survival mode string and a nonzero arena on purpose: with no Survival run active the mode
    // string must not affect the code, and the arena goes into the header but not the title.
    for (const Case& c : cases) {
        scene.survival.runActive = c.survival;
        scene.survival.pack.mode = c.mode;
        scene.coopCampaign = c.coop;
        scene.menu.survivalArena = c.arena;
        const ReplayHeader header = captureReplayHeader(scene);
        EXPECT_EQ(header.mode, c.code) << c.name;
        EXPECT_EQ(header.arena, c.arena) << c.name;
        // Only the end of the name is compared, so the process id 1 is arbitrary. The underscore
        // that starts each expected title keeps extra text from slipping in before it.
        EXPECT_TRUE(replayFileName(replay_rig::kRecordingTime, 1, header.mode, header.arena, header.levelStem)
                        .ends_with(c.title))
            << c.name;
    }
}

}  // namespace
}  // namespace morvath::coop

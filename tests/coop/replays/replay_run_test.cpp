// A whole scripted run recorded and played back, step by step: what the player saw recorded is
// what the replay shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "coop/replays/replay_player.h"
#include "coop/replays/replay_rig.h"
#include "original/enemies/enemy_record.h"

namespace morvath::coop {
namespace {

using replay_rig::PlaybackScene;
using replay_rig::ReplayRig;
using replay_rig::playerBytes;

// The byte offset where two images first differ, or -1.
std::ptrdiff_t firstDifference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (std::memcmp(a.data(), b.data(), a.size()) == 0) return -1;
    return std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
}

// What a step frame carries of the Scene, its sound cues aside. On the first step the lifts'
// heights before the step are left out: playback has nothing to blend from there.
CoopPacket capturedFields(const Scene& scene, bool first) {
    ReplayStep step;
    captureReplayStep(scene, step);
    step.cues.clear();
    if (first) {
        for (LiftRecord& lift : step.lifts) lift.previousHeight = 0;
    }
    CoopPacket packet;
    writeReplayStep(packet, step);
    return packet;
}

std::uint32_t deadEnemies(Scene& scene) {
    std::uint32_t dead = 0;
    for (const std::uint32_t address : scene.enemies->activeEnemyList()) {
        if (original::EnemyRecord(scene.image(), address).health() <= 0) ++dead;
    }
    return dead;
}

TEST(ReplayRun, TwoThousandScriptedStepsPlayBackStepForStep) {
    constexpr int kSteps = 2000;
    ReplayRig rig;
    const auto run = rig.recordingRun();
    Scene& live = *run->scene;
    ReplayRecorder recorder(live, rig.services());
    PlaybackScene playback(rig);
    Scene& shown = *playback.scene;

    // What the script must have done for the test to mean something.
    std::int32_t moves = 0;
    bool doorMoved = false, liftMoved = false;
    const std::int32_t taken = live.pickups.takenCount;
    const std::uint32_t shots = live.enemies->shotCounter;

    for (int t = 0; t < kSteps; ++t) {
        const std::int16_t x = live.player.x;
        const float door = live.doors.doors.at(0).openness;
        const std::int32_t lift = live.logic.lifts.at(0).height;
        run->step();
        recorder.recordReplayStep();
        live.replayFile.writer.flush();
        moves += live.player.x != x ? 1 : 0;
        doorMoved = doorMoved || live.doors.doors[0].openness != door;
        liftMoved = liftMoved || live.logic.lifts[0].height != lift;

        // The replay is played from the file as it grows, one frame behind the recorder.
        if (t == 0) {
            playback.player->startReplayPlayback(live.replayFile.temporaryPath);
            ASSERT_TRUE(shown.replayPlayingBack) << std::string(shown.menu.statusText.begin(), shown.menu.statusText.end());
        } else {
            ASSERT_TRUE(playback.player->playReplayFrame()) << "step " << t;
        }
        ASSERT_EQ(firstDifference(shown.mappedGameData.bytes(), live.mappedGameData.bytes()), -1) << "image, step " << t;
        ASSERT_EQ(playerBytes(shown.player), playerBytes(live.player)) << "player state, step " << t;
        ASSERT_EQ(shown.playerYaw, live.playerYaw & 0xFFF) << t;
        ASSERT_EQ(shown.playerPitch, live.playerPitch) << t;
        ASSERT_EQ(shown.bobPhase, live.bobPhase) << t;
        ASSERT_EQ(shown.worldTickCounter, live.worldTickCounter) << t;
        ASSERT_EQ(shown.banner.text, live.banner.text) << t;
        ASSERT_EQ(shown.doors.doors[0].openness, live.doors.doors[0].openness) << t;
        ASSERT_EQ(shown.logic.lifts[0].height, live.logic.lifts[0].height) << t;
        ASSERT_EQ(shown.levelObjects.snapshot(), live.levelObjects.snapshot()) << t;
        ASSERT_EQ(shown.levelObjects.explosions.size(), live.levelObjects.explosions.size()) << t;
        ASSERT_EQ(shown.pickups.messages, live.pickups.messages) << t;
        ASSERT_EQ(shown.weapons.coopHudState(), live.weapons.coopHudState()) << t;
        ASSERT_EQ(shown.enemies->latchedLeaper, live.enemies->latchedLeaper) << t;
        ASSERT_EQ(capturedFields(shown, t == 0), capturedFields(live, t == 0)) << "every field a frame carries, step " << t;
    }
    EXPECT_GT(moves, 500) << "the player walks about";
    EXPECT_TRUE(doorMoved) << "the switch line opens the door";
    EXPECT_TRUE(liftMoved);
    EXPECT_GT(live.pickups.takenCount, taken) << "pickups are taken";
    EXPECT_GT(live.enemies->shotCounter, shots + 100) << "the player shoots";
    EXPECT_GT(deadEnemies(live), 2u) << "enemies die";
    EXPECT_EQ(deadEnemies(shown), deadEnemies(live));

    // Finished, the recording keeps every frame that was played under its own name.
    const std::filesystem::path kept = live.replayFile.finalPath;
    recorder.finishRecording();
    EXPECT_EQ(rig.replayFiles(), std::vector<std::string>{kept.filename().string()}) << "no .tmp is left";
    EXPECT_EQ(replay_rig::framesOf(kept).size(), static_cast<std::size_t>(kSteps + 1));
    EXPECT_FALSE(playback.player->playReplayFrame()) << "the player has seen every frame";
    EXPECT_TRUE(rig.log.empty()) << rig.log.front();

    // The kept file, watched from the list in another fresh Scene on the replay's own clock at 60
    // passes a second, ends where the run ended and brings the list back.
    PlaybackScene watched(rig);
    Scene& again = *watched.scene;
    watched.player->startReplayPlayback(kept);
    ASSERT_TRUE(again.replayPlayingBack);
    double accumulator = 0.0;
    int passes = 0;
    while (again.replayPlayingBack && passes < 2 * kSteps + 10) {
        watched.player->advanceReplayPlayback(1.0 / 60.0, accumulator);
        ++passes;
    }
    EXPECT_FALSE(again.replayPlayingBack);
    EXPECT_NEAR(passes, 2 * kSteps, 2) << "one step every second pass";
    // The end loads nothing: the Scene still shows the last step.
    EXPECT_EQ(firstDifference(again.mappedGameData.bytes(), live.mappedGameData.bytes()), -1);
    EXPECT_EQ(playerBytes(again.player), playerBytes(live.player));
    EXPECT_EQ(again.menu.screen, "replays");
    EXPECT_TRUE(rig.log.empty()) << rig.log.front();
}

}  // namespace
}  // namespace morvath::coop

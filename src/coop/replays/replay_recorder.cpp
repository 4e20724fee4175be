/*
 * Turns the Scene's state after a simulated step into one frame of a delta-coded replay file. A
 * recorded step passes a gate on the Scene's state, opens a file when none is open, and is then
 * captured, packed, joined with its image delta and written. The open file, its counters and the
 * waiting sound cues live in the Scene, while the recorder keeps the step and packet buffers it
 * reuses. Errors thrown on that path meet in one handler, which discards the file and turns
 * recording off.
 */
#include "coop/replays/replay_recorder.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "core/asset_file.h"
#include "coop/replays/unfinished_replays.h"
#include "scene/content_hash.h"

namespace morvath::coop {

namespace {

// Keeps the low 12 bits, so a recorded yaw lies between 0 and 4095: 4097 becomes 1.
constexpr std::uint32_t kYawMask = 0xFFF;

}  // namespace

ReplayHeader captureReplayHeader(const Scene& scene) {
    ReplayHeader header;
    header.mode = replayModeCode(scene.survival.runActive, scene.survival.pack.isQueensRevenge(),
                                 scene.coopCampaign || scene.coopSessionActive);
    header.arena = scene.menu.survivalArena;
    header.difficulty = scene.difficulty;
    header.skulls = scene.survival.skullMask;
    header.levelStem = scene.levelPath.stem().string();
    // Hashes the level file as it is on disk now, read again for every new recording.
    header.levelHash = contentHash64(readAssetFile(scene.levelPath));
    return header;
}

void captureReplayStep(const Scene& scene, ReplayStep& step) {
    step.player = scene.player;
    step.hud = scene.weapons.coopHudState();
    // Reset first because the step is reused: with no enemies in the Scene, the hold of an earlier
    // frame would be recorded again.
    step.leaperHold = {};
    if (scene.enemies) {
        const KelvarinEnemies& enemies = *scene.enemies;
        step.leaperHold = {enemies.latchedLeaper, static_cast<std::uint32_t>(enemies.gripStruggle),
                           enemies.overlayFrames[0], enemies.overlayFrames[1]};
    }
    step.yaw = static_cast<std::uint32_t>(scene.playerYaw) & kYawMask;
    step.pitch = scene.playerPitch;
    step.tickCounter = scene.worldTickCounter;
    step.muzzleFlash = scene.fireCooldown;
    step.bobPhase = scene.bobPhase;
    step.bobAmount = scene.bobAmplitude;
    step.alarm = static_cast<std::uint32_t>(scene.lightingVariants.countdown);
    step.exitFade = scene.exitFadeActive ? 1 : 0;
    step.exitFadeStep = scene.exitFadeCounter;
    step.localPlayer = scene.coopLocalRole;
    step.locations = {scene.coopPlayers[0], scene.coopPlayers[1]};
    step.score = scene.coopScore;

    const SurvivalState& run = scene.survival;
    step.wave = run.wave;
    step.enemiesLeft = run.liveEnemies;
    step.lives = static_cast<std::uint32_t>(run.lives);
    step.nextWave = run.betweenWaveCountdown;
    step.startPause = run.startFade;
    step.baseScore = static_cast<std::int64_t>(run.baseScore);
    step.runOver = run.runEnding ? 1 : 0;

    // Cleared because push_back would add to the doors of the step before. Only the order ties a
    // value to its door.
    step.doors.clear();
    for (const KelvarinDoor& door : scene.doors.doors) step.doors.push_back(door.openness);
    step.lifts.assign(scene.logic.lifts.begin(), scene.logic.lifts.end());
    step.objectFlags = scene.levelObjects.snapshot();
    step.explosions.assign(scene.levelObjects.explosions.begin(), scene.levelObjects.explosions.end());
    step.textureFrames.assign(scene.textureAnimationFrames.begin(), scene.textureAnimationFrames.end());
    step.lightingVariant = static_cast<std::uint32_t>(scene.lightingVariants.currentVariant);
    step.lights.assign(scene.levelLights.lights.begin(), scene.levelLights.lights.end());
    step.message = scene.banner.text;
    step.messageCountdown = scene.banner.countdown;
    step.pickupMessages.assign(scene.pickups.messages.begin(), scene.pickups.messages.end());
    // Copied and left in place here; writeStep empties the Scene's list once the frame is written.
    step.cues.assign(scene.replayCues.begin(), scene.replayCues.end());
}

ReplayRecorder::ReplayRecorder(Scene& scene, ReplayServices services)
    : scene_(scene), services_(std::move(services)) {
    // The hook holds a bare pointer to this recorder, so the destructor must unplug it before the
    // Scene can call it again.
    scene_.replayFile.finishedHook = [this](ReplayFile::Finish result) { reportFinish(result); };
}

ReplayRecorder::~ReplayRecorder() { scene_.replayFile.finishedHook = nullptr; }

// A false result only skips the step: the file stays open, and later steps go on in it unless
// finishRecording has ended it.
bool ReplayRecorder::plainPlay() const {
    const Scene& s = scene_;
    return s.replayRecording && s.exterminationStage == 0 && !s.replayPlayingBack && !s.menu.menuOpen &&
           s.mission.briefShowing == 0 && !s.missionPassed && !s.moviePlaying && s.movieQueue.empty() &&
           !s.photo.active;
}

void ReplayRecorder::recordReplayStep() noexcept {
    if (!plainPlay()) return;
    try {
        if (!scene_.replayFile.writer.is_open()) startFile();
        writeStep();
    } catch (const std::exception& e) {
        stop(e.what());
    }
}

void ReplayRecorder::startFile() {
    const std::filesystem::path folder = replaysFolder(scene_.menu);
    // Must run before the first create below: the recovery takes files bearing this process's id
    // for leftovers, and would treat a recording under way as one. The flag is set first so that a
    // throwing scan is not repeated.
    if (!orphansHandled_) {
        orphansHandled_ = true;
        recoverUnfinishedReplays(folder, services_.processId, services_.processRunning, services_.logError);
    }
    // The header and the space check come before create, so a failure in either leaves no new file
    // behind.
    const ReplayHeader header = captureReplayHeader(scene_);
    if (services_.freeSpace && services_.freeSpace(folder) < kFreeSpaceFloor) {
        throw std::runtime_error("Less than 1 GiB free for replays");
    }
    const std::string name = replayFileName(services_.wallClock->localTime(), services_.processId, header.mode,
                                            header.arena, header.levelStem);
    scene_.replayFile.create(folder / name, encodeReplayHeader(header));
}

void ReplayRecorder::writeStep() {
    ReplayFile& file = scene_.replayFile;
    captureReplayStep(scene_, step_);
    packet_.clear();
    writeReplayStep(packet_, step_);
    // Adds the image's changes behind the step's fields in the same packet, so one frame carries
    // both.
    file.encodeDelta(packet_, scene_.mappedGameData.bytes());
    file.writeFrame(packet_);
    // Emptied only after the write, so that each cue goes into one frame and is not repeated in
    // the next.
    scene_.replayCues.clear();
    ++file.stepFrames;
    // Tested after the write, so a file may pass the limit by part of its last frame. The next
    // recorded step then finds no open file and starts one with its own header.
    if (file.bytesWritten >= rollOverBytes) finishRecording();
}

void ReplayRecorder::finishRecording() {
    scene_.replayFile.finish();
    scene_.replayCues.clear();
}

void ReplayRecorder::stop(std::string_view reason) noexcept {
    try {
        if (services_.logError) services_.logError("replay recording stopped: " + std::string(reason));
        scene_.replayFile.discard();
        scene_.banner = {kStoppedMessageTicks, L"Replay recording stopped"};
    } catch (...) {
        // The log or the banner's text could not be made; the recording is off all the same.
    }
    // Closes the gate in plainPlay, so no later step opens a file until this flag is set again.
    scene_.replayRecording = false;
}

// Only logs: the recording flag stays as it is, and an exception from the log does not reach the
// code that ended the file.
void ReplayRecorder::reportFinish(ReplayFile::Finish result) {
    if (!services_.logError) return;
    try {
        if (result == ReplayFile::Finish::kRenameFailed) {
            // The complete file stays under its temporary name; the next run's recorder keeps it.
            services_.logError("replay could not be given its name: " + scene_.replayFile.temporaryPath.filename().string());
        } else if (result == ReplayFile::Finish::kWriteFailed) {
            services_.logError("replay recording lost: Cannot write replay");
        }
    } catch (...) {
    }
}

}  // namespace morvath::coop

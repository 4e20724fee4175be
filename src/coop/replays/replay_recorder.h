#pragma once
// Replay recording: after each simulation step of plain play, one step frame is appended to the
// Scene's replay file; the first recorded step of a file also creates it (as name.qxr.tmp, under
// replays/ in the menu's user root) with its header frame. The file gets its .qxr name only when
// it ends complete (ReplayFile::finish). Recording is switched on by the program at start-up
// (the Scene's replayRecording) and off for good by any failure, which the player is shown.
//
//   ReplayRecorder recorder(scene, services);
//   scene.replayRecording = true;
//   ... after each step: scene.tick(...); scene.tickRules(); recorder.recordReplayStep();

#include <cstdint>
#include <string_view>

#include "coop/codec/coop_packet.h"
#include "coop/replays/replay_frames.h"
#include "coop/replays/replay_services.h"
#include "scene/scene.h"

namespace morvath::coop {

class ReplayRecorder {
public:
    static constexpr std::uint64_t kRollOverBytes = 268435456;  // a file ends, and the next begins, here
    // Below this much free space on the replays' drive no recording starts: with each file ending
    // at kRollOverBytes, the recorder never takes the drive below three quarters of a GiB.
    static constexpr std::uint64_t kFreeSpaceFloor = 1073741824;
    static constexpr std::uint32_t kStoppedMessageTicks = 120;

    // Reports through the Scene's replay file how each recording ends; `scene` must outlive this
    // object, which unplugs itself when it goes.
    ReplayRecorder(Scene& scene, ReplayServices services);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Records the step just simulated, when recording is on and plain play runs (no menu,
    // briefing, assessment, movie, photo mode, replay or Extermination). Never throws: a failure
    // is logged ("replay recording stopped: " and the reason), deletes the file being written,
    // switches recording off and shows "Replay recording stopped".
    void recordReplayStep() noexcept;

    // Ends the recording under way (it is kept when complete) and drops the sound cues waiting for
    // the next step: the main loop does so when the assessment or the front end comes up.
    void finishRecording();

    std::uint64_t rollOverBytes = kRollOverBytes;  // lower in tests

private:
    bool plainPlay() const;
    void startFile();
    void writeStep();
    void stop(std::string_view reason) noexcept;
    void reportFinish(ReplayFile::Finish result);

    Scene& scene_;
    ReplayServices services_;
    bool orphansHandled_ = false;  // what earlier runs left behind is looked at once, before the first file
    ReplayStep step_;              // reused, so a steady step allocates little
    CoopPacket packet_;
};

// The fields of a step frame as the Scene stands (everything but the image delta); `step` keeps
// its lists' storage.
void captureReplayStep(const Scene& scene, ReplayStep& step);

// The header frame of a recording of the Scene's current level; reads the level file for its
// hash ("Missing asset: ", "Cannot size asset", "Cannot read asset").
ReplayHeader captureReplayHeader(const Scene& scene);

}  // namespace morvath::coop

#pragma once
// Replays in the program: the recorder after each fixed step of the main loop, the replay list's
// Watch, and the player on its own clock until the end or Esc brings the list back. (The command
// line's replay check is a self-check command: checks/harness.)

#include <filesystem>

#include "app/program_plugins.h"
#include "coop/replays/replay_player.h"
#include "coop/replays/replay_recorder.h"
#include "coop/replays/replay_services.h"
#include "scene/scene.h"

namespace morvath::app {

class ProgramReplays final : public ReplayPlugin {
public:
    // `scene` (the program's one Scene, which every call acts on) must outlive this object.
    ProgramReplays(Scene& scene, const coop::ReplayServices& services);

    // A replay that cannot start is reported on the replay list, never thrown.
    void startPlayback(const std::filesystem::path& replay) override { player_.startReplayPlayback(replay); }
    void advancePlayback(double dt, double& accumulator) override { player_.advanceReplayPlayback(dt, accumulator); }
    void endPlayback() override { player_.endReplayPlayback(); }
    void recordStep() override { recorder_.recordReplayStep(); }
    void finishRecording(Scene& scene) override;

private:
    coop::ReplayRecorder recorder_;
    coop::ReplayPlayer player_;
};

}  // namespace morvath::app

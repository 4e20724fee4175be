#pragma once
// Replays in the program: the recorder after each fixed step of the main loop, the replay list's
// Watch, the player on its own clock until the end or Esc brings the list back, and the command
// line's replay check.

#include <filesystem>
#include <optional>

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

// The command line's replay check (--check-replay <file>): with the ordinary settings, the replay
// is played from its first frame to its last without a window. Exit code 0 when it plays whole; a
// replay that does not start fails with the reason the replay list would show, one of a single
// step with "Replay has only one frame", a damaged frame with its own error. Any other self-check
// goes on to `next` (none: this build runs no other).
class ReplayCheck final : public SelfCheckPlugin {
public:
    explicit ReplayCheck(coop::ReplayServices services, SelfCheckPlugin* next = nullptr);
    std::optional<int> run(Scene& scene, const CommandLine& commandLine) override;

private:
    coop::ReplayServices services_;
    SelfCheckPlugin* next_;
};

}  // namespace morvath::app

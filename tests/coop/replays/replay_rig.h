#pragma once
// What the replay tests share: the yard installation with scripted services (a fixed clock and
// process id, a log, the processes that run, the free space), recordings made on it, Scenes that
// play them, and the means to take a replay file apart and put a damaged one together.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "coop/replays/replay_frames.h"
#include "coop/replays/replay_player.h"
#include "coop/replays/replay_recorder.h"
#include "coop/replays/replay_services.h"
#include "fixtures/byte_writer.h"
#include "fixtures/replay_yard.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "platform/system/local_time.h"
#include "scene/scene.h"

namespace morvath::coop::replay_rig {

using fixtures::Bytes;

// 14 March 2026, 09:26:53.120, process 4812.
inline constexpr plat::LocalTime kRecordingTime{2026, 3, 14, 9, 26, 53, 120};
inline constexpr std::uint32_t kProcessId = 4812;

class ReplayRig {
public:
    ReplayRig();

    // The services over this rig's clock, log, processes and free space.
    ReplayServices services();
    std::filesystem::path replays() const { return root.path() / "profile" / "replays"; }
    // The files in the replays folder, by name.
    std::vector<std::string> replayFiles() const;

    // A run of the yard that records (its Scene's user root is this rig's profile folder).
    std::unique_ptr<fixtures::ScriptedRun> recordingRun(const std::string& level = "111");
    // Records `steps` scripted steps and ends the recording; the file it left.
    std::filesystem::path record(std::uint32_t steps, const std::string& level = "111");

    fixtures::TempRoot root;
    std::shared_ptr<plat::FixedWallClock> clock = std::make_shared<plat::FixedWallClock>(kRecordingTime);
    std::vector<std::string> log;
    std::set<std::uint32_t> running;  // process ids that run
    std::uint64_t freeSpace = 1ull << 40;
    bool arenaSetUp = true;          // what the arena set-up answers
    std::vector<std::string> calls;  // "setUpSurvivalArena" for each set-up asked for

    // An arena folder under GameData (such as "SURVIVAL3") whose level.txt names a valid pack and
    // whose map and textures are the installed level `code`'s.
    void writeArena(const std::string& folder, const std::string& code = "111") const;
};

// A Scene as the program has it at start-up: the installation's default level loaded, the front
// end open. Plays replays through its player.
struct PlaybackScene {
    explicit PlaybackScene(ReplayRig& rig);
    fixtures::StartedScene started;
    std::unique_ptr<Scene>& scene = started.scene;
    std::unique_ptr<ReplayPlayer> player;
};

// The frames of a replay file (the payloads, header first), and a file made of such frames.
std::vector<Bytes> framesOf(const std::filesystem::path& replay);
void writeReplay(const std::filesystem::path& replay, const std::vector<Bytes>& frames);

// The step frames of a replay taken apart: each one's fields, read against the catalogue of
// `scene`'s level, and the whole image it leaves.
struct StepParts {
    ReplayStep step;
    Bytes image;
};
std::vector<StepParts> stepsOf(const std::vector<Bytes>& frames, const Scene& scene);
// Step frames of such parts, each image a delta against the one before.
std::vector<Bytes> stepFrames(const std::vector<StepParts>& steps);

// The Scene's player state as a replay stores it.
Bytes playerBytes(const original::WorldPlayerState& state);

}  // namespace morvath::coop::replay_rig

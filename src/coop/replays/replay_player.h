#pragma once
// Replay playback: a recorded run shown again without simulating it. Starting checks the header
// against the installed data and loads the same level; from then on the main loop calls
// advanceReplayPlayback instead of ticking the Scene, and each 1/30 s applies the next step frame
// to the Scene, its components and the mapped image, with the recorded sounds; the frame composer
// blends between the last two steps by the Scene's interpolation. The end brings the replay list
// back.
//
// A replay file is outside input. A step frame is read and checked whole (its fields, its image
// delta, the level and the object lists the new image would hold) before anything of the Scene
// changes: a refused frame leaves the Scene and the image as the last good frame left them, and
// the caller ends playback.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "coop/codec/state_delta.h"
#include "coop/replays/replay_frames.h"
#include "coop/replays/replay_services.h"
#include "original/image/player_control_memory.h"
#include "scene/scene.h"
#include "world/lighting/level_lights.h"

namespace morvath::coop {

class ReplayPlayer {
public:
    static constexpr double kStepSeconds = 1.0 / 30.0;

    // `scene` must outlive this object.
    ReplayPlayer(Scene& scene, ReplayServices services);

    // Opens the replay at `path` (ending any recording), checks its header, finds and checks its
    // level, loads it and applies the first step frame. Never throws: on a failure it logs "replay
    // could not start: " and the reason, ends playback and leaves the reason as the menu's status
    // text on the replay list.
    void startReplayPlayback(const std::filesystem::path& path) noexcept;

    // Reads and applies the next step frame; false at the end of the file. Throws on bad data,
    // with the Scene as the last good frame left it.
    bool playReplayFrame();

    // Runs the replay's own 1/30 s clock: `dt` seconds more in `accumulator`, one frame per step
    // that fits, then the Scene's interpolation from what is left. Nothing while no replay plays,
    // while it is paused or in photo mode. Ends playback after the last frame; throws what
    // playReplayFrame throws.
    void advanceReplayPlayback(double dt, double& accumulator);

    // Stops playing: closes the replay, clears what it set (co-op flag, Survival run, exit fade,
    // photo mode), points the level path at the default level (nothing is loaded) and brings the
    // replay list back.
    void endReplayPlayback();

private:
    // The count of the level's light records in lighting variant `variant`; another variant than
    // the one in use is loaded aside, for the frame to take when it is applied.
    std::size_t lightCount(std::uint32_t variant);
    void checkNextImage(original::PlayerControlMemory next, std::uint32_t cellTable) const;
    void apply(bool first);

    Scene& scene_;
    ReplayServices services_;
    ReplayStep step_;
    std::vector<std::uint32_t> enemies_;  // the active enemies before the frame
    LevelLights variantLights_;           // the lights of another variant, loaded by the frame being read
    std::int32_t variantLoaded_ = -1;
    StateDeltaUndo imageRuns_;  // the runs the last frame's delta wrote into the baseline
    // The Scene's image equals the replay's baseline but for the weapon bytes the HUD state
    // writes, as the last frame applied left it; false before the first frame.
    bool imageInStep_ = false;
};

// Checks one record list of a replayed image: from `head` (0: empty) along the u32 at `link`
// inside each record, at most 128 records, each on a whole record of the pool at `base` with
// records of `size` bytes and 128 places. Throws "Invalid replay object chain"; for the
// projectile pool (0x350000) also "Invalid replay projectile vector" when a record does not name
// its own position and velocity vectors; reads outside the image throw std::out_of_range.
void checkReplayObjectChain(original::PlayerControlMemory image, std::uint32_t head, std::uint32_t base,
                            std::uint32_t size, std::uint32_t link);

// The program's replay check: plays the whole replay at `path` on the player's Scene and returns
// the count of step frames. Throws the start's failure (the menu's status text, in UTF-8) when it
// does not start, "Replay has only one frame" for a single step, and whatever a frame throws.
std::uint32_t checkReplay(ReplayPlayer& player, Scene& scene, const std::filesystem::path& path);

}  // namespace morvath::coop

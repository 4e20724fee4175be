#pragma once
// Where the subsystems that are not part of the program's own code plug into the start-up, the
// main loop and the shutdown. Each interface's default does nothing, which is how the program
// runs while a subsystem is missing; the subsystem's issue derives from it (in app, wrapping its
// own library's objects) and hands an instance to the program in main.cpp.
//
//   CoopPlugin      the co-op runtime: its message pump, its own fixed steps, the host's start key
//   ReplayPlugin    replay recording and playback
//   ProgressPlugin  achievements and the Survival statistics the steps tally
//   SelfCheckPlugin the self-checks and audits the command line can name
//
// Survival runs and Extermination need nothing of the loop beyond these: they plug into the
// Scene through its game-mode services (modes/mode_services.h), which the heartbeat and the
// window read back through the Scene's own state.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "app/startup/command_line.h"
#include "scene/scene.h"

namespace morvath::app {

class CoopPlugin {
public:
    virtual ~CoopPlugin() = default;
    // Every pass, whether or not a session runs: the transport's messages.
    virtual void pumpMessages() {}
    // True while a co-op session has its channel; the session then steps the world itself.
    virtual bool sessionActive() const { return false; }
    // The session's own fixed steps for a pass of `dt` seconds; `allowed` is the loop's gate.
    // Sets the Scene's interpolation itself.
    virtual void frameStep(double /*dt*/, bool /*allowed*/, double /*move*/, double /*strafe*/, bool /*sprint*/,
                           bool /*grenade*/) {}
    // The host's start key in a loaded co-op level.
    virtual void confirmStart() {}
    // The lobby's menu commands (hosting, joining, ready, leaving, the invitation); true when it
    // carried the command out.
    virtual bool lobbyAction(std::uint32_t /*menuCommand*/) { return false; }
    // What the program does when the session, not a menu command, puts this side into play (the
    // guest at the host's start); empty: nothing.
    virtual void onEnteredPlay(std::function<void()> /*handler*/) {}
};

class ReplayPlugin {
public:
    virtual ~ReplayPlugin() = default;
    // Starts playing a recorded replay (the replay list's Watch); throws when it cannot.
    virtual void startPlayback(const std::filesystem::path& /*replay*/) {
        throw std::runtime_error("Replay playback is not available");
    }
    // While a replay plays: applies its frames for `dt` on its own clock, kept in `accumulator`,
    // and sets the Scene's interpolation. May throw on damaged data; the loop then ends playback.
    virtual void advancePlayback(double /*dt*/, double& /*accumulator*/) {}
    // Closes the replay being played and brings the front end back.
    virtual void endPlayback() {}
    // After each fixed step: records the step while recording is on and plain play runs.
    virtual void recordStep() {}
    // Ends an open recording (the file gets its final name when it holds enough steps) and drops
    // the cues waiting for the next step; the default does so on the Scene's own recorder.
    virtual void finishRecording(Scene& scene) {
        scene.replayFile.finish();
        scene.replayCues.clear();
    }
};

class ProgressPlugin {
public:
    virtual ~ProgressPlugin() = default;
    // At start-up: the unlocked achievements from decompilation/user/achievements.txt. False when
    // something is there that cannot be read (nothing is unlocked then, and nothing written to it).
    virtual bool loadAchievements(const std::filesystem::path& /*file*/) { return true; }
    // After each fixed step: the achievement tallies, then the achievement toast's countdown.
    virtual void afterStep() {}
};

class SelfCheckPlugin {
public:
    virtual ~SelfCheckPlugin() = default;
    // After the first level has loaded: runs the self-check the command line names (its
    // selfChecks, or its replay to check) and gives the exit code; nothing when it runs none, and
    // the program then reports the check as not available. A failing check throws.
    virtual std::optional<int> run(Scene& /*scene*/, const CommandLine& /*commandLine*/) { return std::nullopt; }
};

}  // namespace morvath::app

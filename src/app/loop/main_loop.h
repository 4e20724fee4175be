#pragma once
// The game's heartbeat on the main thread. Each pass drains the window's events, keeps co-op
// and the session log up to date, measures the time since the last pass (at most 0.1 s counts),
// reads the gamepad, plays the movie queue, turns pad buttons into keys and actions, advances the
// simulation in exactly one way (co-op steps, replay playback, photo mode's free camera, or fixed
// 1/30 s steps of the Scene, or nothing while paused), repaints when the frame-rate cap allows,
// and sleeps until the next frame is due or input arrives.
//
// Pausing by circumstance (a menu, a movie, an unfocused window, a released mouse) drops the
// time not yet stepped, so the game never catches up on it. The repaint cap keeps its phase
// unless the loop falls behind, and then starts again from now instead of repainting in a burst.

#include <cstdint>
#include <filesystem>
#include <string>

#include "frontend/input/gamepad.h"
#include "app/input/gamepad_commands.h"
#include "app/loop/heartbeat.h"
#include "app/program_plugins.h"
#include "app/window/main_window.h"
#include "platform/diagnostics/session_log.h"
#include "platform/system/clock.h"
#include "platform/window/window.h"
#include "scene/scene.h"

namespace morvath::app {

struct LoopPlatform {
    MainWindow& mainWindow;             // the window procedure, its keys and its repaint
    plat::Window& window;               // events, focus, the Alt key and the wait
    const plat::SecondsClock& counter;  // the frame clock
    const plat::MillisecondClock& ticks;
    plat::SessionLog& sessionLog;
    Gamepad& gamepad;
    GamepadCommands& padCommands;
};

struct LoopPlugins {
    CoopPlugin& coop;
    ReplayPlugin& replays;
    ProgressPlugin& progress;
};

class MainLoop {
public:
    static constexpr double kStep = 1.0 / 30.0;
    static constexpr double kLongestPass = 0.1;  // seconds of a pass that count at most
    static constexpr std::int32_t kArrowTurn = 32;

    // Starts the clocks at the counter's now: the first repaint is due at once.
    MainLoop(Scene& scene, LoopPlatform platform, LoopPlugins plugins, bool gpuRenderer);

    // One pass; false when the quit request ended it (the rest of the pass then did not run).
    bool pass();

    // A banner for the first moment of play: level loads clear the banner, and the game starts
    // on the menu, so a start-up warning set before would be gone before play could show it.
    // It shows once plain play runs with no brief and no other banner (unless it still shows).
    void showWhenPlayBegins(OnScreenMessage banner) { bannerForPlay_ = std::move(banner); }

    double stepAccumulator() const { return stepAccumulator_; }
    double nextFrameTime() const { return nextFrameTime_; }
    double measuredFps() const { return measuredFps_; }
    std::uint32_t fixedSteps() const { return fixedSteps_; }
    std::uint32_t repaints() const { return repaints_; }

private:
    // <root>/decompilation/reports/movie-playback.log
    std::filesystem::path moviePlaybackLog() const;
    void appendMovieLog(const std::string& line) const;
    void endFinishedMovie();
    void playMovies(GamepadState& pad, double dt, bool focused);
    void updateSliderMode(bool focused);
    void advance(const GamepadState& pad, double dt, bool focused);
    void coopAdvance(const GamepadState& pad, double dt, bool allowed);
    void fixedStep(const GamepadState& pad);
    void repaint(double now, bool focused);
    void wait();

    // Input of the step from the keys and the pad: held counts 1, else the first-press flag.
    double keyValue(std::uint32_t action) const;
    bool keyDown(std::uint32_t action) const;
    double axis(std::uint32_t plus, std::uint32_t minus, float stick) const;
    // What a step reads from the mouse, the keys and the pad, the same for a co-op step.
    struct StepControls {
        bool fire;
        double move, strafe;
        bool sprint;
    };
    StepControls stepControls(const GamepadState& pad) const;

    Scene& scene_;
    LoopPlatform platform_;
    LoopPlugins plugins_;
    bool gpuRenderer_;
    Heartbeat heartbeat_;

    double stepAccumulator_ = 0.0;
    double lastCounter_ = 0.0;
    double nextFrameTime_ = 0.0;
    std::uint32_t lastFps_ = 0;
    std::uint32_t windowRepaints_ = 0;
    double fpsWindowStart_ = 0.0;
    double measuredFps_ = 0.0;
    std::uint32_t fixedSteps_ = 0;
    std::uint32_t repaints_ = 0;
    OnScreenMessage bannerForPlay_;
};

}  // namespace morvath::app

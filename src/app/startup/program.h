#pragma once
// The game program from start to end: it reads the command line, opens the session log (unless a
// self-check runs), acts on a crash-report switch, loads the first level, hands over to a
// self-check or builds the interactive game (menu and settings, the main window, sound, the
// display mode, the renderer, the start-up movies, the gamepad), runs the main loop until the
// window closes, and shuts down in a fixed order: the replay recording finished, the desktop's
// display mode back, the GPU renderer released, the mouse released, the session log's closing
// line, the gamepad stopped. (When the window closes first, the GPU renderer goes with it: its
// OpenGL context cannot outlive the window.) Settings, saves and achievements are written when
// they change, never here.
//
// Any std::exception that leaves it ends the run with exit code 1: a marked self-check run leaves
// its failure record under decompilation/reports, anything else is logged and, in a run that names
// no self-check, shown in an error box. A failing self-check's sentence also goes to standard
// error, where the check's caller reads it: a check runs unattended, so it never waits on a box.
// Faults, aborts and foreign exceptions are the crash handlers' (installed with the log).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/input/gamepad.h"
#include "app/input/gamepad_commands.h"
#include "app/loop/main_loop.h"
#include "app/program_plugins.h"
#include "app/shell/menu_command_host.h"
#include "app/shell/program_shell_services.h"
#include "app/startup/command_line.h"
#include "app/window/frame_painter.h"
#include "app/window/gpu_renderer.h"
#include "app/window/main_window.h"
#include "audio/kelvarin_audio.h"
#include "frontend/scene_menu_screens.h"
#include "modes/mode_services.h"
#include "platform/diagnostics/session_log.h"
#include "platform/input/pad_source.h"
#include "platform/system/child_process.h"
#include "platform/system/clock.h"
#include "platform/system/local_time.h"
#include "platform/window/displays.h"
#include "platform/window/window.h"
#include "scene/scene.h"

namespace morvath::app {

inline constexpr std::string_view kErrorBoxCaption = "Morvath: Brenvilled";
inline constexpr std::string_view kLogSavedSentence = "\n\nA log of this session was saved in the logs folder.";
// The movies played at start-up, in order.
inline constexpr std::string_view kStartupMovies[] = {"LEGAL", "KVZ", "TORVANE", "ZANTH", "INTRO"};

// The outside things the program runs on; main builds the real ones, tests the fakes.
struct ProgramPlatform {
    std::vector<std::string> arguments;  // the program's path first
    std::filesystem::path programPath;   // the program file: <root>/decompilation/cpp/build/<program>
    std::filesystem::path currentFolder;  // relative paths on the command line are taken from here
    plat::SessionLog& sessionLog;
    plat::Window& window;
    plat::Displays& displays;
    plat::PadSource& pads;
    const plat::SecondsClock& counter;   // frames
    const plat::MillisecondClock& ticks;  // the Scene's clock: the log's heartbeat, pad repeats, the brief
    const plat::WallClock& wallClock;
    // Starts the desktop's file manager on a folder; null: folders cannot be opened.
    plat::ChildLauncher* desktop = nullptr;
    // Shows the text in an error box captioned kErrorBoxCaption.
    std::function<void(std::string_view text)> errorBox;
    // Writes a line to the standard error stream: a failing self-check's sentence.
    std::function<void(std::string_view line)> standardError;
    // The crash-report switches' faults: a write through a null pointer, and an abort.
    std::function<void()> simulateCrash;
    std::function<void()> simulateAbort;
};

// The parts of the game that come from other libraries, and the plugins; whatever is left empty
// is missing from this build (no sound, no GPU renderer, nothing drawn, no photos) or does
// nothing (the plugins).
struct ProgramParts {
    std::function<std::unique_ptr<KelvarinAudio>()> makeAudioEngine;
    // Made on the main window when the renderer asked for is a GPU one.
    std::function<std::unique_ptr<GpuRenderer>()> makeGpuRenderer;
    // The frame composer on the software path, or on the GPU renderer when there is one.
    std::function<std::unique_ptr<FramePainter>(Scene&, GpuRenderer*)> makeFramePainter;
    // One software frame of the Scene, for photos.
    std::function<void(Scene&, Canvas&)> drawSoftwareFrame;
    CoopPlugin* coop = nullptr;
    ReplayPlugin* replays = nullptr;
    ProgressPlugin* progress = nullptr;
    SelfCheckPlugin* selfChecks = nullptr;
};

class Program {
public:
    Program(Scene& scene, ProgramPlatform platform, ProgramParts parts);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The whole run; the process's exit code.
    int run();

    // The pieces run() is made of, for tests that drive the main loop pass by pass. start() gives
    // an exit code when the run ends during start-up (a crash-report switch, a self-check).
    std::optional<int> start();
    bool pass() { return loop_->pass(); }
    int shutdown();
    // The top-level handler of an escaped exception.
    int fail(const std::exception& error);

    const CommandLine& commandLine() const { return commandLine_; }
    MainWindow* mainWindow() { return window_.get(); }
    MainLoop* loop() { return loop_.get(); }
    GpuRenderer* gpuRenderer() { return gpu_.get(); }
    Gamepad& gamepad() { return gamepad_; }

private:
    // The window draws through this, so the renderer can be chosen after the window exists.
    class PainterSlot final : public FramePainter {
    public:
        FramePainter* target = nullptr;
        void drawFrame(Canvas& canvas) override {
            if (target) target->drawFrame(canvas);
        }
        bool hasGpuRenderer() const override { return target && target->hasGpuRenderer(); }
        void setPhotoEffects(std::uint32_t filter, double depthOfField) override {
            if (target) target->setPhotoEffects(filter, depthOfField);
        }
        std::uint32_t fadeLevel() const override { return target ? target->fadeLevel() : 255; }
        Canvas* beginGpuFrame(const GpuFrameSize& size) override {
            return target ? target->beginGpuFrame(size) : FramePainter::beginGpuFrame(size);
        }
        void endGpuFrame(bool hudOpaque) override {
            if (target) target->endGpuFrame(hudOpaque);
        }
        void requestScreenshot(const std::filesystem::path& path) override {
            if (target) target->requestScreenshot(path);
        }
    };

    CoopPlugin& coop() { return parts_.coop ? *parts_.coop : noCoop_; }
    ReplayPlugin& replays() { return parts_.replays ? *parts_.replays : sceneReplays_; }
    ProgressPlugin& progress() { return parts_.progress ? *parts_.progress : noProgress_; }
    SelfCheckPlugin& selfChecks() { return parts_.selfChecks ? *parts_.selfChecks : noSelfChecks_; }

    // The back end asked for: the command line's, else the renderer setting's (3 or more: software).
    std::uint32_t chosenBackEnd() const;
    void openWindow();
    void startRenderer();
    // A start-up failure the game goes on without (no sound, no GPU renderer, no pads): on the
    // main menu's status line now, and as the banner for `ticks` once play begins.
    void warnOnScreen(std::uint32_t ticks, const std::wstring& text);
    // Drops the painters and the GPU renderer, which stops its device; safe to repeat.
    void releaseRenderer();
    void writeFailureRecord(const std::exception& error) const;

    Scene& scene_;
    ProgramPlatform platform_;
    ProgramParts parts_;
    CommandLine commandLine_;
    bool selfCheckRunning_ = false;
    OnScreenMessage startupWarning_;

    CoopPlugin noCoop_;
    ReplayPlugin sceneReplays_;
    ProgressPlugin noProgress_;
    SelfCheckPlugin noSelfChecks_;
    SceneModeServices modes_;
    std::unique_ptr<SceneMenuScreens> screens_;
    Gamepad gamepad_;
    PainterSlot painterSlot_;
    std::unique_ptr<GpuRenderer> gpu_;
    std::unique_ptr<FramePainter> painter_;
    std::unique_ptr<FramePainter> gpuPainter_;  // painter_'s picture through the GPU renderer
    std::unique_ptr<ProgramMenuHost> commands_;
    std::unique_ptr<ProgramShellServices> services_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<GamepadCommands> padCommands_;
    std::unique_ptr<MainLoop> loop_;
};

}  // namespace morvath::app

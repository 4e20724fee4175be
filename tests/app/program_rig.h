#pragma once
// The whole game program over fakes: a synthetic installation under a temporary root with the
// program at <root>/decompilation/cpp/build/kelvarin, a session log on fixed clocks, a fake
// window, display list and pad source, one steady clock for the frames and the ticks that the
// test moves, a scripted audio device, and recording plugins. Every outside effect the start-up
// and shutdown have lands in one call list, in order.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup/program.h"
#include "app/window/device_gpu_renderer.h"
#include "fixtures/file_contents.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/temp_root.h"
#include "frontend/settings_file.h"
#include "platform/audio/scripted_audio_device.h"
#include "platform/gpu/recording_device.h"
#include "platform/input/fake_pad_source.h"
#include "platform/system/identity.h"
#include "platform/window/fake_displays.h"
#include "platform/window/fake_window.h"

namespace morvath::app::testing {

using CallLog = std::vector<std::string>;

// The fake window, noting display restores and mouse releases in the shared list.
class NotingWindow final : public plat::FakeWindow {
public:
    explicit NotingWindow(CallLog& calls) : calls_(calls) {}
    void leaveExclusive() override {
        if (exclusive) calls_.push_back("display restored");
        FakeWindow::leaveExclusive();
    }
    void setMouseCaptured(bool capture) override {
        if (captured && !capture) calls_.push_back("mouse released");
        FakeWindow::setMouseCaptured(capture);
    }
    void destroy() override {
        if (exists()) calls_.push_back("window destroyed");
        FakeWindow::destroy();
    }

private:
    CallLog& calls_;
};

class FakeGpuRenderer final : public GpuRenderer {
public:
    FakeGpuRenderer(CallLog& calls, bool initWorks) : calls_(calls), initWorks_(initWorks) {}
    ~FakeGpuRenderer() override { calls_.push_back("renderer released"); }
    bool initBackend(const std::filesystem::path&, std::uint32_t backEnd, bool vsync) override {
        calls_.push_back("initBackend " + std::to_string(backEnd) + (vsync ? " vsync" : ""));
        return initWorks_;
    }
    std::vector<std::uint32_t> msaaChoices() const override { return {0, 2, 4}; }
    std::uint32_t chooseMsaa(std::uint32_t wanted) override {
        calls_.push_back("chooseMsaa " + std::to_string(wanted));
        return wanted > 4 ? 4 : wanted;
    }
    void setTextureFiltering(std::uint32_t filtering) override {
        calls_.push_back("setTextureFiltering " + std::to_string(filtering));
    }
    void setVsync(bool on) override { calls_.push_back(on ? "setVsync on" : "setVsync off"); }
    std::string rendererName() const override { return "Fake GPU"; }

private:
    CallLog& calls_;
    bool initWorks_;
};

// The picture of every frame: one dark colour.
class SolidPainter final : public FramePainter {
public:
    static constexpr std::uint32_t kColour = 0x101418;
    void drawFrame(Canvas& target) override { target.fillRect(target.bounds(), Rgb::fromHex(kColour)); }
};

class RecordingReplays final : public ReplayPlugin {
public:
    explicit RecordingReplays(CallLog& calls) : calls_(calls) {}
    void advancePlayback(double dt, double& accumulator) override {
        ++advances;
        if (!failure.empty()) throw std::runtime_error(failure);
        accumulator += dt;
    }
    void endPlayback() override {
        calls_.push_back("endPlayback");
        scene->replayPlayingBack = false;
    }
    void recordStep() override { ++recordedSteps; }
    void finishRecording(Scene& s) override {
        calls_.push_back("replay finished");
        ReplayPlugin::finishRecording(s);
    }
    Scene* scene = nullptr;
    std::string failure;
    int advances = 0;
    int recordedSteps = 0;

private:
    CallLog& calls_;
};

class RecordingProgress final : public ProgressPlugin {
public:
    bool loadAchievements(const std::filesystem::path& file) override {
        achievementsFile = file;
        return readable;
    }
    void afterStep() override { ++steps; }
    std::filesystem::path achievementsFile;
    bool readable = true;  // what loadAchievements answers
    int steps = 0;
};

class RecordingCoop final : public CoopPlugin {
public:
    void pumpMessages() override { ++pumps; }
    bool sessionActive() const override { return active; }
    void frameStep(double dt, bool allowed, double move, double strafe, bool sprint, bool grenade) override {
        frameSteps.push_back({dt, allowed, move, strafe, sprint, grenade});
        if (endAfterStep) active = false;
    }
    struct Step {
        double dt;
        bool allowed;
        double move, strafe;
        bool sprint, grenade;
    };
    bool active = false;
    bool endAfterStep = false;
    int pumps = 0;
    std::vector<Step> frameSteps;
};

class RecordingSelfChecks final : public SelfCheckPlugin {
public:
    std::optional<int> run(Scene& scene, const CommandLine& line) override {
        ran = line.selfCheck;
        marked = line.checkMarked;
        levelLoaded = scene.enemies != nullptr;
        return answer;
    }
    std::optional<int> answer;
    std::string ran;  // the option of the check run
    bool marked = false;
    bool levelLoaded = false;
};

inline plat::SystemFacts rigFacts() {
    plat::SystemFacts facts;
    facts.os = "Linux test";
    facts.cpuBrand = "Test CPU";
    facts.logicalCores = 1;
    return facts;
}

struct ProgramRig {
    static constexpr double kStart = 1000.0;  // seconds on the steady clock when the program starts

    explicit ProgramRig(bool withGameData = true) {
        if (withGameData) {
            fixtures::writeGameData(root);
            // The fixture disc's start-up movies would hold the loop before the menu; the tests
            // of movies write their own.
            std::filesystem::remove_all(root.path() / "GameData" / "PS1" / "Movies");
        }
        displays.displays = {plat::FakeDisplays::monitor(0, "Main", {0, 0, 1920, 1080}, true)};
        replays.scene = &scene;
    }

    std::filesystem::path programPath() const { return root.path() / "decompilation" / "cpp" / "build" / "kelvarin"; }

    // Writes settings.cfg for the menu to read at start-up.
    void settings(const std::function<void(MenuSettings&)>& change) {
        MenuSettings s;
        change(s);
        root.writeText("decompilation/user/settings.cfg", settingsText(s));
    }

    Program& program(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), programPath().string());
        ProgramPlatform platform{
            .arguments = std::move(arguments),
            .programPath = programPath(),
            .currentFolder = root.path() / "here",
            .sessionLog = log,
            .window = window,
            .displays = displays,
            .pads = pads,
            .counter = counter,
            .ticks = *ticks,
            .wallClock = wallClock,
            .errorBox = [this](std::string_view text) { boxes.emplace_back(text); },
            .standardError = [this](std::string_view line) { errorLines.emplace_back(line); },
            .simulateCrash = [this] { calls.push_back("simulateCrash"); },
            .simulateAbort = [this] { calls.push_back("simulateAbort"); },
        };
        ProgramParts parts;
        parts.makeFramePainter = [](Scene&, GpuRenderer*) { return std::make_unique<SolidPainter>(); };
        parts.makeAudioEngine = [this] {
            return std::make_unique<KelvarinAudio>(std::make_unique<plat::ScriptedAudioDevice>(audioScript));
        };
        if (gpu) {
            parts.makeGpuRenderer = [this] { return std::make_unique<FakeGpuRenderer>(calls, *gpu); };
        }
        if (recordingGpu) {
            parts.makeGpuRenderer = [this] {
                return std::make_unique<DeviceGpuRenderer>(
                    [this](std::string&) {
                        auto device = std::make_unique<gpu::RecordingDevice>();
                        device->name = gpuDeviceName;
                        gpuDevice = device.get();
                        return device;
                    },
                    GpuRendererLog{.line = [this](std::string_view text) { log.logSessionLine(text); },
                                   .error = [this](std::string_view text) { log.logSessionError(text); }},
                    keepSoftwareGl);
            };
        }
        parts.coop = coopPlugin ? coopPlugin : &coop;
        parts.replays = realReplays ? realReplays : &replays;
        parts.progress = progressPlugin ? progressPlugin : &progress;
        parts.selfChecks = realSelfChecks ? realSelfChecks : &selfChecks;
        instance = std::make_unique<Program>(scene, std::move(platform), std::move(parts));
        return *instance;
    }

    // Starts the program and brings it into plain play on the loaded level: menu closed, brief
    // dismissed, mouse captured, the start-up movies (absent from the installation) skipped.
    Program& playing(std::vector<std::string> arguments = {}) {
        Program& p = program(std::move(arguments));
        if (p.start()) throw std::logic_error("start-up ended the run");
        p.pass();
        scene.menu.menuOpen = false;
        scene.menu.gameInProgress = true;
        scene.mission.briefShowing = 0;
        p.mainWindow()->setMouseCapture(true);
        return p;
    }

    // Moves both clocks on.
    void advance(double seconds) {
        counter.advance(seconds);
        ticks->advance(static_cast<std::uint64_t>(seconds * 1000.0 + 0.5));
    }

    // A key pressed and let go in the window, then one pass of the loop; the pass's answer.
    bool tap(Program& p, std::uint32_t key) {
        window.push(plat::Event::keyDown(key));
        window.push(plat::Event::keyUp(key));
        advance(0.02);
        return p.pass();
    }

    std::string sessionLog() const { return fixtures::fileText(log.sessionFolder() / "session.log"); }
    bool logHas(std::string_view text) const { return sessionLog().find(text) != std::string::npos; }

    fixtures::TempRoot root;
    CallLog calls;
    plat::ManualSecondsClock counter{kStart};
    std::shared_ptr<plat::ManualClock> ticks = std::make_shared<plat::ManualClock>(5000000);
    plat::FixedWallClock wallClock{plat::LocalTime{2026, 5, 6, 7, 8, 9, 0}};
    plat::FixedIdentity identity{"/home/tester", "tester"};
    plat::SessionLog log{[this] {
        plat::SessionLogServices s;
        s.wallClock = &wallClock;
        s.tickClock = ticks.get();
        s.identity = &identity;
        s.systemFacts = rigFacts;
        s.installCrashHandlers = false;
        return s;
    }()};
    NotingWindow window{calls};
    plat::FakeDisplays displays;
    plat::FakePadSource pads;
    plat::AudioDeviceScript audioScript;
    std::optional<bool> gpu;  // set: a GPU renderer is built whose start succeeds or fails
    // The program's own GPU renderer on recording devices (it needs the shader files); the last
    // device made, alive while the renderer is.
    bool recordingGpu = false;
    std::string gpuDeviceName = "Recording";  // the recording device's renderer name
    bool keepSoftwareGl = false;              // as MORVATH_ALLOW_SOFTWARE_GL=1 makes it
    gpu::RecordingDevice* gpuDevice = nullptr;
    RecordingCoop coop;
    CoopPlugin* coopPlugin = nullptr;  // set: the program gets this one in place of `coop`
    RecordingReplays replays{calls};
    RecordingProgress progress;
    ProgressPlugin* progressPlugin = nullptr;  // set: in place of the recording one
    RecordingSelfChecks selfChecks;
    // Set: the program runs with these in place of the recording ones.
    ReplayPlugin* realReplays = nullptr;
    SelfCheckPlugin* realSelfChecks = nullptr;
    std::vector<std::string> boxes;
    std::vector<std::string> errorLines;  // written to standard error
    Scene scene{[this] {
        ScenePlatform p;
        p.clock = ticks;
        return p;
    }()};
    std::unique_ptr<Program> instance;
};

}  // namespace morvath::app::testing

#pragma once
// The main window over fakes: a Scene, a fake window and display list, clocks the test sets,
// recording doubles of the neighbouring subsystems and of the frame painter.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "audio/kelvarin_audio.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "platform/audio/scripted_audio_device.h"
#include "platform/system/clock.h"
#include "platform/system/local_time.h"
#include "platform/window/fake_displays.h"
#include "platform/window/fake_window.h"
#include "scene/scene.h"

namespace morvath::app::testing {

using CallLog = std::vector<std::string>;

// Records what the window asks of the menu's input, photo captures, replays and co-op, and plays
// the part of each well enough for the window to see the effect (replay playback ends).
class RecordingShellServices final : public ShellServices {
public:
    explicit RecordingShellServices(Scene& scene) : scene_(scene) {}

    MenuCommand menuHandleKey(std::uint32_t key) override {
        calls.push_back("menuHandleKey " + std::to_string(key));
        return nextCommand;
    }
    void menuTypeChar(char16_t c) override { calls.push_back("menuTypeChar " + std::to_string(c)); }
    bool menuHover(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override {
        calls.push_back("menuHover " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                        std::to_string(h));
        return hoverChanges;
    }
    MenuCommand menuClick(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override {
        calls.push_back("menuClick " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                        std::to_string(h));
        return nextCommand;
    }
    void runMenuCommand(MenuCommand command) override { calls.push_back("runMenuCommand " + std::to_string(command)); }
    void menuAssignPadButton(std::uint32_t code) override { calls.push_back("menuAssignPadButton " + std::to_string(code)); }
    void toggleAutomap() override { calls.push_back("toggleAutomap"); }
    void captureAutomap() override { calls.push_back("captureAutomap"); }
    void placePhotoCameraAtView() override { calls.push_back("placePhotoCameraAtView"); }
    void capturePhoto() override { calls.push_back("capturePhoto"); }
    void endReplayPlayback() override {
        calls.push_back("endReplayPlayback");
        scene_.replayPlayingBack = false;
    }
    void confirmCoopStart() override { calls.push_back("confirmCoopStart"); }

    // The calls whose text begins with `prefix`.
    CallLog named(const std::string& prefix) const {
        CallLog out;
        for (const auto& c : calls) {
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        }
        return out;
    }

    CallLog calls;
    MenuCommand nextCommand = 0;
    bool hoverChanges = false;

private:
    Scene& scene_;
};

// Paints every frame in one colour, or fails with a set message; as a GPU painter it records the
// sizes it was asked for and lends a HUD canvas of that size.
class FakePainter final : public FramePainter {
public:
    void drawFrame(Canvas& target) override {
        ++draws;
        drawnSize = {target.width(), target.height()};
        target.fillRect(target.bounds(), Rgb::fromHex(colour));
        if (!failure.empty()) throw std::runtime_error(failure);
    }
    std::uint32_t fadeLevel() const override { return fade; }
    bool hasGpuRenderer() const override { return gpu; }
    void setPhotoEffects(std::uint32_t filter, double dof) override {
        photoFilter = filter;
        depthOfField = dof;
    }
    Canvas* beginGpuFrame(const GpuFrameSize& size) override {
        if (!beginFailure.empty()) throw std::runtime_error(beginFailure);
        frames.push_back(size);
        hud = std::make_unique<Canvas>(size.hudWidth, size.hudHeight);
        return hud.get();
    }
    void endGpuFrame(bool opaque) override { hudOpaque.push_back(opaque); }

    bool gpu = false;
    std::uint32_t colour = 0x336699;
    std::uint32_t fade = 255;
    std::string failure;
    std::string beginFailure;
    int draws = 0;
    PixelSize drawnSize;
    std::vector<GpuFrameSize> frames;
    std::vector<bool> hudOpaque;
    std::uint32_t photoFilter = 99;
    double depthOfField = -1.0;
    std::unique_ptr<Canvas> hud;
};

// A main window over fakes, on a Scene without a level (enough for the window, the display modes
// and most input). The one monitor is 1920 x 1080, its work area 40 lines shorter.
struct ShellRig {
    ShellRig() : ShellRig(std::make_unique<Scene>()) {}
    explicit ShellRig(std::unique_ptr<Scene> owned) : scenePtr(std::move(owned)), scene(*scenePtr), services(scene) {
        scene.services.menuScreens = &menus;
        scene.services.gameModes = &modes;
        scene.menu.services.saveSettings = [this](const Menu&) {
            ++saves;
            if (!saveError.empty()) throw std::runtime_error(saveError);
        };
        displays.displays = {plat::FakeDisplays::monitor(0, "Main", {0, 0, 1920, 1080}, true)};
        window.create(std::wstring(kWindowTitle), 1280, 800, false);
        window.setVisible(true);
        main = std::make_unique<MainWindow>(
            scene,
            MainWindowPlatform{window, displays, clock, wallClock,
                               [this](std::string_view text) { sessionErrors.emplace_back(text); }, {}},
            services, painter);
    }

    void send(const plat::Event& event) { main->handle(event); }
    // A game in play, with the player alive: photo mode may be entered.
    void playing() {
        scene.menu.gameInProgress = true;
        scene.player.health = 100;
    }
    void press(std::uint32_t vk, bool repeat = false) { send(plat::Event::keyDown(vk, repeat)); }
    void release(std::uint32_t vk) { send(plat::Event::keyUp(vk)); }
    // Gives the Scene an audio engine on a scripted device, recording the sounds it plays.
    void addAudio() {
        scene.audio = std::make_unique<KelvarinAudio>(std::make_unique<plat::ScriptedAudioDevice>(plat::AudioDeviceScript{}));
        scene.audio->cueHook = [this](const KelvarinAudio::ReplayCue& cue) { sounds.push_back(cue.slot); };
    }
    bool gameplayPaused() const {
        std::lock_guard lock(scene.audio->mixer->mutex);
        return scene.audio->mixer->gameplayPaused;
    }

    std::unique_ptr<Scene> scenePtr;
    Scene& scene;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    plat::FakeWindow window;
    plat::FakeDisplays displays;
    plat::ManualClock clock{100000};
    plat::FixedWallClock wallClock{plat::LocalTime{2024, 3, 7, 9, 5, 2, 0}};
    RecordingShellServices services;
    FakePainter painter;
    std::vector<std::string> sessionErrors;
    std::vector<std::uint32_t> sounds;
    int saves = 0;             // settings.cfg writes asked for
    std::string saveError;     // makes them fail
    std::unique_ptr<MainWindow> main;
};

// The same on a Scene with level 111 of the synthetic installation loaded: weapons, the carried
// loot and the level list are real.
struct InstallationRoot {
    fixtures::TempRoot root;
};

struct LoadedShellRig : InstallationRoot, ShellRig {  // the root is made first and removed last
    LoadedShellRig() : ShellRig(loadedScene(root)) {}

    static std::unique_ptr<Scene> loadedScene(fixtures::TempRoot& root) {
        fixtures::writeGameData(root);
        auto scene = std::make_unique<Scene>();
        scene->root = root.path();
        scene->levelPath = fixtures::gameLevelPath(root, "111");
        scene->load(false);
        scene->mission.briefShowing = 0;
        return scene;
    }
};

}  // namespace morvath::app::testing

#pragma once
// The program's answers to what the window asks of the neighbouring subsystems: the menus'
// input and commands, photo captures, replay playback and co-op.
//
// INTERIM: the menu's input below is a stand-in until the front end's menu input and commands
// are plugged in here: on the main screen Enter plays the level loaded at start-up, Escape goes
// back a screen (and so closes the pause menu); everything else is ignored.

#include <functional>

#include "app/program_plugins.h"
#include "app/window/main_window.h"
#include "app/window/shell_services.h"
#include "platform/system/local_time.h"
#include "platform/window/window.h"
#include "render/canvas.h"
#include "scene/scene.h"

namespace morvath::app {

struct ShellPlatform {
    plat::Window& window;                // its client size for photos
    const plat::WallClock& wallClock;    // names photo files
    // Draws one software frame of the Scene (the frame composer); empty while there is none,
    // and a photo then fails with the player told so.
    std::function<void(Canvas&)> drawSoftwareFrame;
};

class ProgramShellServices final : public ShellServices {
public:
    ProgramShellServices(Scene& scene, ShellPlatform platform, CoopPlugin& coop, ReplayPlugin& replays);

    // The window whose keys and mouse capture the menu commands reset; set once it exists.
    void attach(MainWindow& window) { window_ = &window; }

    MenuCommand menuHandleKey(std::uint32_t virtualKey) override;
    void menuTypeChar(char16_t) override {}
    bool menuHover(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return false; }
    MenuCommand menuClick(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    void runMenuCommand(MenuCommand command) override;
    void capturePhoto() override;
    void endReplayPlayback() override { replays_.endPlayback(); }
    void confirmCoopStart() override { coop_.confirmStart(); }

    static constexpr MenuCommand kPlayLoadedLevel = 1;

private:
    Scene& scene_;
    ShellPlatform platform_;
    CoopPlugin& coop_;
    ReplayPlugin& replays_;
    MainWindow* window_ = nullptr;
};

}  // namespace morvath::app

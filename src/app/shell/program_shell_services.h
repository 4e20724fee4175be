#pragma once
// The program's answers to what the window asks of the neighbouring subsystems: the menus' input
// and commands, photo captures, replay playback and co-op.
//
// INTERIM: the menu commands below are a stand-in until the front end's command runner is plugged
// in here. New campaign plays the level loaded at start-up, Resume closes the menu, the display
// mode is applied and the window closed; every other command only plays its menu sound.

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
    plat::Window& window;              // its client size for photos
    const plat::WallClock& wallClock;  // names photo files
    // Draws one software frame of the Scene (the frame composer); empty while there is none,
    // and a photo then fails with the player told so.
    std::function<void(Canvas&)> drawSoftwareFrame;
};

class ProgramShellServices final : public ShellServices {
public:
    ProgramShellServices(Scene& scene, ShellPlatform platform, CoopPlugin& coop, ReplayPlugin& replays);

    // The window the menu commands act on (its keys, the mouse, the display mode); set once it
    // exists.
    void attach(MainWindow& window) { window_ = &window; }

    MenuCommand menuHandleKey(std::uint32_t virtualKey) override;
    void menuTypeChar(char16_t character) override;
    bool menuHover(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    MenuCommand menuClick(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    void menuAssignPadButton(std::uint32_t code) override;
    void runMenuCommand(MenuCommand command) override;
    void capturePhoto() override;
    void endReplayPlayback() override { replays_.endPlayback(); }
    void confirmCoopStart() override { coop_.confirmStart(); }

private:
    Scene& scene_;
    ShellPlatform platform_;
    CoopPlugin& coop_;
    ReplayPlugin& replays_;
    MainWindow* window_ = nullptr;
};

}  // namespace morvath::app

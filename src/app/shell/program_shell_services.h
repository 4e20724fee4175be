#pragma once
// The program's answers to what the window asks of the neighbouring subsystems: the menu's input
// and commands (the front end's, over the program's command host), photo captures, replay
// playback and co-op.

#include <functional>

#include "app/program_plugins.h"
#include "app/shell/menu_command_host.h"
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
    ProgramShellServices(Scene& scene, ShellPlatform platform, ProgramMenuHost& commands, CoopPlugin& coop,
                         ReplayPlugin& replays);

    MenuCommand menuHandleKey(std::uint32_t virtualKey) override;
    void menuTypeChar(char16_t character) override;
    bool menuHover(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    MenuCommand menuClick(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    void menuAssignPadButton(std::uint32_t code) override;
    void runMenuCommand(MenuCommand command) override;
    void toggleAutomap() override;
    void captureAutomap() override;
    void capturePhoto() override;
    // The view between the replay's last two steps, as the frame composer draws it.
    void placePhotoCameraAtView() override;
    void endReplayPlayback() override { replays_.endPlayback(); }
    void confirmCoopStart() override { coop_.confirmStart(); }

private:
    Scene& scene_;
    ShellPlatform platform_;
    ProgramMenuHost& commands_;
    CoopPlugin& coop_;
    ReplayPlugin& replays_;
};

}  // namespace morvath::app

#include "app/shell/program_shell_services.h"

#include "frame/photo_mode.h"
#include "frontend/commands/menu_commands.h"
#include "frontend/input/menu_keys.h"
#include "frontend/input/menu_pointer.h"
#include "frontend/painter/automap.h"

namespace morvath::app {

ProgramShellServices::ProgramShellServices(Scene& scene, ShellPlatform platform, ProgramMenuHost& commands,
                                           CoopPlugin& coop, ReplayPlugin& replays)
    : scene_(scene), platform_(std::move(platform)), commands_(commands), coop_(coop), replays_(replays) {}

MenuCommand ProgramShellServices::menuHandleKey(std::uint32_t virtualKey) { return handleKey(scene_.menu, virtualKey); }

void ProgramShellServices::menuTypeChar(char16_t character) { typeChar(scene_.menu, character); }

bool ProgramShellServices::menuHover(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return hover(scene_.menu, x, y, width, height);
}

MenuCommand ProgramShellServices::menuClick(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return click(scene_.menu, x, y, width, height);
}

void ProgramShellServices::menuAssignPadButton(std::uint32_t code) { assignPadButton(scene_.menu, code); }

void ProgramShellServices::runMenuCommand(MenuCommand command) { morvath::runMenuCommand(scene_, commands_, command); }

void ProgramShellServices::toggleAutomap() {
    if (MenuCommandWindow* window = commands_.window()) morvath::toggleAutomap(scene_, *window);
}

void ProgramShellServices::captureAutomap() { morvath::captureAutomap(scene_); }

void ProgramShellServices::capturePhoto() {
    const plat::ScreenSize client = platform_.window.clientSize();
    PhotoCapture capture;
    capture.clock = &platform_.wallClock;
    capture.drawFrame = platform_.drawSoftwareFrame;
    capture.window = ClientSize{client.width, client.height};
    morvath::capturePhoto(scene_, capture, 0, 0);
}

}  // namespace morvath::app

#include "app/shell/program_shell_services.h"

#include "frame/photo_mode.h"
#include "frontend/input/menu_keys.h"
#include "frontend/input/menu_pointer.h"
#include "frontend/menu_navigation.h"
#include "scene/menu_command.h"

namespace morvath::app {

ProgramShellServices::ProgramShellServices(Scene& scene, ShellPlatform platform, CoopPlugin& coop,
                                           ReplayPlugin& replays)
    : scene_(scene), platform_(std::move(platform)), coop_(coop), replays_(replays) {}

MenuCommand ProgramShellServices::menuHandleKey(std::uint32_t virtualKey) { return handleKey(scene_.menu, virtualKey); }

void ProgramShellServices::menuTypeChar(char16_t character) { typeChar(scene_.menu, character); }

bool ProgramShellServices::menuHover(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return hover(scene_.menu, x, y, width, height);
}

MenuCommand ProgramShellServices::menuClick(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return click(scene_.menu, x, y, width, height);
}

void ProgramShellServices::menuAssignPadButton(std::uint32_t code) { assignPadButton(scene_.menu, code); }

void ProgramShellServices::runMenuCommand(MenuCommand command) {
    Menu& menu = scene_.menu;
    switch (command) {
        case MenuCommandCode::NewCampaign:
            menu.menuOpen = false;
            menu.gameInProgress = true;
            menu.screenStack.clear();
            break;
        case MenuCommandCode::Resume:
            menu.menuOpen = false;
            menu.screenStack.clear();
            break;
        case MenuCommandCode::ApplyDisplayMode:
            if (window_) window_->applyDisplayMode();
            break;
        case MenuCommandCode::CloseWindow:
            if (window_) window_->destroy();
            return;
        default: break;
    }
    if (scene_.audio && menu.menuSound >= 0) scene_.audio->playMenuSound(menu.menuSound);
    menu.menuSound = -1;
    if (window_ == nullptr) return;
    window_->keys().clear();
    if (!menu.menuOpen && menu.gameInProgress) window_->setMouseCapture(true);
}

void ProgramShellServices::capturePhoto() {
    const plat::ScreenSize client = platform_.window.clientSize();
    PhotoCapture capture;
    capture.clock = &platform_.wallClock;
    capture.drawFrame = platform_.drawSoftwareFrame;
    capture.window = ClientSize{client.width, client.height};
    morvath::capturePhoto(scene_, capture, 0, 0);
}

}  // namespace morvath::app

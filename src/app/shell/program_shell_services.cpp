#include "app/shell/program_shell_services.h"

#include "frame/photo_mode.h"
#include "frontend/menu_navigation.h"
#include "platform/window/virtual_keys.h"

namespace morvath::app {

namespace vk = plat::vk;

ProgramShellServices::ProgramShellServices(Scene& scene, ShellPlatform platform, CoopPlugin& coop,
                                           ReplayPlugin& replays)
    : scene_(scene), platform_(std::move(platform)), coop_(coop), replays_(replays) {}

MenuCommand ProgramShellServices::menuHandleKey(std::uint32_t virtualKey) {
    Menu& menu = scene_.menu;
    if (menu.screen == "main" && !menu.gameInProgress && virtualKey == vk::kEnter) return kPlayLoadedLevel;
    if (virtualKey == vk::kEscape) popScreen(menu);
    return 0;
}

void ProgramShellServices::runMenuCommand(MenuCommand command) {
    Menu& menu = scene_.menu;
    if (command == kPlayLoadedLevel) {
        menu.menuOpen = false;
        menu.gameInProgress = true;
        menu.screenStack.clear();
    }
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

/*
 * Connects the main window to the menu, photo and automap functions, which all work on the one
 * Scene. Menu input yields a command, and runMenuCommand carries a command out through the
 * program's command host. Photos use the window's current client size and the software frame
 * function from the platform struct.
 */
#include "app/shell/program_shell_services.h"

#include <algorithm>

#include "frame/photo_mode.h"
#include "frontend/commands/menu_commands.h"
#include "frontend/input/menu_keys.h"
#include "frontend/input/menu_pointer.h"
#include "frontend/painter/automap.h"
#include "render/geometry/camera_space.h"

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

// The namespace is spelled out because the bare name would find this member instead of the free
// function; the automap and photo calls below do the same.
void ProgramShellServices::runMenuCommand(MenuCommand command) { morvath::runMenuCommand(scene_, commands_, command); }

// Does nothing until a main window is attached to the command host, since window() is null before
// that.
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

// With an old x of 10, a current x of 14 and an interpolation of 0.25, the camera lands at 11. An
// interpolation of 1.5 is cut to 1 and gives 14.
void ProgramShellServices::placePhotoCameraAtView() {
    const double t = std::clamp(scene_.interpolation, 0.0, 1.0);
    // From the position at the step before toward the current one, never past it.
    const auto approach = [t](double from, double to) {
        // Returns the end point itself, as the sum below could miss it by a rounding error.
        if (t >= 1.0) return to;
        // The bounds are sorted because a coordinate may fall as well as rise, and std::clamp
        // needs the lower one first.
        return std::clamp(from + (to - from) * t, std::min(from, to), std::max(from, to));
    };
    PhotoModeState& photo = scene_.photo;
    photo.x = approach(scene_.oldX, scene_.player.x);
    photo.y = approach(scene_.oldY, scene_.player.y);
    photo.z = approach(scene_.oldZ, scene_.player.z);
    const ViewTicks view{scene_.playerYaw, scene_.previousYaw, scene_.playerPitch, scene_.previousPitch, t};
    photo.yaw = interpolatedYaw(view);
    photo.pitch = interpolatedPitch(view);
}

}  // namespace morvath::app

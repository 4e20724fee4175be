#pragma once
// Windows of the checks' own: a hidden window from the program's window system, never shown, and
// the game's main-window procedure over a window and display list a check made, which does with
// that window what it does with the game's (keys, Alt-Enter, display modes on the chosen monitor).
// A check that needs only sizes and placement gives the procedure the fake window and displays.

#include <functional>
#include <memory>
#include <vector>

#include "platform/video/monitor_info.h"
#include "platform/window/displays.h"
#include "platform/window/window.h"
#include "platform/window/window_event.h"

namespace morvath {
class Scene;
}

namespace morvath::checks {

struct CheckRun;

class CheckWindowProcedure {
public:
    virtual ~CheckWindowProcedure() = default;
    // One event, as the window system would deliver it to the game's window.
    virtual void handle(const plat::Event& event) = 0;
    // Brings the window into the display mode of the Scene menu's settings, on the monitor they
    // choose. Lets the settings writer's errors through.
    virtual void applyDisplayMode() = 0;
    // The display list's monitors as the menus list them.
    virtual std::vector<plat::MonitorInfo> listMonitors() = 0;
    // While set, the keys handed to handle() count as made by the gamepad, as the keys the pad
    // sends the window do: they leave the controller hints on screen (syntheticKeyInput).
    virtual void setSyntheticKeyInput(bool synthetic) = 0;
};

// Makes the procedure over a Scene, a window and a display list, all of which outlive it.
using WindowProcedureMaker =
    std::function<std::unique_ptr<CheckWindowProcedure>(Scene& scene, plat::Window& window, plat::Displays& displays)>;

// A window of the check's own from the program's window system, not yet created; null when the
// build has none. Under the planted fault "windowed-off-monitors" (harness/planted_faults.h) the
// window system puts every framed placement 20000 pixels right of where it was asked, off every
// monitor.
std::unique_ptr<plat::Window> makeCheckWindow(const CheckRun& run);

}  // namespace morvath::checks

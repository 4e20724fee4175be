// Display modes, monitors and the mouse capture: the window windowed, borderless or in exclusive
// fullscreen on the chosen monitor, with the fallback from exclusive to borderless.

#include <algorithm>

#include "app/window/main_window.h"
#include "app/window/monitors.h"
#include "frontend/menu_init.h"

namespace morvath::app {
namespace {

constexpr plat::ScreenSize kMinimumWindow{640, 400};
constexpr PixelSize kLargestClient{3840, 2160};

// Clears the guard however the apply ends.
class GuardScope {
public:
    explicit GuardScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~GuardScope() { flag_ = false; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

void MainWindow::refreshMonitors() { scene_.menu.monitors = enumerateMonitors(platform_.displays); }

// The reference points into the Scene's monitor list, so it must not be kept across
// refreshMonitors(), which replaces that list.
const plat::MonitorInfo& MainWindow::chosenMonitor() const {
    const auto& monitors = scene_.menu.monitors;
    return monitors[findMonitorIndex(monitors, scene_.menu.monitorDevice)];
}

// Reuses the remembered rectangle only when coming from fullscreen, on the same monitor with the
// same preset, and while it still fits the work area. Otherwise the preset plus the frame is
// clipped to the work area and centred. With a work area of 1920 x 1040 at 0, 0, a preset of 1280
// x 720 and a frame of 8, 31, 8, 8, the window is 1296 x 759 at 312, 140.
plat::ScreenRect MainWindow::windowedRect(const plat::MonitorInfo& monitor, PixelSize preset, bool fromFullscreen) const {
    const plat::ScreenRect& work = monitor.work;
    if (fromFullscreen && windowedPlacement_.valid && windowedPlacement_.monitorId == monitor.id &&
        windowedPlacement_.preset == scene_.menu.resolution && work.contains(windowedPlacement_.rect)) {
        return windowedPlacement_.rect;
    }
    const plat::FrameExtents frame = platform_.window.frameExtents();
    const std::int32_t width = std::min(preset.width + frame.left + frame.right, work.width());
    const std::int32_t height = std::min(preset.height + frame.top + frame.bottom, work.height());
    const std::int32_t left = work.left + (work.width() - width) / 2;
    const std::int32_t top = work.top + (work.height() - height) / 2;
    return {left, top, left + width, top + height};
}

void MainWindow::applyDisplayMode() {
    // A call that arrives while the window is being changed below returns here, and so does one
    // made while the program is inactive.
    if (applyingDisplayMode_ || appInactive_) return;
    GuardScope guard(applyingDisplayMode_);
    plat::Window& window = platform_.window;
    Menu& menu = scene_.menu;

    refreshMonitors();
    const PixelSize preset = renderPreset(menu.resolution);
    const bool wasFramed = window.style() == plat::WindowStyle::Framed;
    // Taken while the window is still framed, since the placement below replaces its rectangle;
    // windowedRect() checks it on the way back.
    if (wasFramed && menu.display_mode != 0 && window.visible()) {
        windowedPlacement_ = {window.windowRect(), chosenMonitor().id, menu.resolution, true};
    }

    // A copy, so it stays valid even if the monitor list is replaced during the switch.
    const plat::MonitorInfo chosen = chosenMonitor();
    // Avoids leaving and re-entering exclusive mode when the same display already runs the same
    // preset. A change of display, preset or mode fails the test, and the old switch is undone
    // before a new one is tried.
    const bool displayAlreadyRight = menu.display_mode == 2 && switchedDisplay_ >= 0 &&
                                     switchedDisplay_ == chosen.displayIndex &&
                                     switchedPreset_ == static_cast<std::int32_t>(menu.resolution);
    if (!displayAlreadyRight) {
        restoreDisplaySettings();
        if (menu.display_mode == 2) {
            // A negative display index goes straight to the fallback without trying to switch.
            if (chosen.displayIndex >= 0 && window.enterExclusive(chosen.displayIndex, preset.width, preset.height)) {
                switchedDisplay_ = chosen.displayIndex;
                switchedPreset_ = static_cast<std::int32_t>(menu.resolution);
            } else {
                // Changing the setting itself makes the rest of this function place a borderless
                // window, and saving it keeps the next start from trying exclusive again.
                menu.display_mode = 1;
                menu.statusText = std::wstring(kExclusiveFallbackText);
                saveSettings();
            }
        }
    }

    // The rectangles move when a display changes its mode.
    refreshMonitors();
    const plat::MonitorInfo& monitor = chosenMonitor();
    if (menu.display_mode == 0) {
        window.place(plat::WindowStyle::Framed, windowedRect(monitor, preset, !wasFramed));
    } else {
        window.place(plat::WindowStyle::Popup, monitor.monitor);
    }
    applySizeLimits();
    // Calls the window directly, because setMouseCapture(true) would return early with the flag
    // already set.
    if (mouseCaptured_) window.setMouseCaptured(true);
}

// Takes the larger value for each axis separately, so a borderless window can cover a monitor
// bigger than the largest client. With no frame, a 5120 x 1440 monitor gives a limit of 5120 x
// 2160.
void MainWindow::applySizeLimits() {
    const plat::FrameExtents frame = platform_.window.frameExtents();
    const plat::ScreenRect& monitor = chosenMonitor().monitor;
    const plat::ScreenSize largest{
        std::max(kLargestClient.width + frame.left + frame.right, monitor.width()),
        std::max(kLargestClient.height + frame.top + frame.bottom, monitor.height()),
    };
    platform_.window.setSizeLimits(kMinimumWindow, largest);
}

void MainWindow::restoreDisplaySettings() {
    if (switchedDisplay_ < 0) return;
    // The marks are reset before the window leaves exclusive mode, so a nested call finds nothing
    // left to restore.
    switchedDisplay_ = -1;
    switchedPreset_ = -1;
    platform_.window.leaveExclusive();
}

// Only a real change has an effect. Held keys and pending fire or throw requests are dropped, so
// nothing pressed before the change carries on after it. Releasing the mouse pauses the gameplay
// sound only if a game is in progress; capturing it always resumes the sound.
void MainWindow::setMouseCapture(bool capture) {
    if (mouseCaptured_ == capture) return;
    mouseCaptured_ = capture;
    keys_.clear();
    platform_.window.setMouseCaptured(capture);
    scene_.fireHeld = false;
    scene_.throwRequest = false;
    if (scene_.audio) scene_.audio->setGameplayPaused(!capture && scene_.menu.gameInProgress);
    std::wstring title(kWindowTitle);
    if (!capture) title += kPausedTitleSuffix;
    platform_.window.setTitle(title);
}

}  // namespace morvath::app

// The window procedure: what each event of the window does.

#include <exception>

#include "app/window/main_window.h"
#include "platform/window/virtual_keys.h"

namespace morvath::app {

namespace vk = plat::vk;

MainWindow::MainWindow(Scene& scene, MainWindowPlatform platform, ShellServices& services, FramePainter& painter)
    : scene_(scene), platform_(std::move(platform)), services_(services), painter_(painter) {}

void MainWindow::handle(const plat::Event& event) {
    using plat::EventKind;
    if (destroyed_) return;
    switch (event.kind) {
        case EventKind::Move:
        case EventKind::Size:
            // The captured cursor stays inside the client area wherever it now lies.
            if (mouseCaptured_) platform_.window.setMouseCaptured(true);
            break;
        case EventKind::FocusGained: break;
        case EventKind::FocusLost: onFocusLost(); break;
        case EventKind::Activate: onActivate(event.active); break;
        case EventKind::Paint: paint(); break;
        case EventKind::DisplayChange:
            refreshMonitors();
            applyDisplayMode();
            break;
        case EventKind::DpiChange: onDpiChange(event); break;
        case EventKind::KeyDown:
            if (event.system) {
                onSystemKeyDown(event.vk, event.repeat);
            } else {
                onKeyDown(event.vk, event.repeat);
            }
            break;
        case EventKind::KeyUp:
            if (event.system) {
                onSystemKeyUp(event.vk);
            } else {
                onKeyUp(event.vk);
            }
            break;
        case EventKind::Char: onChar(event.unit); break;
        case EventKind::MouseMove: onMouseMove(event.x, event.y); break;
        case EventKind::ButtonDown: onButtonDown(event.button, event.x, event.y); break;
        case EventKind::ButtonUp: onButtonUp(event.button); break;
        case EventKind::Wheel: onWheel(event.delta); break;
        case EventKind::RawMotion: onRawMotion(event.x, event.y); break;
        case EventKind::Close: destroy(); break;
    }
}

void MainWindow::destroy() {
    if (destroyed_) return;
    scene_.replayFile.finish();
    scene_.replayCues.clear();
    appInactive_ = true;
    restoreDisplaySettings();
    if (scene_.services.gameModes) scene_.services.gameModes->appendSurvivalHistory("Quit");
    setMouseCapture(false);
    quitRequested_ = true;
    quitCode_ = 0;
    destroyed_ = true;
    if (platform_.releaseDrawing) platform_.releaseDrawing();
    platform_.window.destroy();
}

void MainWindow::onFocusLost() {
    endSliderDrag();
    setMouseCapture(false);
    keys_.clear();
}

void MainWindow::onActivate(bool active) {
    appInactive_ = !active;
    if (scene_.menu.display_mode != 2) return;
    if (!active) {
        restoreDisplaySettings();
        platform_.window.minimize();
    } else {
        if (platform_.window.isMinimized()) platform_.window.restore();
        applyDisplayMode();
    }
}

void MainWindow::onDpiChange(const plat::Event& event) {
    if (scene_.menu.display_mode == 0) {
        // Windowed: the place the system suggests for the new scale, where it suggests one.
        if (event.hasSuggested) platform_.window.place(platform_.window.style(), event.suggested);
    } else {
        applyDisplayMode();
    }
}

void MainWindow::onSystemKeyDown(std::uint32_t vk, bool repeat) {
    if (vk == vk::kAlt && scene_.photo.active) return;  // the main loop reads Alt for the slider
    if (vk == vk::kEnter) {
        scene_.menu.display_mode = scene_.menu.display_mode == 0 ? 1 : 0;
        saveSettings();
        applyDisplayMode();
        return;
    }
    if (vk == vk::function(10)) {
        if (!repeat) togglePerformanceDisplay();
        return;
    }
    // What the window system does with the rest: Alt+F4 closes the window.
    if (vk == vk::function(4)) destroy();
}

void MainWindow::onSystemKeyUp(std::uint32_t vk) {
    // A key let go while Alt is down is still let go: it must not stay held for the game.
    if (vk < keys_.heldKeys.size()) keys_.heldKeys[vk] = 0;
}

void MainWindow::togglePerformanceDisplay() {
    scene_.menu.performanceDisplay = !scene_.menu.performanceDisplay;
    saveSettings();
}

void MainWindow::saveSettings() {
    // A settings file that cannot be written costs the change on disk, not the running game.
    const Menu& menu = scene_.menu;
    if (!menu.services.saveSettings) return;
    try {
        menu.services.saveSettings(menu);
    } catch (const std::exception& e) {
        if (platform_.sessionError) platform_.sessionError(e.what());
    }
}

}  // namespace morvath::app

#pragma once
// The game's main window seen from the game: the window procedure that paints frames and keeps
// the window, the display mode and the mouse capture consistent through moves, resizes,
// activation and display changes; the display modes and monitors; and the keyboard and mouse
// input that turns events into the key state the main loop reads and into immediate actions
// (menus, pause, brief, weapons, replay control, movie skipping, photo mode).
//
// The program builds one MainWindow over its Scene and platform objects and hands it to the
// window's event pump; the main loop reads `keys()` and calls paint(). Everything runs on the
// main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/input/key_state.h"
#include "app/window/frame_painter.h"
#include "app/window/render_size.h"
#include "app/window/shell_services.h"
#include "platform/system/clock.h"
#include "platform/system/local_time.h"
#include "platform/window/displays.h"
#include "platform/window/window.h"
#include "render/canvas.h"
#include "scene/scene.h"

namespace morvath::app {

inline constexpr std::wstring_view kWindowTitle = L"Morvath: Brenvilled v0.9.1-beta";
inline constexpr std::wstring_view kPausedTitleSuffix = L" \u2014 Paused (click to capture mouse)";
inline constexpr std::wstring_view kExclusiveFallbackText = L"Display mode unavailable. Using borderless fullscreen.";

// The outside things the window works with.
struct MainWindowPlatform {
    plat::Window& window;
    plat::Displays& displays;
    const plat::MillisecondClock& clock;  // the brief's typing time
    const plat::WallClock& wallClock;     // stamps of the runtime error file
    // The session log's error line; the program passes plat::logSessionError.
    std::function<void(std::string_view)> sessionError;
    // Releases what draws on the window, just before the window closes: an OpenGL context cannot
    // outlive the window it draws on. May be empty.
    std::function<void()> releaseDrawing;
};

class MainWindow final : public plat::EventSink {
public:
    MainWindow(Scene& scene, MainWindowPlatform platform, ShellServices& services, FramePainter& painter);

    // --- the window procedure ---
    void handle(const plat::Event& event) override;
    // Draws one frame into the window (the synchronous repaint of the main loop).
    void paint();
    // The orderly part of shutdown, then the window closes: the replay recording finished, its
    // waiting cues dropped, the desktop mode restored, a Survival run recorded as "Quit", the
    // mouse released, quit requested with code 0. Runs once.
    void destroy();
    bool quitRequested() const { return quitRequested_; }
    int quitCode() const { return quitCode_; }
    bool appInactive() const { return appInactive_; }

    // --- display modes, monitors and the mouse ---
    // Brings the window (and for exclusive fullscreen the display) into the state of the settings.
    void applyDisplayMode();
    // Gives a switched display back its desktop mode.
    void restoreDisplaySettings();
    // Replaces the menu's monitor list with the displays' current one.
    void refreshMonitors();
    void setMouseCapture(bool capture);
    bool mouseCaptured() const { return mouseCaptured_; }

    // --- keyboard and mouse ---
    KeyState& keys() { return keys_; }
    const KeyState& keys() const { return keys_; }
    // A key press and release from the gamepad: handled like the keyboard's, except that it keeps
    // the controller hints on screen.
    void sendSyntheticKey(std::uint32_t virtualKey);
    // Ends a drag on the photo-mode slider (the main loop does when the slider mode changes).
    void endSliderDrag();

    // Records one drawing failure line ("draw: <message>") in runtime-errors.log, stamped with
    // the local time, and in the session log. The GPU path's frame guard reports through it.
    void recordDrawFailure(std::string_view line);
    // The last drawing failure reported for each path ("" when none).
    const std::string& lastGpuDrawError() const { return lastDrawError_[0]; }
    const std::string& lastSoftwareDrawError() const { return lastDrawError_[1]; }
    // Print Screen outside photo mode: the next frame painted, as it is shown (HUD and all), is
    // saved as a BMP photo file under "screenshots" in the root folder, through the GPU renderer's
    // own screenshot when it draws. A file that cannot be written is logged as an error.
    void requestScreenshot();
    // The render and HUD sizes of the last painted frame.
    PixelSize lastRenderSize() const { return lastRender_; }
    PixelSize lastHudSize() const { return lastHud_; }

private:
    struct WindowedPlacement {
        plat::ScreenRect rect;
        std::string monitorId;
        std::uint32_t preset = 0;
        bool valid = false;
    };

    // window procedure (window_procedure.cpp)
    void onActivate(bool active);
    void onFocusLost();
    void onDpiChange(const plat::Event& event);
    void onSystemKeyDown(std::uint32_t vk, bool repeat);
    void onSystemKeyUp(std::uint32_t vk);
    void togglePerformanceDisplay();
    // Writes settings.cfg through the menu's own writer; a failure is logged, not thrown.
    void saveSettings();
    // painting (painting.cpp)
    void paintGpu(PixelSize render);
    void paintSoftware(plat::ScreenSize client, PixelSize render);
    void reportDrawFailure(int path, const std::string& message);
    // display modes (display_modes.cpp)
    const plat::MonitorInfo& chosenMonitor() const;
    plat::ScreenRect windowedRect(const plat::MonitorInfo& monitor, PixelSize preset, bool fromFullscreen) const;
    void applySizeLimits();
    // keyboard (keyboard_input.cpp)
    void onKeyDown(std::uint32_t vk, bool repeat);
    void onKeyUp(std::uint32_t vk);
    void onChar(char16_t unit);
    bool photoKeyDown(std::uint32_t vk, bool first);
    void replayKeyDown(std::uint32_t vk);
    void briefKeyDown(std::uint32_t vk);
    void pauseGame();
    void playKeyDown(std::uint32_t vk, bool first);
    void leavePhotoMode();  // and back to the replay's own capture and sound
    // The photo-mode toast for a number of presented frames; the banner for 45 ticks.
    void photoBanner(std::wstring text, std::uint32_t frames);
    void banner(std::wstring text);
    // mouse (mouse_input.cpp)
    void onRawMotion(std::int32_t dx, std::int32_t dy);
    void onMouseMove(std::int32_t x, std::int32_t y);
    void onButtonDown(std::uint32_t button, std::int32_t x, std::int32_t y);
    void onButtonUp(std::uint32_t button);
    void onWheel(std::int32_t delta);
    bool moviePlayingOrQueued() const;

    Scene& scene_;
    MainWindowPlatform platform_;
    ShellServices& services_;
    FramePainter& painter_;

    KeyState keys_;
    bool mouseCaptured_ = false;
    bool appInactive_ = false;
    bool destroyed_ = false;
    bool quitRequested_ = false;
    int quitCode_ = 0;

    std::int32_t switchedDisplay_ = -1;  // the display this program switched, -1 none
    std::int32_t switchedPreset_ = -1;
    bool applyingDisplayMode_ = false;
    WindowedPlacement windowedPlacement_;

    std::string lastDrawError_[2];  // [0] the GPU path, [1] the software path
    std::vector<std::uint32_t> softwareFrame_;
    std::filesystem::path pendingScreenshot_;  // empty: none asked for
    PixelSize lastRender_;
    PixelSize lastHud_;
};

}  // namespace morvath::app

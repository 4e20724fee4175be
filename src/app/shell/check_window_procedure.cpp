/*
 * Drives a real MainWindow for a check, one event at a time. An event goes in through handle, and
 * the menu input it causes comes back through the shell services to the front end's functions on
 * the same Scene. Clocks, shell services and painter belong to this object, while the Scene, the
 * window and the displays come from the caller and must outlive it.
 */
#include "app/shell/check_window_procedure.h"

#include <stdexcept>
#include <string>

#include "app/window/main_window.h"
#include "app/window/monitors.h"
#include "frontend/input/menu_keys.h"
#include "frontend/input/menu_pointer.h"

namespace morvath::app {
namespace {

class CheckShellServices final : public ShellServices {
public:
    explicit CheckShellServices(Scene& scene) : scene_(scene) {}
    MenuCommand menuHandleKey(std::uint32_t virtualKey) override { return handleKey(scene_.menu, virtualKey); }
    void menuTypeChar(char16_t character) override { typeChar(scene_.menu, character); }
    bool menuHover(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override {
        return hover(scene_.menu, x, y, width, height);
    }
    MenuCommand menuClick(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override {
        return click(scene_.menu, x, y, width, height);
    }
    void runMenuCommand(MenuCommand) override {}

private:
    Scene& scene_;
};

class NoPainter final : public FramePainter {
public:
    void drawFrame(Canvas&) override {}
};

class CheckWindow final : public checks::CheckWindowProcedure {
public:
    // The session error handler throws, so a message the main window reports during handle or
    // applyDisplayMode unwinds to the check that made the call. The text is copied into a string
    // first because runtime_error does not take a string_view.
    CheckWindow(Scene& scene, plat::Window& window, plat::Displays& displays)
        : displays_(displays),
          shell_(scene),
          main_(scene,
                MainWindowPlatform{
                    .window = window,
                    .displays = displays,
                    .clock = clock_,
                    .wallClock = wallClock_,
                    .sessionError = [](std::string_view text) { throw std::runtime_error(std::string(text)); },
                    .releaseDrawing = {},
                },
                shell_, painter_) {}

    void handle(const plat::Event& event) override { main_.handle(event); }
    void applyDisplayMode() override { main_.applyDisplayMode(); }
    std::vector<plat::MonitorInfo> listMonitors() override { return enumerateMonitors(displays_); }
    void setSyntheticKeyInput(bool synthetic) override { main_.keys().syntheticKeyInput = synthetic; }

private:
    plat::Displays& displays_;
    plat::SteadyMillisecondClock clock_;
    plat::HostWallClock wallClock_;
    CheckShellServices shell_;
    NoPainter painter_;
    // Must stay the last member: it is built from the clocks, shell services and painter above.
    // Members are constructed in declaration order and destroyed in reverse, so those are ready
    // before it and still there when it goes.
    MainWindow main_;
};

}  // namespace

std::unique_ptr<checks::CheckWindowProcedure> makeCheckWindowProcedure(Scene& scene, plat::Window& window,
                                                                       plat::Displays& displays) {
    return std::make_unique<CheckWindow>(scene, window, displays);
}

}  // namespace morvath::app

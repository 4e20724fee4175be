// The monitor and display check: first the placement rules on two synthetic monitors (the fake
// window and display list), then every monitor of the machine with a hidden window of the check's
// own, the settings in the check's folder, the fallback for a missing monitor and Alt-Enter.

#include "checks/devices/monitor_display_check.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "checks/harness/preview.h"
#include "checks/harness/report_files.h"
#include "frontend/menu_init.h"
#include "frontend/settings_file.h"
#include "platform/window/fake_displays.h"
#include "platform/window/fake_window.h"
#include "platform/window/virtual_keys.h"

namespace morvath::checks {
namespace {

// Writes a monitor, a mode and a resolution preset into the scene menu, lets the window procedure
// apply them and compares the resulting window rectangle with the monitor's. The placement rules
// are tried first on fakes, after which the menu's settings are put back; then one hidden window
// goes through the machine's monitors, the missing monitor and Alt-Enter, each step starting from
// the menu state the previous one left. A fact that does not hold throws, so the report comes
// last.
constexpr std::uint32_t kWindowed = 0;
constexpr std::uint32_t kBorderless = 1;
constexpr std::uint32_t kFirstPreset = 0;    // 1280 x 800
constexpr std::uint32_t kLargestPreset = 8;  // 3840 x 2160
constexpr std::uint32_t kMonitorRow = 9;
constexpr std::int32_t kWindowWidth = 1280;
constexpr std::int32_t kWindowHeight = 800;
constexpr const wchar_t* kWindowTitle = L"Monitor check";

void fail(const char* sentence) { throw std::runtime_error(sentence); }

// One row feeds both the game's monitor list and the window system's display list, so identities
// and rectangles agree between them.
struct SyntheticMonitor {
    const char* id;
    const wchar_t* label;
    const char* name;  // as the window system names it
    plat::ScreenRect whole;
    plat::ScreenRect work;
    bool primary;
};

// Rectangles are left, top, right, bottom: the second monitor runs from x = -2560 to 0 and touches
// the primary's left edge. Each work area ends 40 pixels above the monitor's bottom. The order
// matters, since the check takes entry 0 as the primary and entry 1 as the left one.
constexpr SyntheticMonitor kSyntheticMonitors[] = {
    {"primary", L"Primary", "Primary", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
    {"left", L"Left", "Left", {-2560, 0, 0, 1440}, {-2560, 0, 0, 1400}, false},
};
constexpr std::uint32_t kSyntheticDpi = 96;

// A windowed placement: not empty, and wholly inside the work area.
bool insideWorkArea(const plat::ScreenRect& window, const plat::MonitorInfo& monitor) {
    return !window.empty() && monitor.work.contains(window);
}

// Puts a service of the menu back when the check is done with it (the check's own one points at
// objects that end with the check).
class MonitorListerScope {
public:
    // Moving the function out leaves the menu's own one in an unspecified state, so a new one must
    // be assigned before anything calls it.
    explicit MonitorListerScope(Menu& menu) : menu_(menu), saved_(menu.services.enumerateMonitors) {}
    // Runs on an exception as well, so a failed check still gives the menu its lister back. The
    // menu must outlive this object.
    ~MonitorListerScope() { menu_.services.enumerateMonitors = std::move(saved_); }
    // A copy would write the saved function back a second time, after it had been moved away.
    MonitorListerScope(const MonitorListerScope&) = delete;
    MonitorListerScope& operator=(const MonitorListerScope&) = delete;

private:
    Menu& menu_;
    std::function<std::vector<plat::MonitorInfo>()> saved_;
};

plat::Event altEnter() { return plat::Event::keyDown(plat::vk::kEnter, false, true); }

}  // namespace

std::vector<plat::MonitorInfo> syntheticMonitors() {
    std::vector<plat::MonitorInfo> monitors;
    for (const SyntheticMonitor& s : kSyntheticMonitors) {
        plat::MonitorInfo m;
        m.id = s.id;
        m.label = s.label;
        m.monitor = s.whole;
        m.work = s.work;
        m.primary = s.primary;
        m.dpi = kSyntheticDpi;
        monitors.push_back(std::move(m));
    }
    return monitors;
}

std::vector<plat::DisplayInfo> syntheticDisplays() {
    std::vector<plat::DisplayInfo> displays;
    // The index belongs to the display, not to its place in the list: after the check reverses the
    // list, the left monitor comes first but still has index 1.
    std::int32_t index = 0;
    for (const SyntheticMonitor& s : kSyntheticMonitors) {
        displays.push_back({index++, s.name, s.id, s.whole, s.work, s.primary, kSyntheticDpi});
    }
    return displays;
}

void checkSyntheticMonitors(Scene& scene, const WindowProcedureMaker& makeProcedure) {
    Menu& menu = scene.menu;
    // Copies only the MenuSettings part of the menu; the monitor list is kept in a copy of its
    // own.
    const MenuSettings settingsBefore = menu;
    const std::vector<plat::MonitorInfo> monitorsBefore = menu.monitors;
    const std::vector<plat::MonitorInfo> monitors = syntheticMonitors();
    const plat::MonitorInfo& primary = monitors[0];
    const plat::MonitorInfo& left = monitors[1];

    plat::FakeDisplays displays;
    displays.displays = syntheticDisplays();
    plat::FakeWindow window;
    window.create(kWindowTitle, kWindowWidth, kWindowHeight, true);
    // Declared after the window and the display list it is given, so it is destroyed before them.
    const std::unique_ptr<CheckWindowProcedure> procedure = makeProcedure(scene, window, displays);
    // Sets all three choices on every call, so no placement depends on what an earlier one left in
    // the menu.
    const auto placed = [&](const std::string& monitorId, std::uint32_t mode, std::uint32_t preset) {
        menu.monitorDevice = monitorId;
        menu.display_mode = mode;
        menu.resolution = preset;
        procedure->applyDisplayMode();
        return window.windowRect();
    };

    // Larger than the monitor and left of the primary: the whole work area at negative x.
    if (!insideWorkArea(placed(left.id, kWindowed, kLargestPreset), left)) {
        fail("Windowed bounds escape negative-coordinate monitor");
    }
    for (const std::uint32_t preset : {kFirstPreset, kLargestPreset}) {
        // 1280 x 800 and 3840 x 2160 must both give the full monitor: in borderless mode the
        // preset does not size the window.
        if (placed(left.id, kBorderless, preset) != left.monitor) fail("Borderless bounds depend on render resolution");
    }

    if (findMonitorIndex(monitors, left.id) != 1) fail("Saved monitor identity not found");

    // The window system lists the monitors the other way round, and one saved monitor is gone.
    const std::vector<plat::MonitorInfo> reordered(monitors.rbegin(), monitors.rend());
    std::reverse(displays.displays.begin(), displays.displays.end());
    // The left monitor is now entry 0 and the primary entry 1. The missing identity must give 1,
    // which shows that the fallback goes to the primary and not simply to the first entry.
    const bool foundAfterReorder = findMonitorIndex(reordered, left.id) == 0 &&
                                   findMonitorIndex(reordered, kDisconnectedMonitor) == 1 &&
                                   placed(left.id, kBorderless, kFirstPreset) == left.monitor &&
                                   placed(kDisconnectedMonitor, kBorderless, kFirstPreset) == primary.monitor;
    if (!foundAfterReorder) fail("Monitor reorder/disconnect fallback failed");

    // The cast limits the assignment to the settings part; the rest of the menu is left alone.
    static_cast<MenuSettings&>(menu) = settingsBefore;
    menu.monitors = monitorsBefore;
}

int monitorDisplaySelfTest(CheckRun& run) {
    Scene& scene = run.scene;
    Menu& menu = scene.menu;
    const WindowProcedureMaker& makeProcedure = run.services.windowProcedure;
    // Tested before anything else because both halves of the check need it.
    if (!makeProcedure) fail("Display test window unavailable");
    checkSyntheticMonitors(scene, makeProcedure);

    // The machine's monitors, listed by the global menu's start-up.
    if (run.services.displays == nullptr) fail("No display fallback available");
    const std::unique_ptr<plat::Window> window = makeCheckWindow(run);
    if (window == nullptr) fail("Display test window unavailable");
    const std::unique_ptr<CheckWindowProcedure> procedure = makeProcedure(scene, *window, *run.services.displays);
    // Declared after the procedure so that it is destroyed first: the menu loses the lister that
    // refers to the procedure before the procedure is gone.
    const MonitorListerScope lister(menu);
    // Must be in place before initMenu, which lists the monitors through it.
    menu.services.enumerateMonitors = [&procedure] { return procedure->listMonitors(); };
    const std::filesystem::path fixture = run.reports() / kMonitorSettingsFixture;
    initMenu(menu, scene.root, fixture);
    // A copy, so the loop and the references to the last and first monitor stay valid even if the
    // menu's list is filled again.
    const std::vector<plat::MonitorInfo> monitors = menu.monitors;
    if (monitors.empty()) fail("No display fallback available");

    if (!window->create(kWindowTitle, kWindowWidth, kWindowHeight, true)) fail("Display test window unavailable");

    menu.resolution = kFirstPreset;
    std::uint32_t checked = 0;
    // Each monitor gets borderless first and windowed second, so from the second monitor on the
    // caption has to disappear again after a windowed placement.
    for (const plat::MonitorInfo& m : monitors) {
        menu.monitorDevice = m.id;
        menu.display_mode = kBorderless;
        procedure->applyDisplayMode();
        if (window->windowRect() != m.monitor) fail("Borderless window did not cover selected monitor");
        if (window->hasCaption()) fail("Borderless window retained a caption");
        if (window->topmost()) fail("Borderless window became topmost");

        menu.display_mode = kWindowed;
        procedure->applyDisplayMode();
        if (!insideWorkArea(window->windowRect(), m)) fail("Windowed mode escapes selected work area");
        if (window->visible()) fail("Hidden display test unexpectedly appeared");
        ++checked;
    }

    const plat::MonitorInfo& last = monitors.back();
    menu.monitorDevice = last.id;
    // The loop ended in windowed mode, so the reloaded menu can only pass if this later choice
    // reached the file.
    menu.display_mode = kBorderless;
    saveSettings(menu);
    Menu reloaded;
    initMenu(reloaded, scene.root, fixture);
    if (reloaded.monitorDevice != last.id || reloaded.display_mode != kBorderless) {
        fail("Monitor/mode settings did not persist");
    }

    // The mode is still borderless from the step above, so the window must cover the whole
    // fallback monitor. The synthetic part has already shown that findMonitorIndex answers with
    // the primary for this identity.
    menu.monitorDevice = kDisconnectedMonitor;
    procedure->applyDisplayMode();
    if (window->windowRect() != monitors[findMonitorIndex(monitors, menu.monitorDevice)].monitor) {
        fail("Missing monitor did not fall back to primary");
    }

    // Alt-Enter through the window procedure, both ways, on the first monitor.
    const plat::MonitorInfo& first = monitors.front();
    menu.monitorDevice = first.id;
    menu.display_mode = kWindowed;
    procedure->applyDisplayMode();
    // The event goes straight to the procedure, and applyDisplayMode is not called here: handling
    // the key must both change the mode in the menu and move the window.
    procedure->handle(altEnter());
    if (menu.display_mode != kBorderless || window->windowRect() != first.monitor) {
        fail("Alt-Enter did not enter borderless mode");
    }
    procedure->handle(altEnter());
    if (menu.display_mode != kWindowed || !insideWorkArea(window->windowRect(), first)) {
        fail("Alt-Enter did not return to windowed mode");
    }

    window->destroy();
    menu.menuOpen = true;
    menu.screen = "graphics";
    menu.selectedRow = kMonitorRow;
    capturePreview(run, run.reports() / "monitor-options-preview.bmp");

    // Only the number of monitors is measured; the other values are fixed text that holds because
    // every failure has thrown before this point.
    writeReport(run.reports() / "monitor_display_checks.json",
                compactReport({{"status", jsonString("passed")},
                               {"connected_monitors_checked", std::to_string(checked)},
                               {"negative_coordinates", "true"},
                               {"identity_persistence", "true"},
                               {"disconnect_fallback", "true"},
                               {"alt_enter", "true"}}));
    return 0;
}

}  // namespace morvath::checks

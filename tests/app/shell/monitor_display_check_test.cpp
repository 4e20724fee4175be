// The monitor and display check on the game's own window procedure (the program's check window),
// over the fake window and display list: the synthetic monitors' placement, the whole check on a
// fake desktop, and the faults it exists to catch.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/check_window_procedure.h"
#include "app/window/composer_painter.h"
#include "checks/devices/monitor_display_check.h"
#include "checks/harness/planted_faults.h"
#include "fixtures/error_of.h"
#include "fixtures/file_contents.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/started_scene.h"
#include "fixtures/temp_root.h"
#include "frontend/menu_init.h"
#include "frontend/settings_file.h"
#include "platform/window/fake_displays.h"
#include "platform/window/fake_window.h"

namespace morvath::app {
namespace {

using checks::CheckWindowProcedure;
using checks::WindowProcedureMaker;
using plat::ScreenRect;
using plat::WindowStyle;

struct SceneRig {
    // The comma expression writes the game data first and then hands root to StartedScene, which
    // needs the files in place. It relies on root being declared before started; that order also
    // keeps the folder until the scene is gone.
    SceneRig() : started((fixtures::writeGameData(root), root)) {}
    Scene& scene() { return *started.scene; }
    fixtures::TempRoot root;
    fixtures::StartedScene started;
};

// Worked example: a 1280 x 800 client area is 1296 x 839 outside. On the left work area, 2560 x
// 1400 from x = -2560, it starts at -2560 + (2560 - 1296) / 2 = -1928 and at (1400 - 839) / 2 =
// 280, rounded down, so it ends at -632 and 1119. A window too large for the work area takes the
// whole of it; a borderless one takes the whole monitor, whatever the preset.
TEST(SyntheticMonitorPlacement, TheGameWindowLandsInsideTheChosenMonitorWhateverTheListOrder) {
    struct Case {
        const char* name;
        const char* monitor;
        std::uint32_t mode;
        std::uint32_t preset;
        ScreenRect expected;
    } cases[] = {
        // Outer sizes: the client area plus the fake frame, 16 wider and 39 higher.
        {"left, larger than the monitor: its whole work area", "left", 0, 8, {-2560, 0, 0, 1400}},
        {"left, 1280 x 800 centred at negative x", "left", 0, 0, {-1928, 280, -632, 1119}},
        {"left, 2560 x 1440 limited to the work area", "left", 0, 4, {-2560, 0, 0, 1400}},
        {"primary, 1280 x 800 centred", "primary", 0, 0, {312, 100, 1608, 939}},
        {"primary, 1920 x 1080 limited to the work area", "primary", 0, 3, {0, 0, 1920, 1040}},
        {"left borderless at 1280 x 800", "left", 1, 0, {-2560, 0, 0, 1440}},
        {"left borderless at 3840 x 2160", "left", 1, 8, {-2560, 0, 0, 1440}},
        {"primary borderless", "primary", 1, 5, {0, 0, 1920, 1080}},
        {"a disconnected monitor: the primary", checks::kDisconnectedMonitor, 1, 0, {0, 0, 1920, 1080}},
        {"none chosen: the primary", "", 0, 0, {312, 100, 1608, 939}},
    };
    // The second round swaps the first two displays, so a placement that trusted list position
    // instead of the device name or the primary flag would fail.
    for (const bool reversed : {false, true}) {
        SceneRig rig;
        plat::FakeDisplays displays;
        displays.displays = checks::syntheticDisplays();
        if (reversed) std::swap(displays.displays[0], displays.displays[1]);
        // One window serves all rows of a round, so each row also starts from the style and place
        // the row before left behind, for example from borderless back to framed.
        plat::FakeWindow window;
        ASSERT_TRUE(window.create(L"Monitor check", 1280, 800, true));
        const auto procedure = makeCheckWindowProcedure(rig.scene(), window, displays);
        Menu& menu = rig.scene().menu;
        for (const Case& c : cases) {
            // All three settings are written before applyDisplayMode, which places the window by
            // what the menu holds at that moment.
            menu.monitorDevice = c.monitor;
            menu.display_mode = c.mode;
            menu.resolution = c.preset;
            procedure->applyDisplayMode();
            EXPECT_EQ(window.windowRect(), c.expected) << c.name << (reversed ? ", listed right to left" : "");
            EXPECT_EQ(window.style(), c.mode == 0 ? WindowStyle::Framed : WindowStyle::Popup) << c.name;
            // The test never shows the window, so a visible one here would mean that placing it
            // made it appear.
            EXPECT_FALSE(window.visible()) << c.name;
        }
    }
}

TEST(SyntheticMonitorPlacement, TheMonitorsListLikeTheSyntheticRecords) {
    plat::FakeDisplays displays;
    displays.displays = checks::syntheticDisplays();
    plat::FakeWindow window;
    SceneRig rig;
    // The procedure is a temporary that ends with this statement; the list is returned by value
    // and stays valid.
    const auto listed = makeCheckWindowProcedure(rig.scene(), window, displays)->listMonitors();
    const auto expected = checks::syntheticMonitors();
    // Stops the test on a length mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(listed.size(), expected.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].id, expected[i].id);
        EXPECT_EQ(listed[i].monitor, expected[i].monitor);
        EXPECT_EQ(listed[i].work, expected[i].work);
        EXPECT_EQ(listed[i].primary, expected[i].primary);
        EXPECT_EQ(listed[i].dpi, 96u);
    }
}

// The game's window procedure with a fault after each display mode it applies: the window is
// moved as the fault says (rect, style, the menu's settings).
using PlacementFault = std::function<ScreenRect(ScreenRect, WindowStyle, const Menu&)>;

// Wraps the real procedure and forwards everything to it. Only applyDisplayMode adds something, so
// a check that fails with this class fails because of the planted rectangle.
class FaultyProcedure final : public CheckWindowProcedure {
public:
    FaultyProcedure(Scene& scene, plat::Window& window, plat::Displays& displays, PlacementFault fault)
        : scene_(scene), window_(window), real_(makeCheckWindowProcedure(scene, window, displays)), fault_(std::move(fault)) {}
    void handle(const plat::Event& event) override { real_->handle(event); }
    void applyDisplayMode() override {
        real_->applyDisplayMode();
        // Runs after the real placement, since the fault starts from the rectangle that was just
        // applied. The style is passed back unchanged, so only the position and size can be wrong.
        window_.place(window_.style(), fault_(window_.windowRect(), window_.style(), scene_.menu));
    }
    std::vector<plat::MonitorInfo> listMonitors() override { return real_->listMonitors(); }
    void setSyntheticKeyInput(bool synthetic) override { real_->setSyntheticKeyInput(synthetic); }

private:
    Scene& scene_;
    plat::Window& window_;
    std::unique_ptr<CheckWindowProcedure> real_;
    PlacementFault fault_;
};

TEST(SyntheticMonitorCheck, PassesOnTheGamesWindowProcedureAndLeavesTheMenuAsItWas) {
    SceneRig rig;
    Menu& menu = rig.scene().menu;
    // Values the check has to put back, each different from the menu's state in the synthetic
    // cases above: mode 2, preset 3 and a device name that is no synthetic monitor's.
    menu.display_mode = 2;
    menu.resolution = 3;
    menu.monitorDevice = "mine";
    EXPECT_EQ(testing::errorOf([&] { checks::checkSyntheticMonitors(rig.scene(), makeCheckWindowProcedure); }),
              "(no error)");
    EXPECT_EQ(menu.display_mode, 2u);
    EXPECT_EQ(menu.resolution, 3u);
    EXPECT_EQ(menu.monitorDevice, "mine");
    // The list of monitors must not stay in the menu either, or it would offer displays that do
    // not exist.
    EXPECT_TRUE(menu.monitors.empty());
}

TEST(SyntheticMonitorCheck, CatchesAWindowPlacedWrongForTheSyntheticMonitors) {
    // The whole left monitor with its full height of 1440, not the 1400 of its work area, because
    // the fault that uses it replaces a borderless placement.
    const ScreenRect leftMonitor{-2560, 0, 0, 1440};
    struct Case {
        const char* name;
        PlacementFault fault;
        const char* sentence;
    } cases[] = {
        {"windowed placement clamped at x = 0",
         [](ScreenRect r, WindowStyle s, const Menu&) {
             // Keeps the width: -1928 to -632 becomes 0 to 1296. With the left edge at 0 the width
             // is also the right edge.
             if (s == WindowStyle::Framed && r.left < 0) return ScreenRect{0, r.top, r.width(), r.bottom};
             return r;
         },
         "Windowed bounds escape negative-coordinate monitor"},
        {"windowed placement one pixel too tall",
         [](ScreenRect r, WindowStyle s, const Menu&) {
             // A window that fills the left work area then ends at 1401 instead of 1400.
             if (s == WindowStyle::Framed) ++r.bottom;
             return r;
         },
         "Windowed bounds escape negative-coordinate monitor"},
        {"borderless sized by the render preset",
         [](ScreenRect r, WindowStyle s, const Menu& m) {
             // Only preset 8 is affected. From the left monitor's corner the window then runs to x
             // = 1280 and y = 2160 instead of 0 and 1440.
             return s == WindowStyle::Popup && m.resolution == 8 ? ScreenRect::ofSize(r.left, r.top, 3840, 2160) : r;
         },
         "Borderless bounds depend on render resolution"},
        {"a missing monitor falls back to the left one",
         [leftMonitor](ScreenRect r, WindowStyle s, const Menu& m) {
             // Replaces the rectangle only for the disconnected device, so borderless placement on
             // monitors that are present stays right.
             return s == WindowStyle::Popup && m.monitorDevice == checks::kDisconnectedMonitor ? leftMonitor : r;
         },
         "Monitor reorder/disconnect fallback failed"},
    };
    for (const Case& c : cases) {
        SceneRig rig;
        // A fresh FaultyProcedure is made whenever the check asks for one, each with its own copy
        // of the row's fault.
        const WindowProcedureMaker faulty = [&](Scene& scene, plat::Window& window, plat::Displays& displays) {
            return std::make_unique<FaultyProcedure>(scene, window, displays, c.fault);
        };
        EXPECT_EQ(testing::errorOf([&] { checks::checkSyntheticMonitors(rig.scene(), faulty); }), c.sentence) << c.name;
    }
}

// A fake window system with the faults a real one could have.
struct WindowFaults {
    bool showOnPlace = false;        // placing the window shows it
    bool keepsCaption = false;       // a popup keeps its title bar
    bool keptOnTop = false;
    std::int32_t popupShift = 0;     // borderless windows land this far right
    bool failCreate = false;
};

// What the check did with its window, kept past the window's end.
struct WindowSeen {
    std::vector<plat::FakeWindow::Placement> placements;
    bool shown = false;
    bool destroyed = false;
};

// Adds the chosen faults to the fake window and writes what happened into a WindowSeen owned by
// the rig, because the check owns the window and may end it before the test looks.
class FaultyWindow final : public plat::FakeWindow {
public:
    FaultyWindow(WindowFaults faults, WindowSeen& seen) : faults_(faults), seen_(seen) {
        // These two faults are switches FakeWindow already has; the others are acted out in the
        // overrides below.
        keptOnTop = faults.keptOnTop;
        failCreate = faults.failCreate;
    }
    void place(WindowStyle style, ScreenRect outer) override {
        if (style == WindowStyle::Popup) {
            // Both edges move by the same amount, so the size stays right and only the position is
            // wrong.
            outer.left += faults_.popupShift;
            outer.right += faults_.popupShift;
        }
        FakeWindow::place(style, outer);
        // Records the rectangle after the shift, which is where the window really landed.
        seen_.placements.push_back({style, outer});
        // Calls this class's own show, so the appearance is also noted in seen_.
        if (faults_.showOnPlace) show();
    }
    void show() override {
        FakeWindow::show();
        seen_.shown = true;
    }
    void destroy() override {
        FakeWindow::destroy();
        seen_.destroyed = true;
    }
    // The planted title bar counts only while the window exists.
    bool hasCaption() const override { return FakeWindow::hasCaption() || (exists() && faults_.keepsCaption); }

private:
    WindowFaults faults_;
    WindowSeen& seen_;
};

// The whole check as the program runs it, on a fake desktop of three monitors: the primary, one
// left of it and one above it.
struct MonitorCheckRig : SceneRig {
    MonitorCheckRig() {
        std::filesystem::create_directories(reports());
        // Side lies at negative x and Top at negative y, so both directions left of and above the
        // primary are covered. Top also differs in its last value, 144.
        displays.displays = {
            plat::FakeDisplays::monitor(0, "Main", {0, 0, 2560, 1440}, true),
            plat::FakeDisplays::monitor(1, "Side", {-1920, 200, 0, 1280}, false),
            plat::FakeDisplays::monitor(2, "Top", {0, -1080, 1920, 0}, false, 144),
        };
        // The faults are read when the check asks for its window, not here, so a test can still
        // change them after the rig is built. In this struct window is the record, not a window.
        services.makeWindow = [this]() -> std::unique_ptr<plat::Window> {
            return std::make_unique<FaultyWindow>(faults, window);
        };
    }
    std::filesystem::path reports() const { return root.path() / "decompilation" / "reports"; }
    // Runs the whole check and returns its error text, or "(no error)" when it passes. The run is
    // put together on each call, so changes to services must be made before it.
    std::string failure() {
        checks::CheckRun run{.scene = scene(), .services = services};
        return testing::errorOf([&] { checks::monitorDisplaySelfTest(run); });
    }
    // True if either output is there, so a failed check that wrote just one of them is noticed
    // too.
    bool reported() const {
        return std::filesystem::exists(reports() / "monitor_display_checks.json") ||
               std::filesystem::exists(reports() / "monitor-options-preview.bmp");
    }

    plat::FakeDisplays displays;
    WindowFaults faults;
    WindowSeen window;
    // makeWindow is left out here because the constructor's body sets it.
    checks::CheckServices services{
        .composer = makeGameComposer(), .displays = &displays, .windowProcedure = makeCheckWindowProcedure};
};

TEST(MonitorDisplayCheck, ChecksEveryMonitorAndEndsWindowedOnTheFirstInItsOwnFolder) {
    MonitorCheckRig rig;
    // Stops here on failure, since everything below reads what a passed check leaves behind.
    ASSERT_EQ(rig.failure(), "(no error)");
    EXPECT_EQ(fixtures::fileText(rig.reports() / "monitor_display_checks.json"),
              R"({"status":"passed","connected_monitors_checked":3,"negative_coordinates":true,)"
              R"("identity_persistence":true,"disconnect_fallback":true,"alt_enter":true})");
    EXPECT_EQ(std::filesystem::file_size(rig.reports() / "monitor-options-preview.bmp"), 3080054u);

    EXPECT_TRUE(rig.window.destroyed);
    EXPECT_FALSE(rig.window.shown);
    // Each monitor borderless then windowed, the missing monitor, and Alt-Enter both ways.
    std::vector<ScreenRect> popups;
    // Framed placements are skipped, so the list below holds just the borderless ones, in the
    // order they were made.
    for (const auto& p : rig.window.placements) {
        if (p.style == WindowStyle::Popup) popups.push_back(p.outer);
    }
    // The first three are the monitors in list order. The primary's rectangle then comes twice
    // more: once as the fallback for the missing monitor, once for the borderless half of
    // Alt-Enter.
    EXPECT_EQ(popups, (std::vector<ScreenRect>{{0, 0, 2560, 1440}, {-1920, 200, 0, 1280}, {0, -1080, 1920, 0},
                                                {0, 0, 2560, 1440}, {0, 0, 2560, 1440}}));

    const Menu& menu = rig.scene().menu;
    EXPECT_EQ(menu.display_mode, 0u);
    EXPECT_EQ(menu.monitorDevice, "Main#0");
    EXPECT_EQ(menu.resolution, 0u);
    EXPECT_TRUE(menu.menuOpen);
    EXPECT_EQ(menu.screen, "graphics");
    EXPECT_EQ(menu.selectedRow, 9u);
    // The menu's folder for settings now lies under reports, which keeps the saves made during the
    // check away from the player's own file.
    EXPECT_EQ(menu.userRoot, rig.reports() / checks::kMonitorSettingsFixture);
    EXPECT_FALSE(menu.services.enumerateMonitors) << "the check's monitor lister does not outlive it";
    // A second menu reads the settings back from disk, so this proves they were written and not
    // merely held in memory.
    Menu saved;
    initMenu(saved, rig.root.path(), rig.reports() / checks::kMonitorSettingsFixture);
    EXPECT_EQ(saved.display_mode, 0u) << "Alt-Enter saved the way back";
    EXPECT_EQ(saved.monitorDevice, "Main#0");
    EXPECT_FALSE(std::filesystem::exists(settingsPath(rig.root.path()))) << "the player's settings are not touched";
}

TEST(MonitorDisplayCheck, WithNoDisplayListedThePrimaryScreenIsChecked) {
    MonitorCheckRig rig;
    // An empty list is not the same as no list: here one screen is still checked, while a null
    // displays pointer fails with "No display fallback available" in the fault table below.
    rig.displays.displays.clear();
    ASSERT_EQ(rig.failure(), "(no error)");
    // The comma at the end of the fragment keeps a count such as 10 from matching.
    EXPECT_NE(fixtures::fileText(rig.reports() / "monitor_display_checks.json").find(R"("connected_monitors_checked":1,)"),
              std::string::npos);
}

TEST(MonitorDisplayCheck, CatchesTheFaultsOfTheWindowAndTheWindowSystem) {
    struct Case {
        const char* name;
        // Changes a finished rig before its check runs, by setting a fault, taking a service away
        // or writing a file.
        std::function<void(MonitorCheckRig&)> plant;
        const char* sentence;
    } cases[] = {
        {"no window system", [](MonitorCheckRig& r) { r.services.makeWindow = {}; }, "Display test window unavailable"},
        {"window creation refused", [](MonitorCheckRig& r) { r.faults.failCreate = true; },
         "Display test window unavailable"},
        {"no display list", [](MonitorCheckRig& r) { r.services.displays = nullptr; }, "No display fallback available"},
        {"no window procedure", [](MonitorCheckRig& r) { r.services.windowProcedure = {}; },
         "Display test window unavailable"},
        {"borderless lands beside the monitor", [](MonitorCheckRig& r) { r.faults.popupShift = 1; },
         "Borderless window did not cover selected monitor"},
        {"a popup keeps its title bar", [](MonitorCheckRig& r) { r.faults.keepsCaption = true; },
         "Borderless window retained a caption"},
        {"the window stays on top", [](MonitorCheckRig& r) { r.faults.keptOnTop = true; },
         "Borderless window became topmost"},
        {"placing the window shows it", [](MonitorCheckRig& r) { r.faults.showOnPlace = true; },
         "Hidden display test unexpectedly appeared"},
        {"the settings cannot be kept",
         [](MonitorCheckRig& r) {
             // Puts a file one byte over kSettingsFileLimit where the check keeps its settings.
             // writeText is given a path relative to the root, hence the conversion.
             r.root.writeText(std::filesystem::relative(settingsPath(r.reports() / checks::kMonitorSettingsFixture),
                                                        r.root.path()),
                              std::string(kSettingsFileLimit + 1, '#'));
         },
         "Monitor/mode settings did not persist"},
    };
    for (const Case& c : cases) {
        MonitorCheckRig rig;
        c.plant(rig);
        EXPECT_EQ(rig.failure(), c.sentence) << c.name;
        // A failed check must leave neither the JSON report nor the preview, so an existing report
        // can be read as a pass.
        EXPECT_FALSE(rig.reported()) << c.name;
    }
}

TEST(MonitorDisplayCheck, ThePlantedOffMonitorFaultMovesTheWindowedWindowOffEveryMonitor) {
    MonitorCheckRig rig;
    ASSERT_EQ(::setenv(checks::kPlantedFaultVariable, "windowed-off-monitors", 1), 0);
    // The result is kept and the variable removed before anything is asserted. It belongs to the
    // whole process, so a test that returned early would leave the fault planted for later tests.
    const std::string failure = rig.failure();
    ::unsetenv(checks::kPlantedFaultVariable);
    EXPECT_EQ(failure, "Windowed mode escapes selected work area");
    ASSERT_FALSE(rig.window.placements.empty());
    // The check stopped at the faulty placement, so that one is the last recorded.
    EXPECT_EQ(rig.window.placements.back().style, WindowStyle::Framed);
    // The fake desktop ends at x = 2560, so a left edge of 20000 or more is clear of all three
    // monitors.
    EXPECT_GE(rig.window.placements.back().outer.left, 20000);
}

}  // namespace
}  // namespace morvath::app

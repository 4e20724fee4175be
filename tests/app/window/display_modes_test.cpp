/*
 * Checks which monitor the main window picks and how it places itself there, then what switching
 * the mouse capture does. The first tests call enumerateMonitors and findMonitorIndex on made-up
 * display lists. The later ones set resolution, display_mode and monitorDevice in the menu, call
 * applyDisplayMode and read what the fake window recorded. Menu values reach the window through
 * that call, so it has to follow a change before a placement is checked.
 */
#include <gtest/gtest.h>

#include "app/shell_rig.h"
#include "app/window/monitors.h"
#include "frontend/menu_init.h"

namespace morvath::app {
namespace {

using plat::FakeDisplays;
using plat::ScreenRect;
using plat::WindowStyle;
using testing::ShellRig;

// An id is the device name, "#" and the display's index in the system's list, so Main, second in
// the list, is "Main#1". The index stays with the monitor after sorting, because exclusive mode
// uses it to name the display to switch.
TEST(Monitors, PrimaryFirstThenByIdWithLabelsAndDpi) {
    FakeDisplays displays;
    displays.displays = {
        FakeDisplays::monitor(0, "Zeta", {0, 0, 2560, 1440}, false, 0),
        FakeDisplays::monitor(1, "Main", {2560, 0, 4480, 1080}, true, 144),
        FakeDisplays::monitor(2, "Alpha", {-1920, 0, 0, 1200}, false),
        FakeDisplays::monitor(3, "Broken", {10, 10, 10, 500}, false),
    };
    // "Broken" has left and right both 10, so its width is 0 and it drops out. Main leads as the
    // primary although its id sorts after "Alpha#2"; the other two follow in id order.
    const auto monitors = enumerateMonitors(displays);
    ASSERT_EQ(monitors.size(), 3u) << "a display with an empty rectangle is skipped";
    EXPECT_EQ(monitors[0].id, "Main#1");
    EXPECT_EQ(monitors[0].label, L"Main (1920 x 1080) [Primary]");
    EXPECT_EQ(monitors[0].dpi, 144u);
    EXPECT_EQ(monitors[0].displayIndex, 1);

    EXPECT_EQ(monitors[1].id, "Alpha#2");
    EXPECT_EQ(monitors[1].label, L"Alpha (1920 x 1200)");
    // The work area is the monitor less a 40 pixel strip at the bottom in these fakes: 1200 - 40 =
    // 1160.
    EXPECT_EQ(monitors[1].work, (ScreenRect{-1920, 0, 0, 1160}));
    EXPECT_EQ(monitors[2].id, "Zeta#0");
    EXPECT_EQ(monitors[2].dpi, 96u) << "a scale the system does not give counts as 96";
}

TEST(Monitors, NoDisplayGivesOnePrimaryDisplayOfTheScreenSize) {
    FakeDisplays displays;
    displays.screen = {1600, 900};
    const auto monitors = enumerateMonitors(displays);
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].id, "primary");
    EXPECT_EQ(monitors[0].label, L"Primary display");
    EXPECT_EQ(monitors[0].monitor, (ScreenRect{0, 0, 1600, 900}));
    EXPECT_EQ(monitors[0].work, monitors[0].monitor);
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_EQ(monitors[0].displayIndex, -1) << "no display to switch";
}

TEST(Monitors, TheSettingsMonitorIsFoundByIdElseThePrimaryElseTheFirst) {
    // The lookup is tested on id and primary alone, so the other fields keep their defaults.
    const auto monitor = [](const char* id, bool primary) {
        plat::MonitorInfo m;
        m.id = id;
        m.primary = primary;
        return m;
    };
    const std::vector<plat::MonitorInfo> twoWithPrimary = {monitor("A#0", false), monitor("B#1", true)};
    const std::vector<plat::MonitorInfo> noPrimary = {monitor("A#0", false), monitor("B#1", false)};
    EXPECT_EQ(findMonitorIndex(twoWithPrimary, "A#0"), 0u);
    EXPECT_EQ(findMonitorIndex(twoWithPrimary, "C#2"), 1u) << "no match: the primary";
    EXPECT_EQ(findMonitorIndex(noPrimary, "C#2"), 0u) << "no match and no primary: the first";
    // An empty list also gives 0, which is then not a valid index; a caller must have at least one
    // monitor before using the result.
    EXPECT_EQ(findMonitorIndex({}, "A#0"), 0u);
}

// Two monitors side by side: the primary 1920 x 1080 one and a 2560 x 1440 one to its right.
struct TwoMonitorRig : ShellRig {
    // Added second, so its id is "Wide#1" and its display index 1. Adding it after the base rig is
    // built is early enough, since applyDisplayMode reads the display list anew when called.
    TwoMonitorRig() {
        displays.displays.push_back(FakeDisplays::monitor(1, "Wide", {1920, 0, 4480, 1440}, false));
    }
};

// The preset is the size of the client area, and the frame is added around it. That gives 1296 x
// 839, centred at (1920 - 1296) / 2 = 312 and (1040 - 839) / 2 = 100, rounded down.
TEST(DisplayModes, WindowedCentresThePresetInTheWorkAreaWithItsFrame) {
    ShellRig rig;
    rig.scene.menu.resolution = 0;  // 1280 x 800
    rig.main->applyDisplayMode();
    ASSERT_EQ(rig.window.placements.size(), 1u);
    const auto& placement = rig.window.placements[0];
    EXPECT_EQ(placement.style, WindowStyle::Framed);
    // 1280 + 8 + 8 wide and 800 + 31 + 8 high in the 1920 x 1040 work area.
    EXPECT_EQ(placement.outer, (ScreenRect{312, 100, 1608, 939}));
    EXPECT_EQ(rig.scene.menu.monitors.size(), 1u);
}

// With its frame the preset would need 3856 x 2199. Both sides are cut to the work area, frame
// included, so the title bar stays reachable.
TEST(DisplayModes, AWindowedPresetLargerThanTheWorkAreaIsExactlyTheWorkArea) {
    ShellRig rig;
    rig.scene.menu.resolution = 8;  // 3840 x 2160
    rig.main->applyDisplayMode();
    EXPECT_EQ(rig.window.placements.back().outer, (ScreenRect{0, 0, 1920, 1040}));
}

TEST(DisplayModes, BorderlessFillsTheChosenMonitor) {
    TwoMonitorRig rig;
    rig.scene.menu.display_mode = 1;
    rig.scene.menu.monitorDevice = "Wide#1";
    rig.main->applyDisplayMode();
    EXPECT_EQ(rig.window.placements.back().style, WindowStyle::Popup);
    EXPECT_EQ(rig.window.placements.back().outer, (ScreenRect{1920, 0, 4480, 1440}));
    EXPECT_TRUE(rig.window.exclusiveRequests.empty());
}

TEST(DisplayModes, BackFromBorderlessTheWindowReturnsToItsPlaceUnlessThePresetChanged) {
    ShellRig rig;
    Menu& menu = rig.scene.menu;
    rig.main->applyDisplayMode();
    // 1296 x 839, the framed size of the 1280 x 800 preset, and wholly inside the work area, so it
    // qualifies as a place to return to.
    const ScreenRect own{200, 150, 1496, 989};
    rig.window.setPlacementQuietly(WindowStyle::Framed, own);  // the player moved it

    menu.display_mode = 1;
    rig.main->applyDisplayMode();
    menu.display_mode = 0;
    rig.main->applyDisplayMode();
    EXPECT_EQ(rig.window.placements.back().outer, own);

    menu.display_mode = 1;
    rig.main->applyDisplayMode();
    // Changed while the window is borderless. The remembered rectangle belongs to the old preset,
    // so it is given up: 1616 x 939 is centred at (1920 - 1616) / 2 = 152 and (1040 - 939) / 2 =
    // 50.
    menu.resolution = 2;  // 1600 x 900
    menu.display_mode = 0;
    rig.main->applyDisplayMode();
    EXPECT_EQ(rig.window.placements.back().outer, (ScreenRect{152, 50, 1768, 989})) << "centred";
}

TEST(DisplayModes, ARememberedPlaceOutsideTheWorkAreaIsNotUsed) {
    ShellRig rig;
    rig.main->applyDisplayMode();
    // Right edge 2296 is beyond 1920 and bottom edge 1339 beyond 1040. The window therefore comes
    // back centred, as if it had not been moved.
    rig.window.setPlacementQuietly(WindowStyle::Framed, {1000, 500, 2296, 1339});  // hangs off the screen
    rig.scene.menu.display_mode = 1;
    rig.main->applyDisplayMode();
    rig.scene.menu.display_mode = 0;
    rig.main->applyDisplayMode();
    EXPECT_EQ(rig.window.placements.back().outer, (ScreenRect{312, 100, 1608, 939}));
}

TEST(DisplayModes, ExclusiveSwitchesTheChosenDisplayOnceForTheSameMonitorAndPreset) {
    TwoMonitorRig rig;
    Menu& menu = rig.scene.menu;
    menu.display_mode = 2;
    menu.resolution = 3;
    menu.monitorDevice = "Wide#1";
    rig.main->applyDisplayMode();
    // Applying the same settings again must neither repeat the switch nor release the display, so
    // one request and no leave call are expected below.
    rig.main->applyDisplayMode();
    ASSERT_EQ(rig.window.exclusiveRequests.size(), 1u);
    EXPECT_EQ(rig.window.exclusiveRequests[0], (plat::FakeWindow::ExclusiveRequest{1, 1920, 1080}));
    EXPECT_EQ(rig.window.leaveExclusiveCalls, 0u);
    EXPECT_EQ(rig.window.placements.back().style, WindowStyle::Popup);

    menu.resolution = 4;  // a new preset gives the display back first
    rig.main->applyDisplayMode();
    EXPECT_EQ(rig.window.leaveExclusiveCalls, 1u);
    EXPECT_EQ(rig.window.exclusiveRequests.back(), (plat::FakeWindow::ExclusiveRequest{1, 2560, 1440}));

    menu.display_mode = 1;  // leaving exclusive gives it back too
    rig.main->applyDisplayMode();
    EXPECT_EQ(rig.window.leaveExclusiveCalls, 2u);
    EXPECT_FALSE(rig.window.exclusive.has_value());
}

// The fallback writes mode 1 back into the menu and saves it, so the menu shows what the window
// really does. The popup covers the full 1080 lines of the monitor, not the 1040 of its work area.
TEST(DisplayModes, ARefusedExclusiveModeFallsBackToBorderlessAndSaysSo) {
    ShellRig rig;
    Menu& menu = rig.scene.menu;
    rig.window.failExclusive = true;
    menu.display_mode = 2;
    rig.main->applyDisplayMode();
    EXPECT_EQ(menu.display_mode, 1u);
    EXPECT_EQ(menu.statusText, L"Display mode unavailable. Using borderless fullscreen.");
    EXPECT_EQ(rig.saves, 1);
    EXPECT_EQ(rig.window.placements.back(), (plat::FakeWindow::Placement{WindowStyle::Popup, {0, 0, 1920, 1080}}));
}

TEST(DisplayModes, AMonitorWithoutADeviceCannotGoExclusive) {
    ShellRig rig;
    rig.displays.displays.clear();  // the "Primary display" stand-in has no device
    rig.scene.menu.display_mode = 2;
    rig.main->applyDisplayMode();
    EXPECT_TRUE(rig.window.exclusiveRequests.empty());
    EXPECT_EQ(rig.scene.menu.display_mode, 1u);
}

// The maximum is 3840 + 16 by 2160 + 39, a 4K client area with its frame. The minimum is for the
// whole window, with no frame added.
TEST(DisplayModes, TheWindowCanBeDraggedBetween640x400AndTheLargerOf4KAndTheMonitor) {
    ShellRig rig;
    rig.main->applyDisplayMode();
    EXPECT_EQ(rig.window.minimumSize, (plat::ScreenSize{640, 400}));
    EXPECT_EQ(rig.window.maximumSize, (plat::ScreenSize{3856, 2199}));
    // Width and height are compared separately: 5120 exceeds 3856 and wins, while 2160 is below
    // 2199 and loses.
    rig.displays.displays[0].bounds = {0, 0, 5120, 2160};
    rig.main->applyDisplayMode();
    EXPECT_EQ(rig.window.maximumSize, (plat::ScreenSize{5120, 2199}));
}

// The title depends on the capture alone, but the sound also on gameInProgress, so releasing the
// mouse in the main menu leaves the sound running.
TEST(MouseCapture, TheTitleShowsTheStateAndGameplaySoundPausesOnlyDuringAGame) {
    ShellRig rig;
    rig.addAudio();
    rig.main->setMouseCapture(true);
    EXPECT_EQ(rig.window.title(), L"Morvath: Brenvilled v0.9.1-beta");
    EXPECT_TRUE(rig.window.captured);
    rig.main->setMouseCapture(false);
    EXPECT_EQ(rig.window.title(), L"Morvath: Brenvilled v0.9.1-beta \u2014 Paused (click to capture mouse)");
    EXPECT_FALSE(rig.gameplayPaused()) << "released in the main menu";

    rig.scene.menu.gameInProgress = true;
    rig.main->setMouseCapture(true);
    EXPECT_FALSE(rig.gameplayPaused());
    rig.main->setMouseCapture(false);
    EXPECT_TRUE(rig.gameplayPaused()) << "released during a game";
}

// A key released while the mouse is free might not reach the game, so a real change clears held
// and pressed keys, fire and the throw request. Repeating the current value must not interrupt a
// player who is holding a key.
TEST(MouseCapture, ChangingTheCaptureDropsKeysAndFireButTheSameValueChangesNothing) {
    ShellRig rig;
    rig.main->setMouseCapture(true);
    rig.press('W');
    rig.scene.fireHeld = true;
    rig.scene.throwRequest = true;
    const auto titles = rig.window.titles.size();
    rig.main->setMouseCapture(true);
    EXPECT_TRUE(rig.main->keys().held('W'));
    EXPECT_TRUE(rig.main->keys().pressed('W'));
    EXPECT_TRUE(rig.scene.fireHeld);
    EXPECT_EQ(rig.window.titles.size(), titles);

    rig.main->setMouseCapture(false);
    EXPECT_FALSE(rig.main->keys().held('W'));
    EXPECT_FALSE(rig.main->keys().pressed('W'));
    EXPECT_FALSE(rig.scene.fireHeld);
    EXPECT_FALSE(rig.scene.throwRequest);
    EXPECT_FALSE(rig.window.captured);
}

}  // namespace
}  // namespace morvath::app

/*
 * Checks how the window shell sizes, paints and reacts to platform events. The first tests call
 * the pure size functions with tables of inputs; the rest build a fresh ShellRig, whose window,
 * painter and displays record what the shell does to them. A test sets up scene or window state,
 * calls paint or sends an event, and then reads the records. Display mode 0 is windowed, 1
 * borderless and 2 exclusive throughout, and a changed mode reaches the window only once it is
 * applied.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/shell_rig.h"
#include "app/window/render_size.h"
#include "platform/window/virtual_keys.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;
using testing::LoadedShellRig;
using testing::ShellRig;

// Presets shrink the picture only in borderless mode, and only while neither a menu nor the brief
// is up. The last row shows that the monitor's shape wins over the preset's: preset 3 gives the
// width 1920, and 1920 x 1600 / 2560 makes the height 1200 rather than 1080.
TEST(RenderSize, FollowsTheClientThePresetAndTheAspect) {
    struct Case {
        const char* name;
        // The input holds the client size, display mode, preset and aspect choice, then two
        // optional flags for an open menu and a visible brief. Aspect 0 keeps the client's shape,
        // 1 is 4:3 and 2 is 16:9.
        RenderSizeInput input;
        PixelSize expected;
    } cases[] = {
        {"a minimised window renders 1 x 1", {{0, 0}, 0, 0, 0}, {1, 1}},
        {"windowed renders the client", {{1280, 800}, 0, 8, 0}, {1280, 800}},
        {"borderless 4K with preset 3 renders the preset", {{3840, 2160}, 1, 3, 0}, {1920, 1080}},
        {"borderless 4K with a menu open renders the client", {{3840, 2160}, 1, 3, 0, true}, {3840, 2160}},
        {"borderless 4K with the brief up renders the client", {{3840, 2160}, 1, 3, 0, false, true}, {3840, 2160}},
        {"borderless never scales up", {{1280, 720}, 1, 8, 0}, {1280, 720}},
        {"exclusive renders the client", {{3840, 2160}, 2, 3, 0}, {3840, 2160}},
        {"2560 x 1440 at 4:3 renders 1920 x 1440", {{2560, 1440}, 0, 0, 1}, {1920, 1440}},
        {"1920 x 1200 at 16:9 renders 1920 x 1080", {{1920, 1200}, 0, 0, 2}, {1920, 1080}},
        {"borderless 16:10 monitor with 16:9 preset 3 keeps the monitor's shape", {{2560, 1600}, 1, 3, 0}, {1920, 1200}},
    };
    for (const auto& c : cases) EXPECT_EQ(renderSize(c.input), c.expected) << c.name;
}

// Above 480 lines the HUD width follows the render's shape: 3840 x 480 / 2160 = 853.3 gives 853,
// and 1366 x 480 / 768 = 853.75 gives 854. A movie takes precedence over an open menu, so the cap
// still holds there.
TEST(RenderSize, TheHudIsCappedAt480LinesDuringPlayOnly) {
    struct Case {
        const char* name;
        PixelSize render;
        bool movie, menu, brief;
        PixelSize expected;
    } cases[] = {
        {"play at 4K", {3840, 2160}, false, false, false, {853, 480}},
        {"a menu at 4K is full size", {3840, 2160}, false, true, false, {3840, 2160}},
        {"the brief at 4K is full size", {3840, 2160}, false, false, true, {3840, 2160}},
        {"a movie caps even over a menu", {3840, 2160}, true, true, false, {853, 480}},
        {"480 lines or fewer stay", {640, 480}, false, false, false, {640, 480}},
        {"rounds half away from zero", {1000, 960}, false, false, false, {500, 480}},
        {"1366 x 768 rounds 853.75 up", {1366, 768}, false, false, false, {854, 480}},
    };
    for (const auto& c : cases) EXPECT_EQ(hudSize(c.render, c.movie, c.menu, c.brief), c.expected) << c.name;
}

TEST(RenderSize, PresetLabels) {
    EXPECT_EQ(renderPresetLabel(0), L"1280 x 800");
    EXPECT_EQ(renderPresetLabel(7), L"3440 x 1440");
    EXPECT_EQ(renderPresetLabel(8), L"3840 x 2160 (4K)");
}

// A 4:3 picture 1440 lines high is 1920 wide, which leaves 2560 - 1920 = 640 columns, or 320 on
// each side. The frame therefore covers columns 320 to 2239, and the probes sit on both sides of
// each edge.
TEST(Painting, TheSoftwarePathPillarBoxesTheFrameInBlack) {
    ShellRig rig;
    rig.window.setPlacementQuietly(plat::WindowStyle::Popup, {0, 0, 2560, 1440});
    rig.scene.menu.aspect = 1;  // 4:3
    rig.main->paint();
    EXPECT_EQ(rig.painter.drawnSize, (PixelSize{1920, 1440}));
    // The pixel probes below use coordinates of a 2560 x 1440 screen, so a wrong size has to stop
    // the test here.
    ASSERT_EQ(rig.window.screenSize, (plat::ScreenSize{2560, 1440}));
    const std::uint32_t frame = 0x336699;
    // The mask drops the top byte, so only the colour is compared.
    EXPECT_EQ(rig.window.pixelAt(319, 700) & 0xFFFFFF, 0u) << "left bar";
    EXPECT_EQ(rig.window.pixelAt(320, 0) & 0xFFFFFF, frame);
    EXPECT_EQ(rig.window.pixelAt(2239, 1439) & 0xFFFFFF, frame);
    EXPECT_EQ(rig.window.pixelAt(2240, 700) & 0xFFFFFF, 0u) << "right bar";
}

// A minimised window has an empty client area; the 1 x 1 fallback keeps the painter from being
// handed a zero size.
TEST(Painting, AMinimisedWindowPaintsOnePixelWithoutError) {
    ShellRig rig;
    rig.window.minimize();
    rig.main->paint();
    EXPECT_EQ(rig.painter.drawnSize, (PixelSize{1, 1}));
    EXPECT_TRUE(rig.sessionErrors.empty());
}

// Both frames render the scene at full size and differ only in the HUD, which is small and
// see-through during play but full size and opaque under a menu. The window's own present is the
// software path's way out, so its count must stay zero here.
TEST(Painting, TheGpuPathDrawsTheHudAt480LinesDuringPlayAndFullSizeInMenus) {
    ShellRig rig;
    rig.painter.gpu = true;
    rig.window.setPlacementQuietly(plat::WindowStyle::Popup, {0, 0, 3840, 2160});
    rig.main->paint();
    rig.scene.menu.menuOpen = true;
    rig.main->paint();
    ASSERT_EQ(rig.painter.frames.size(), 2u);
    EXPECT_EQ(rig.painter.frames[0], (GpuFrameSize{3840, 2160, 853, 480}));
    EXPECT_EQ(rig.painter.frames[1], (GpuFrameSize{3840, 2160, 3840, 2160}));
    EXPECT_EQ(rig.painter.hudOpaque, (std::vector<bool>{false, true}));
    EXPECT_EQ(rig.painter.drawnSize, (PixelSize{3840, 2160}));
    EXPECT_EQ(rig.window.presentCalls, 0u);
}

// The filter and blur settings may keep their values outside photo mode, so the paint code has to
// gate them on the active flag. The percentage becomes a fraction on the way: 40 turns into 0.4.
TEST(Painting, TheGpuPathHandsPhotoEffectsOverOnlyInPhotoMode) {
    ShellRig rig;
    rig.painter.gpu = true;
    rig.scene.photo.filter = 3;
    rig.scene.photo.dofPercent = 40;
    rig.main->paint();
    EXPECT_EQ(rig.painter.photoFilter, 0u);
    EXPECT_EQ(rig.painter.depthOfField, 0.0);
    rig.scene.photo.active = true;
    rig.main->paint();
    EXPECT_EQ(rig.painter.photoFilter, 3u);
    EXPECT_DOUBLE_EQ(rig.painter.depthOfField, 0.4);
}

// A file that cannot be opened gives an empty string, so a missing log fails the comparison in the
// test instead of throwing.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A message is compared only with the one before it. Five equal failures make one log line and one
// session error, while the sequence A, B, A makes three. Without this, a lasting fault would add
// an entry on every frame.
TEST(Painting, ARepeatedDrawingFailureIsReportedOnce) {
    fixtures::TempRoot root;
    ShellRig rig;
    rig.scene.root = root.path();
    rig.painter.failure = "Sprite frame 7 is damaged";
    for (int frame = 0; frame < 5; ++frame) rig.main->paint();
    EXPECT_EQ(rig.painter.draws, 5);
    EXPECT_EQ(rig.window.presentCalls, 5u) << "a failed frame is still finished";
    const auto log = root.path() / "decompilation" / "reports" / "runtime-errors.log";
    // The whole line is matched, time included; its date and time fields are written without
    // leading zeros.
    EXPECT_EQ(readFile(log), "2024-3-7 9:5:2 draw: Sprite frame 7 is damaged\n");
    EXPECT_EQ(rig.sessionErrors, (std::vector<std::string>{"draw: Sprite frame 7 is damaged"}));

    rig.painter.failure = "Another fault";
    rig.main->paint();
    rig.painter.failure = "Sprite frame 7 is damaged";
    rig.main->paint();
    EXPECT_EQ(rig.sessionErrors.size(), 3u) << "a different message is new again";
    EXPECT_EQ(rig.main->lastSoftwareDrawError(), "Sprite frame 7 is damaged");
    // The software and GPU paths keep separate last errors, so a software failure leaves the GPU
    // one empty.
    EXPECT_EQ(rig.main->lastGpuDrawError(), "");
}

// When the GPU frame fails to begin, no drawing may follow, hence zero draws after two paints. The
// repeat rule of the software path holds here too, so the second paint adds no report.
TEST(Painting, AGpuFrameThatCannotStartIsSkippedAndReported) {
    fixtures::TempRoot root;
    ShellRig rig;
    rig.scene.root = root.path();
    rig.painter.gpu = true;
    rig.painter.beginFailure = "GPU HUD buffer allocation failed";
    rig.main->paint();
    rig.main->paint();
    EXPECT_EQ(rig.painter.draws, 0);
    EXPECT_EQ(rig.sessionErrors, (std::vector<std::string>{"draw: GPU HUD buffer allocation failed"}));
    EXPECT_EQ(rig.main->lastGpuDrawError(), "GPU HUD buffer allocation failed");
}

// The state set up first gives each part of the shutdown something to undo: a running game, a
// queued replay cue, exclusive fullscreen and a captured mouse. The second Close must find the
// work done, which the single history entry in the call log proves.
TEST(WindowProcedure, ClosingRunsTheShutdownOnceInOrder) {
    ShellRig rig;
    rig.addAudio();
    rig.scene.menu.gameInProgress = true;
    rig.scene.replayCues.push_back({});
    rig.scene.menu.display_mode = 2;
    rig.main->applyDisplayMode();
    ASSERT_TRUE(rig.window.exclusive.has_value());
    rig.main->setMouseCapture(true);

    rig.send(plat::Event::simple(plat::EventKind::Close));
    rig.send(plat::Event::simple(plat::EventKind::Close));
    EXPECT_TRUE(rig.scene.replayCues.empty());
    EXPECT_FALSE(rig.window.exclusive.has_value()) << "the desktop mode is back";
    EXPECT_EQ(rig.modes.calls, (fixtures::CallLog{"appendSurvivalHistory Quit"}));
    EXPECT_FALSE(rig.main->mouseCaptured());
    EXPECT_FALSE(rig.window.captured);
    EXPECT_TRUE(rig.main->appInactive());
    EXPECT_TRUE(rig.main->quitRequested());
    EXPECT_EQ(rig.main->quitCode(), 0);
    EXPECT_FALSE(rig.window.exists());

    // Nothing reaches the game after the window is gone.
    rig.press(vk::kEscape);
    EXPECT_FALSE(rig.scene.menu.menuOpen);
}

// Alt+Enter never enters exclusive mode: 2 goes to 0, then 0 and 1 alternate. Each change is saved
// and applied at once, and the Enter key is not passed on to the menu.
TEST(WindowProcedure, AltEnterCyclesBetweenWindowedAndBorderless) {
    ShellRig rig;
    Menu& menu = rig.scene.menu;
    menu.display_mode = 2;
    const auto altEnter = [&] { rig.send(plat::Event::keyDown(vk::kEnter, false, true)); };
    altEnter();
    EXPECT_EQ(menu.display_mode, 0u) << "exclusive to windowed";
    altEnter();
    EXPECT_EQ(menu.display_mode, 1u) << "windowed to borderless";
    altEnter();
    EXPECT_EQ(menu.display_mode, 0u) << "borderless to windowed";
    EXPECT_EQ(rig.saves, 3);
    EXPECT_EQ(rig.window.style(), plat::WindowStyle::Framed);
    EXPECT_TRUE(rig.services.named("menuHandleKey").empty());
}

// On Windows F10 arrives as a system key even without Alt, while a synthetic press comes as a
// plain key, so both routes must toggle. The second argument of keyDown marks an auto-repeat;
// ignoring it keeps a held key from flickering the display, and leaves two saves for two toggles.
TEST(WindowProcedure, F10TogglesThePerformanceDisplayOncePerPress) {
    ShellRig rig;
    Menu& menu = rig.scene.menu;
    rig.send(plat::Event::keyDown(vk::function(10), false, true));  // as the keyboard sends it
    EXPECT_TRUE(menu.performanceDisplay);
    rig.send(plat::Event::keyDown(vk::function(10), true, true));
    EXPECT_TRUE(menu.performanceDisplay) << "an auto-repeat does not toggle";
    rig.send(plat::Event::keyUp(vk::function(10), true));
    rig.main->sendSyntheticKey(vk::function(10));  // as the pad code would send it
    EXPECT_FALSE(menu.performanceDisplay);
    EXPECT_EQ(rig.saves, 2);
}

// The toggle is kept although saving it failed; the failure goes to the session errors and does
// not escape the event handler.
TEST(WindowProcedure, ASettingsFileThatCannotBeWrittenIsLoggedAndTheGameGoesOn) {
    ShellRig rig;
    rig.saveError = "Cannot save menu settings";
    rig.send(plat::Event::keyDown(vk::function(10), false, true));
    EXPECT_TRUE(rig.scene.menu.performanceDisplay);
    EXPECT_EQ(rig.sessionErrors, (std::vector<std::string>{"Cannot save menu settings"}));
}

// A bare Alt press must neither leave photo mode nor reach any service, yet the same system-key
// route still has to recognise Alt+F4.
TEST(WindowProcedure, AltInPhotoModeIsLeftToTheMainLoopAndAltF4Closes) {
    ShellRig rig;
    rig.scene.photo.active = true;
    rig.send(plat::Event::keyDown(vk::kAlt, false, true));
    rig.send(plat::Event::keyUp(vk::kAlt, true));
    EXPECT_TRUE(rig.window.exists());
    EXPECT_TRUE(rig.scene.photo.active);
    EXPECT_TRUE(rig.services.calls.empty());
    rig.send(plat::Event::keyDown(vk::function(4), false, true));
    EXPECT_TRUE(rig.main->quitRequested());
}

// With Alt down, the release comes as a system key event. If that form were not tracked, W would
// stay held after the finger had left it.
TEST(WindowProcedure, AKeyLetGoWhileAltIsDownDoesNotStayHeld) {
    ShellRig rig;
    rig.press('W');
    ASSERT_TRUE(rig.main->keys().held('W'));
    rig.send(plat::Event::keyUp('W', true));
    EXPECT_FALSE(rig.main->keys().held('W'));
}

// Key releases go elsewhere once the focus is lost, so both the held and the pressed state are
// cleared, along with slider and window drags.
TEST(WindowProcedure, LosingTheFocusReleasesTheMouseAndForgetsTheKeys) {
    ShellRig rig;
    rig.main->setMouseCapture(true);
    rig.press('W');
    rig.scene.photo.sliderDragging = true;
    rig.window.dragging = true;
    rig.send(plat::Event::activated(false));
    rig.send(plat::Event::simple(plat::EventKind::FocusLost));
    EXPECT_FALSE(rig.main->mouseCaptured());
    EXPECT_FALSE(rig.main->keys().held('W'));
    EXPECT_FALSE(rig.main->keys().pressed('W'));
    EXPECT_FALSE(rig.scene.photo.sliderDragging);
    EXPECT_FALSE(rig.window.dragging);
    EXPECT_TRUE(rig.main->appInactive());
}

TEST(WindowProcedure, MovingOrSizingACapturedWindowConfinesTheCursorAgain) {
    ShellRig rig;
    rig.send(plat::Event::simple(plat::EventKind::Move));
    EXPECT_EQ(rig.window.captureCalls, 0u);
    rig.main->setMouseCapture(true);
    rig.send(plat::Event::simple(plat::EventKind::Move));
    rig.send(plat::Event::resized(800, 600));
    // One capture comes from setMouseCapture, one from the move and one from the resize; the first
    // move, made without capture, adds none.
    EXPECT_EQ(rig.window.captureCalls, 3u);
}

// The shell stays inactive between the two activation events, and applyDisplayMode does nothing in
// that time. Otherwise the game would take the display back while another program is in front.
// Activation restores the window and makes the second exclusive request.
TEST(WindowProcedure, DeactivationInExclusiveFullscreenGivesTheDesktopBackAndActivationSwitchesAgain) {
    ShellRig rig;
    rig.scene.menu.display_mode = 2;
    rig.main->applyDisplayMode();
    ASSERT_EQ(rig.window.exclusiveRequests.size(), 1u);

    rig.send(plat::Event::activated(false));
    EXPECT_FALSE(rig.window.exclusive.has_value());
    EXPECT_TRUE(rig.window.isMinimized());
    rig.main->applyDisplayMode();
    EXPECT_EQ(rig.window.exclusiveRequests.size(), 1u) << "nothing is applied while inactive";

    rig.send(plat::Event::activated(true));
    EXPECT_FALSE(rig.window.isMinimized());
    EXPECT_EQ(rig.window.exclusiveRequests.size(), 2u);
    EXPECT_TRUE(rig.window.exclusive.has_value());
}

TEST(WindowProcedure, DeactivationOutsideExclusiveFullscreenLeavesTheWindowAlone) {
    ShellRig rig;
    rig.scene.menu.display_mode = 1;
    rig.send(plat::Event::activated(false));
    EXPECT_FALSE(rig.window.isMinimized());
    EXPECT_EQ(rig.window.minimizeCalls, 0u);
}

// The new monitor lies to the right of the first one. The list grows to two, but the borderless
// window is placed over the first monitor again.
TEST(WindowProcedure, ADisplayChangeListsTheMonitorsAgainAndReappliesTheMode) {
    ShellRig rig;
    rig.scene.menu.display_mode = 1;
    rig.displays.displays.push_back(plat::FakeDisplays::monitor(1, "Side", {1920, 0, 3200, 1024}, false));
    rig.send(plat::Event::simple(plat::EventKind::DisplayChange));
    EXPECT_EQ(rig.scene.menu.monitors.size(), 2u);
    ASSERT_FALSE(rig.window.placements.empty());
    EXPECT_EQ(rig.window.placements.back().outer, (plat::ScreenRect{0, 0, 1920, 1080}));
}

// Only a windowed window takes the suggested rectangle as it is. In borderless mode the event
// leads to a popup placement instead.
TEST(WindowProcedure, ADpiChangeMovesAWindowedWindowToTheSuggestedPlace) {
    ShellRig rig;
    rig.send(plat::Event::dpiChange({100, 100, 900, 700}));
    ASSERT_EQ(rig.window.placements.size(), 1u);
    EXPECT_EQ(rig.window.placements[0].outer, (plat::ScreenRect{100, 100, 900, 700}));
    rig.scene.menu.display_mode = 1;
    rig.send(plat::Event::dpiChange());
    EXPECT_EQ(rig.window.placements.back().style, plat::WindowStyle::Popup);
}

TEST(WindowProcedure, APaintEventDrawsAFrame) {
    ShellRig rig;
    rig.send(plat::Event::simple(plat::EventKind::Paint));
    EXPECT_EQ(rig.painter.draws, 1);
    EXPECT_EQ(rig.window.presentCalls, 1u);
}

}  // namespace
}  // namespace morvath::app

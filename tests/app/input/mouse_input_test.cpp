/*
 * Sends made-up platform events through a shell rig and checks where the main window routes them:
 * to the player's view, the photo camera, the menu services, the key tables or the depth slider.
 * The event tests set the mode straight on rig.scene, send events, then read the scene back or
 * compare rig.services.calls, which logs the menu calls in order. Mouse capture matters most in
 * play: without it raw motion and the wheel leave the game alone, and the first left click is
 * spent on taking it. The slider's geometry is also checked directly through its free functions.
 */
#include <gtest/gtest.h>

#include "app/input/photo_slider.h"
#include "app/shell_rig.h"
#include "original/player/carried_loot.h"
#include "platform/window/virtual_keys.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;
using testing::LoadedShellRig;
using testing::ShellRig;

// Yaw lives on a circle of 4096 units and wraps, while pitch is clamped. From yaw 4090, a dx of 2
// at sensitivity 3 adds 6 and lands on 4096, which is 0. From pitch -900, a dy of 10 would give
// -930 and stops at -910. Moving down lowers the pitch unless invert is set.
TEST(MouseLook, RawMotionTurnsByCountsTimesSensitivity) {
    struct Case {
        const char* name;
        bool photo;
        bool invert;
        std::int32_t yaw, pitch;
        std::int32_t dx, dy;
        std::int32_t expectedYaw, expectedPitch;
    } cases[] = {
        {"sensitivity 3: (+10, +5) turns +30 and tilts -15", false, false, 100, 0, 10, 5, 130, -15},
        {"invert tilts the other way", false, true, 100, 0, 10, 5, 130, 15},
        {"the yaw wraps past 4095", false, false, 4090, 0, 2, 0, 0, 0},
        {"the yaw wraps below 0", false, false, 3, 0, -2, 0, 4093, 0},
        {"the pitch stops at -910", false, false, 0, -900, 0, 10, 0, -910},
        {"the pitch stops at +910", false, false, 0, 900, 0, -10, 0, 910},
        {"photo mode stops at -1800", true, false, 0, -1790, 0, 10, 0, -1800},
        {"photo mode stops at +1800", true, false, 0, 1790, 0, -10, 0, 1800},
    };
    for (const auto& c : cases) {
        ShellRig rig;
        rig.scene.menu.sensitivity = 3;
        rig.scene.menu.invert = c.invert;
        rig.scene.photo.active = c.photo;
        rig.main->setMouseCapture(true);
        // The references pick the angles the mode should turn, so one table serves both the
        // player's view and the photo camera. They must be bound after the rig exists and are
        // written before the event is sent.
        std::int32_t& yaw = c.photo ? rig.scene.photo.yaw : rig.scene.playerYaw;
        std::int32_t& pitch = c.photo ? rig.scene.photo.pitch : rig.scene.playerPitch;
        yaw = c.yaw;
        pitch = c.pitch;
        rig.send(plat::Event::rawMotion(c.dx, c.dy));
        EXPECT_EQ(yaw, c.expectedYaw) << c.name;
        EXPECT_EQ(pitch, c.expectedPitch) << c.name;
    }
}

// Each case breaks one condition for being in play and leaves the rest as the rig sets them up, so
// a failure names the condition that no longer holds motion back.
TEST(MouseLook, RawMotionChangesNothingWhileTheGameIsNotInPlay) {
    struct Case {
        const char* name;
        void (*set)(ShellRig&);
    } cases[] = {
        {"not captured", [](ShellRig& r) { r.main->setMouseCapture(false); }},
        {"a menu is open", [](ShellRig& r) { r.scene.menu.menuOpen = true; }},
        {"the brief is up", [](ShellRig& r) { r.scene.mission.briefShowing = 1; }},
        {"the mission-complete prompt is up", [](ShellRig& r) { r.scene.missionPassed = true; }},
        {"the exit fade runs", [](ShellRig& r) { r.scene.exitFadeActive = true; }},
    };
    for (const auto& c : cases) {
        ShellRig rig;
        // Capture comes before the case's own change, because the first case takes it away again
        // and the others must not pass merely for lack of it.
        rig.main->setMouseCapture(true);
        c.set(rig);
        rig.send(plat::Event::rawMotion(50, 50));
        EXPECT_EQ(rig.scene.playerYaw, 0) << c.name;
        EXPECT_EQ(rig.scene.playerPitch, 0) << c.name;
    }
}

// The capturing click must not reach the key tables, or the click that brings the player into the
// game would also fire. After the release, the second press is both held and newly pressed.
TEST(MouseButtons, TheFirstClickOnlyCapturesAndTheNextOneFires) {
    ShellRig rig;
    rig.send(plat::Event::buttonDown(vk::kLeftButton, 10, 10));
    EXPECT_TRUE(rig.main->mouseCaptured());
    EXPECT_FALSE(rig.main->keys().held(vk::kLeftButton));
    rig.send(plat::Event::buttonUp(vk::kLeftButton, 10, 10));
    rig.send(plat::Event::buttonDown(vk::kLeftButton, 10, 10));
    EXPECT_TRUE(rig.main->keys().held(vk::kLeftButton));
    EXPECT_TRUE(rig.main->keys().pressed(vk::kLeftButton));
    rig.send(plat::Event::buttonUp(vk::kLeftButton, 10, 10));
    EXPECT_FALSE(rig.main->keys().held(vk::kLeftButton));
}

// In play these buttons are recorded like keys, even though the mouse was never captured here.
// With a menu open the press goes to the menu as a key code, 4 being the middle button, and stays
// out of the key tables so that it is not still held when the menu closes.
TEST(MouseButtons, RightAndMiddleGoToAnOpenMenuAndAreHeldInPlay) {
    ShellRig rig;
    rig.send(plat::Event::buttonDown(vk::kRightButton));
    EXPECT_TRUE(rig.main->keys().pressed(vk::kRightButton));
    rig.send(plat::Event::buttonUp(vk::kRightButton));
    EXPECT_FALSE(rig.main->keys().held(vk::kRightButton));
    rig.scene.menu.menuOpen = true;
    rig.send(plat::Event::buttonDown(vk::kMiddleButton));
    EXPECT_EQ(rig.services.calls, (testing::CallLog{"menuHandleKey 4", "runMenuCommand 0"}));
    EXPECT_FALSE(rig.main->keys().held(vk::kMiddleButton));
}

// Menu clicks are given in picture coordinates together with the picture's size. At 4:3 the width
// is 800 * 4 / 3 = 1066, rounded down, the left bar is (1280 - 1066) / 2 = 107, and window x 200
// becomes 200 - 107 = 93. The click does not capture the mouse.
TEST(MouseButtons, AClickWithAMenuOpenClicksTheMenuAtTheViewportPosition) {
    ShellRig rig;  // client 1280 x 800
    rig.scene.menu.menuOpen = true;
    rig.scene.menu.aspect = 1;  // 4:3: a 1066 x 800 picture from x 107
    // The number set here comes back in the log as the argument of runMenuCommand, which shows
    // that the result of the click is passed on.
    rig.services.nextCommand = 3;
    rig.send(plat::Event::buttonDown(vk::kLeftButton, 200, 300));
    EXPECT_EQ(rig.services.calls, (testing::CallLog{"menuClick 93 300 1066 800", "runMenuCommand 3"}));
    EXPECT_FALSE(rig.main->mouseCaptured());
}

TEST(MouseButtons, ClicksAreIgnoredDuringReplayPlaybackAndUnderAMovie) {
    ShellRig rig;
    rig.scene.replayPlayingBack = true;
    rig.send(plat::Event::buttonDown(vk::kLeftButton));
    EXPECT_FALSE(rig.main->mouseCaptured());
    // Playback is switched off before the movie is queued, so the second half shows that a waiting
    // movie blocks clicks on its own.
    rig.scene.replayPlayingBack = false;
    rig.scene.movieQueue.push_back("INTRO");
    rig.send(plat::Event::buttonDown(vk::kLeftButton));
    rig.send(plat::Event::buttonDown(vk::kRightButton));
    EXPECT_FALSE(rig.main->mouseCaptured());
    EXPECT_FALSE(rig.main->keys().held(vk::kRightButton));
}

// Both moves reach menuHover, but command 0 follows just the second, where the services report a
// changed selection. Without that condition each pixel of movement would run it.
TEST(PointerMoves, HoverRunsTheMoveSoundOnlyWhenTheSelectionChanged) {
    ShellRig rig;
    rig.scene.menu.padInputActive = true;
    rig.scene.menu.menuOpen = true;
    rig.send(plat::Event::mouseMove(40, 50));
    rig.services.hoverChanges = true;
    rig.send(plat::Event::mouseMove(41, 50));
    EXPECT_EQ(rig.services.calls,
              (testing::CallLog{"menuHover 40 50 1280 800", "menuHover 41 50 1280 800", "runMenuCommand 0"}));
    EXPECT_FALSE(rig.scene.menu.padInputActive);
}

TEST(PointerMoves, DraggingOnTheFovRowOfTheGraphicsScreenClicks) {
    ShellRig rig;  // 800 lines: rows 29 high, the FOV row from 160 + 116 = 276 to 304
    Menu& menu = rig.scene.menu;
    menu.menuOpen = true;
    menu.screen = "graphics";
    menu.selectedRow = 4;
    // The button state is set directly, since sending a button-down with the menu open would
    // itself log a menuClick and upset the expected calls.
    rig.main->keys().leftButtonDown = true;
    rig.send(plat::Event::mouseMove(500, 276));
    rig.send(plat::Event::mouseMove(500, 304));
    // Row 4 starts at 160 + 4 * 29 = 276 and is 29 lines high, so 304 is its last line. At 305 the
    // pointer has left the row and the move is a plain hover again, although the button is still
    // down.
    rig.send(plat::Event::mouseMove(500, 305));
    EXPECT_EQ(rig.services.calls, (testing::CallLog{"menuClick 500 276 1280 800", "runMenuCommand 0",
                                                    "menuClick 500 304 1280 800", "runMenuCommand 0",
                                                    "menuHover 500 305 1280 800"}));
}

TEST(PointerMoves, OnlyARealMoveHidesTheControllerHints) {
    ShellRig rig;
    // Gives the window a last position to compare with before the pad flag is set. The next event
    // repeats it, so the flag must survive, and a change of one pixel is enough to clear it.
    rig.send(plat::Event::mouseMove(5, 5));
    rig.scene.menu.padInputActive = true;
    rig.send(plat::Event::mouseMove(5, 5));
    EXPECT_TRUE(rig.scene.menu.padInputActive) << "the same position again";
    rig.send(plat::Event::mouseMove(6, 5));
    EXPECT_FALSE(rig.scene.menu.padInputActive);
}

TEST(PhotoSlider, GeometryFollowsThePictureHeight) {
    // 720 lines: scale 2, track 420, the row from 34 + 66 - 6 = 94 to 54 + 6 + 66 = 126, x 8..440.
    EXPECT_TRUE(onDepthSlider(8, 94, 1280, 720));
    EXPECT_TRUE(onDepthSlider(440, 126, 1280, 720));
    EXPECT_FALSE(onDepthSlider(7, 100, 1280, 720));
    EXPECT_FALSE(onDepthSlider(441, 100, 1280, 720));
    EXPECT_FALSE(onDepthSlider(100, 93, 1280, 720));
    EXPECT_FALSE(onDepthSlider(100, 127, 1280, 720));
    EXPECT_EQ(depthSliderPercent(14, 1280, 720), 0u);
    // The track starts at x 14, so 224 is 210 units into 420, or 50 percent. Positions before the
    // start or past the end are clamped to 0 and 100 instead of giving values out of range.
    EXPECT_EQ(depthSliderPercent(224, 1280, 720), 50u);
    EXPECT_EQ(depthSliderPercent(5, 1280, 720), 0u);
    EXPECT_EQ(depthSliderPercent(900, 1280, 720), 100u);
    // A narrow picture shortens the track: 200 - 28 = 172; 14 + 86 = 100 is halfway.
    EXPECT_EQ(depthSliderPercent(100, 200, 360), 50u);
    // A short picture keeps the scale at 1: track 210.
    EXPECT_EQ(depthSliderPercent(14 + 105, 800, 300), 50u);
    // One unit of 210 is 0.48 percent and two units are 0.95, so the pair pins rounding to the
    // nearest percent where truncation would give 0 for both.
    EXPECT_EQ(depthSliderPercent(15, 800, 300), 0u) << "0.48 rounds down";
    EXPECT_EQ(depthSliderPercent(16, 800, 300), 1u) << "0.95 rounds up";
}

TEST(PhotoSlider, AltDragOnTheSliderSetsTheDepthOfField) {
    ShellRig rig;  // client 1280 x 800: scale 2.22, track 466, the row from 102 to 137
    PhotoModeState& photo = rig.scene.photo;
    photo.active = true;
    photo.sliderMode = true;
    // The press itself sets the value, before any move: 14 + 466 / 2 = 247 is the middle of the
    // track.
    rig.send(plat::Event::buttonDown(vk::kLeftButton, 247, 120));
    EXPECT_TRUE(photo.sliderDragging);
    EXPECT_TRUE(rig.window.dragging);
    EXPECT_EQ(photo.dofPercent, 50u);
    rig.send(plat::Event::mouseMove(480, 300));  // off the row, still dragging
    EXPECT_EQ(photo.dofPercent, 100u);
    rig.send(plat::Event::buttonUp(vk::kLeftButton, 480, 300));
    EXPECT_FALSE(photo.sliderDragging);
    EXPECT_FALSE(rig.window.dragging);
    // At x 14 a live drag would set 0 percent, so a depth still at 100 proves that the release
    // ended it.
    rig.send(plat::Event::mouseMove(14, 100));
    EXPECT_EQ(photo.dofPercent, 100u) << "no drag, no change";

    photo.guidesVisible = false;
    rig.send(plat::Event::buttonDown(vk::kLeftButton, 247, 120));
    EXPECT_FALSE(photo.sliderDragging) << "the slider is hidden with the guides";
    EXPECT_FALSE(rig.main->mouseCaptured()) << "a slider-mode click never captures";
}

// One wheel notch is 120. The speed stays at 4 when turned down and at 120 when turned up by two
// notches, so both ends of the range hold, and a change in between announces itself in the banner
// for 45 frames.
TEST(Wheel, InPhotoModeItSetsTheCameraSpeedWithinItsLimits) {
    ShellRig rig;
    PhotoModeState& photo = rig.scene.photo;
    photo.active = true;
    photo.speed = 4.0;
    rig.send(plat::Event::wheel(-120));
    EXPECT_EQ(photo.speed, 4.0);
    rig.send(plat::Event::wheel(120));
    EXPECT_EQ(photo.speed, 8.0);
    EXPECT_EQ(photo.bannerText, L"Camera Speed: 8");
    EXPECT_EQ(photo.bannerFrames, 45u);
    photo.speed = 120.0;
    rig.send(plat::Event::wheel(240));
    EXPECT_EQ(photo.speed, 120.0);
}

TEST(Wheel, InPlayItCyclesTheWeaponsBackwardAwayFromThePlayer) {
    LoadedShellRig rig;
    Scene& scene = rig.scene;
    using original::CarriedLootLayout;
    // The rig's carried loot is given two guns, so that the wheel has something to move between.
    original::CarriedLoot(scene.image())
        .setFlags(static_cast<std::uint16_t>(CarriedLootLayout::kOwnsPistol | CarriedLootLayout::kOwnsShotgun));
    rig.send(plat::Event::wheel(-120));
    EXPECT_EQ(scene.weapons.weapon, 0u) << "not captured";
    rig.main->setMouseCapture(true);
    rig.send(plat::Event::wheel(-120));
    EXPECT_EQ(scene.weapons.weapon, 1u);
    // The banner must carry the name of the weapon just chosen, so the selection has to change
    // before the text is built.
    EXPECT_EQ(scene.banner.text, scene.weapons.weaponName());
    EXPECT_EQ(scene.banner.countdown, 45u);
    rig.send(plat::Event::wheel(120));
    EXPECT_EQ(scene.weapons.weapon, 0u);
}

}  // namespace
}  // namespace morvath::app

/*
 * Checks what hand-built pad states do to the menu, the scene, the window and the pad's motors.
 * Each test makes a PadCommandRig, builds a GamepadState with state() and passes it through run(),
 * so no real device or polling is involved after the set-up. Keys meant for the menu are recorded
 * by the service double instead of being carried out, and time moves only when a test advances the
 * rig's clock. The rumble tests work differently: they take notes, change the scene by hand and
 * let the commands compare. The photo camera test calls the camera movement directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input/gamepad_commands.h"
#include "app/shell_rig.h"
#include "frame/photo_mode.h"
#include "frontend/menu_navigation.h"
#include "original/player/carried_loot.h"
#include "platform/input/fake_pad_source.h"
#include "platform/window/virtual_keys.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;
using original::CarriedLoot;
using original::CarriedLootLayout;
using plat::FakePadSource;
using testing::LoadedShellRig;

// The one is widened to 64 bits before the shift because button codes go past 31: bit(33) is used
// below, and shifting a 32-bit value that far is undefined.
constexpr std::uint64_t bit(std::uint32_t code) { return std::uint64_t{1} << code; }

// The gamepad commands on the loaded level, in play, with a connected pad.
struct PadCommandRig : LoadedShellRig {
    // The order counts: the pad is plugged into the fake source before init and poll, because poll
    // opens it, and the rumble tests need an opened pad to send to.
    PadCommandRig() {
        playing();
        main->setMouseCapture(true);
        pad = pads.plugIn();
        gamepad.init();
        gamepad.poll(0.18, true);  // opens the pad
    }

    // A pass with a pad state of held and newly pressed buttons and actions.
    GamepadState state(std::uint64_t pressedButtons = 0, std::uint32_t pressedActions = 0,
                       std::uint32_t heldActions = 0) const {
        // Buttons given here are both held and newly pressed. A button that is only held has to be
        // added to buttons afterwards, as the photo mode chord does. Called without arguments, it
        // gives a connected pad at rest.
        GamepadState s;
        s.connected = true;
        s.buttons = s.pressedButtons = pressedButtons;
        s.actions = heldActions | pressedActions;
        s.pressedActions = pressedActions;
        return s;
    }
    // Stores the connection state after the pass, so the next pass can see a change. A test for
    // unplugging therefore needs one connected pass first.
    void run(GamepadState s, double dt = 1.0 / 60.0, bool focused = true) {
        commands.runGamepadPass(s, dt, focused);
        commands.padWasConnected = s.connected;
    }
    // The keys the pad sent to the menu.
    std::vector<std::string> menuKeys() const { return services.named("menuHandleKey"); }

    // Declared in order of use: gamepad refers to pads, and commands refers to gamepad, so each
    // must exist before the next is built.
    FakePadSource pads;
    std::int32_t pad = 0;
    Gamepad gamepad{pads};
    GamepadCommands commands{scene, *main, gamepad, services, clock};
};

TEST(GamepadCommands, PullingThePadOutInPlayPausesOnce) {
    PadCommandRig rig;
    rig.run(rig.state());
    // A default GamepadState is not connected. The first such pass follows a connected one and
    // pauses; on the second the stored state is already disconnected, so there is no change to act
    // on.
    GamepadState gone;
    rig.run(gone);
    EXPECT_TRUE(rig.scene.menu.menuOpen);
    EXPECT_EQ(rig.scene.menu.screen, "pause");
    EXPECT_EQ(rig.scene.menu.statusText, L"Controller disconnected");
    rig.run(gone);
    EXPECT_TRUE(rig.menuKeys().empty()) << "while it stays out nothing more is sent";

    // Not while a menu or the mission brief is up.
    for (const bool brief : {false, true}) {
        // Each case gets a fresh rig with a connected pass of its own, so the loss is a real
        // change and only the brief or the menu holds the message back.
        PadCommandRig other;
        if (brief) {
            other.scene.mission.briefShowing = 1;
        } else {
            openPause(other.scene.menu);
            other.scene.menu.statusText.clear();
        }
        other.run(other.state());
        other.run(gone);
        EXPECT_EQ(other.scene.menu.statusText, L"") << brief;
    }
}

TEST(GamepadCommands, AHeldMenuDirectionRepeatsAfter350MsThenEvery110Ms) {
    PadCommandRig rig;
    openMain(rig.scene.menu, false);
    const std::uint32_t down = padaction::kMenuDown;
    std::vector<std::uint64_t> sentAt;
    // One pass every 10 ms with the direction held throughout. It is sent at 0, after the 350 ms
    // delay, and then at 350 + 110 = 460, 570 and 680; the next would be due at 790, past the end
    // of the loop.
    for (std::uint64_t t = 0; t <= 700; t += 10) {
        const std::size_t before = rig.menuKeys().size();
        rig.run(rig.state(0, 0, down));
        if (rig.menuKeys().size() != before) sentAt.push_back(t);
        rig.clock.advance(10);
    }
    EXPECT_EQ(sentAt, (std::vector<std::uint64_t>{0, 350, 460, 570, 680}));
    EXPECT_EQ(rig.menuKeys().back(), "menuHandleKey " + std::to_string(vk::kDown));

    // Another direction starts over at once; up wins over the others.
    rig.services.calls.clear();
    // The clock stands at 710 ms, before the held direction's next repeat at 790, so the key seen
    // here comes from the change of direction and not from the repeat timer.
    rig.run(rig.state(0, 0, padaction::kMenuUp | padaction::kMenuLeft));
    EXPECT_EQ(rig.menuKeys(), (std::vector<std::string>{"menuHandleKey " + std::to_string(vk::kUp)}));
}

TEST(GamepadCommands, MenuButtonsAreEnterEscapeAndHelp) {
    PadCommandRig rig;
    openMain(rig.scene.menu, false);
    // Enter comes from the accept action, the other two from the buttons themselves. 13, 27 and
    // 112 are the virtual keys Enter, Escape and F1.
    rig.run(rig.state(bit(0), padaction::kAccept));
    rig.run(rig.state(bit(6)));           // start
    rig.run(rig.state(bit(3)));           // north on "main"
    EXPECT_EQ(rig.menuKeys(), (std::vector<std::string>{"menuHandleKey 13", "menuHandleKey 27", "menuHandleKey 112"}));
}

TEST(GamepadCommands, WhileRebindingEastCancelsAndAnyOtherButtonIsAssigned) {
    PadCommandRig rig;
    openMain(rig.scene.menu, false);
    rig.scene.menu.padRebindAction = 2;
    // Two buttons go down in one pass. Cancelling takes precedence, so button 5 is not assigned.
    // The Escape is only recorded, which leaves padRebindAction set for the second half of the
    // test.
    rig.run(rig.state(bit(1) | bit(5)));
    EXPECT_EQ(rig.services.calls, (testing::CallLog{"menuHandleKey 27", "runMenuCommand 0"}));
    rig.services.calls.clear();
    rig.run(rig.state(bit(33) | bit(20)));
    EXPECT_EQ(rig.services.calls, (testing::CallLog{"menuAssignPadButton 20"})) << "the lowest button pressed";
}

TEST(GamepadCommands, InPlayThePadPausesCyclesWeaponsAndLatchesTheGrenade) {
    PadCommandRig rig;
    rig.scene.weapons.selectWeapon(0);
    rig.run(rig.state(0, padaction::kGrenade));
    EXPECT_TRUE(rig.commands.grenadeLatch);
    // Pause and grenade arrive together; the pass opens the pause menu. The Use check below needs
    // a rig of its own because this one now has a menu open.
    rig.run(rig.state(0, padaction::kPause | padaction::kGrenade));
    EXPECT_EQ(rig.scene.menu.screen, "pause") << "Pause acts alone";
    EXPECT_TRUE(rig.scene.menu.menuOpen);

    PadCommandRig use;
    use.run(use.state(bit(2), padaction::kUse));
    EXPECT_TRUE(use.scene.useRequest) << "Use is the Use key";
    EXPECT_TRUE(use.scene.menu.padInputActive) << "a synthetic key keeps the pad's hints";
}

TEST(GamepadCommands, ViewOrRightStickEntersPhotoModeWhereTheButtonsWorkTheCamera) {
    PadCommandRig rig;
    rig.run(rig.state(bit(8)));
    ASSERT_TRUE(rig.scene.photo.active);
    const PhotoModeState& photo = rig.scene.photo;
    const std::uint32_t filter = photo.filter;
    // The filter advances by one and wraps at kPhotoFilterCount, so the check holds from whatever
    // filter the mode starts with.
    rig.run(rig.state(bit(2)));  // west
    EXPECT_EQ(photo.filter, (filter + 1) % kPhotoFilterCount);
    EXPECT_EQ(photo.bannerFrames, 60u);
    rig.run(rig.state(bit(14)));  // d-pad right
    EXPECT_EQ(photo.fov, 75.0);
    EXPECT_EQ(photo.bannerText, L"FOV: 75\u00B0");
    rig.scene.photo.dofPercent = 50;
    GamepadState chord = rig.state(bit(13));
    // View goes into buttons only, since a button passed to state() would also count as newly
    // pressed. With it held, button 13 lowers the blur from 50 to 45 and leaves the field of view
    // alone.
    chord.buttons |= bit(4);  // view held
    rig.run(chord);
    EXPECT_EQ(photo.dofPercent, 45u);
    EXPECT_EQ(photo.fov, 75.0) << "the chord is not the field of view";
    rig.run(rig.state(0, padaction::kBack));
    EXPECT_FALSE(photo.active) << "Back leaves photo mode";
}

TEST(GamepadCommands, SmallStickDeflectionsAccumulateIntoTurns) {
    PadCommandRig rig;
    rig.scene.playerYaw = 100;
    GamepadState s = rig.state();
    s.rightX = 0.1f;  // 0.01 x 3 x 360 / 60 = 0.18 units a pass
    for (int i = 0; i < 5; ++i) rig.run(s);
    EXPECT_EQ(rig.scene.playerYaw, 100) << "0.9 units so far";
    rig.run(s);
    EXPECT_EQ(rig.scene.playerYaw, 101);
    // The sixth pass brought the sum to 1.08: one unit was applied and 0.08 kept. Adding -18 gives
    // -17.92, of which the whole part, -17, is applied, so yaw ends at 84.
    s.rightX = -1.0f;  // a full left turn: 18 units
    rig.run(s);
    EXPECT_EQ(rig.scene.playerYaw, 101 - 17) << "the carried 0.08 offsets the turn";

    // Pitch is clamped and inverted on request.
    s = rig.state();
    s.rightY = 1.0f;
    rig.scene.playerPitch = 0;
    // A pass of ten seconds turns far beyond the limit, so the result shows the clamp at -910. The
    // inverted pass then crosses the whole range and stops at 910.
    rig.run(s, 10.0);
    EXPECT_EQ(rig.scene.playerPitch, -910);
    rig.scene.menu.padInvert = true;
    rig.run(s, 10.0);
    EXPECT_EQ(rig.scene.playerPitch, 910);
}

TEST(GamepadCommands, AUsablePadInPlayKeepsTheMouseCaptured) {
    PadCommandRig rig;
    rig.main->setMouseCapture(false);
    rig.run(rig.state());
    EXPECT_TRUE(rig.main->mouseCaptured());
    rig.main->setMouseCapture(false);
    // The last argument says the window is not focused; taking the mouse then would pull it away
    // from another program.
    rig.run(rig.state(), 1.0 / 60.0, false);
    EXPECT_FALSE(rig.main->mouseCaptured()) << "not while another window is in front";
}

TEST(GamepadCommands, AfterAStepDamageWinsOverExplosivesWhichWinOverShots) {
    // One row per event or mix of events. The first two numbers of expected are the motor
    // strengths, the third the length in milliseconds. Rows with several causes show the
    // precedence: the grenade row also fires weapon 1, whose shot alone would give {32112, 29818,
    // 150}, yet the grenade's values are expected.
    struct Case {
        const char* name;
        bool hurt, armourHit, explosive, shot;
        std::uint32_t weapon;
        FakePadSource::RumbleCall expected;
    } cases[] = {
        {"a pistol shot", false, false, false, true, 0, {9174, 18349, 75}},
        {"a shotgun shot", false, false, false, true, 1, {32112, 29818, 150}},
        {"a flamethrower burst", false, false, false, true, 4, {5504, 9174, 75}},
        {"a grenade thrown", false, false, true, true, 1, {27524, 36699, 140}},
        {"damage in the same step as a shot", true, false, false, true, 1, {32112, 18349, 150}},
        {"armour hit", false, true, true, false, 0, {32112, 18349, 150}},
    };
    for (const Case& c : cases) {
        PadCommandRig rig;
        const CarriedLoot loot(rig.scene.image());
        loot.setHealth(80);
        loot.setArmour(50);
        loot.setWord(CarriedLootLayout::kGrenades, 3);
        rig.scene.weapons.weapon = c.weapon;
        rig.run(rig.state());
        // Drops whatever the set-up pass may have sent, so the size check below counts only the
        // rumble of the step.
        rig.pads.rumbles.clear();
        // No simulation step runs. The notes hold the state before, the lines below change it as a
        // step would (health 80 to 70, armour 50 to 40, grenades 3 to 2, one more shot), and
        // rumbleAfterStep works from the difference.
        const StepNotes before = rig.commands.noteBeforeStep();
        if (c.hurt) loot.setHealth(70);
        if (c.armourHit) loot.setArmour(40);
        if (c.explosive) loot.setWord(CarriedLootLayout::kGrenades, 2);
        if (c.shot) ++rig.scene.enemies->shotsFired;
        rig.commands.rumbleAfterStep(before);
        ASSERT_EQ(rig.pads.rumbles.size(), 1u) << c.name;
        EXPECT_EQ(rig.pads.rumbles[0], c.expected) << c.name;
    }
}

TEST(GamepadCommands, NoStepRumbleWhileAMenuIsOpenOrVibrationIsOff) {
    // The same shot would rumble in play; variant 0 turns the strength down to 0 and variant 1
    // opens the pause menu. Either one alone must be enough to keep the motors still.
    for (const int variant : {0, 1}) {
        PadCommandRig rig;
        rig.run(rig.state());
        if (variant == 0) rig.scene.menu.padVibration = 0;
        if (variant == 1) openPause(rig.scene.menu);
        rig.pads.rumbles.clear();
        const StepNotes before = rig.commands.noteBeforeStep();
        ++rig.scene.enemies->shotsFired;
        rig.commands.rumbleAfterStep(before);
        EXPECT_TRUE(rig.pads.rumbles.empty()) << variant;
    }
}

TEST(GamepadCommands, TheVibrationTestRunsItsCourseAndReportsAPadThatCannotRumble) {
    PadCommandRig rig;
    openMain(rig.scene.menu, false);
    rig.scene.menu.padVibration = 100;
    // A request flag: the pass that starts the test clears it, so later passes do not start it
    // again.
    rig.scene.menu.testVibration = true;
    rig.run(rig.state());
    EXPECT_EQ(rig.pads.rumbles.back(), (FakePadSource::RumbleCall{32767, 52428, 250}));
    EXPECT_FALSE(rig.scene.menu.testVibration);
    rig.clock.advance(100);
    rig.run(rig.state());
    EXPECT_EQ(rig.pads.rumbles.size(), 1u) << "held for 250 ms although a menu is open";
    // Now 300 ms after the start and past the 250 ms length, so this pass sends the stop, a call
    // with all zeros.
    rig.clock.advance(200);
    rig.run(rig.state());
    EXPECT_EQ(rig.pads.rumbles.back(), (FakePadSource::RumbleCall{0, 0, 0})) << "then stopped";

    // The pad stays connected but refuses the rumble, so the failure has to reach the player as a
    // status text.
    rig.pads.pad(rig.pad).rumbleWorks = false;
    rig.scene.menu.testVibration = true;
    rig.run(rig.state());
    EXPECT_EQ(rig.scene.menu.statusText, L"Vibration is unavailable on this controller connection");
}

TEST(GamepadCommands, ThePadNameAndLayoutReachTheMenu) {
    PadCommandRig rig;
    // The name is UTF-8: the bytes C3 A9 must become the single character U+00E9 and not two.
    rig.pads.pad(rig.pad).name = "Manette \xC3\xA9lite";
    GamepadState s = rig.state();
    s.playstationLayout = true;
    rig.run(s);
    EXPECT_EQ(rig.scene.menu.controllerName, L"Manette \u00E9lite");
    EXPECT_EQ(rig.scene.menu.padFamily, 1);
    // Button 0 is pressed on purpose: even real input must not bring the hints back while the
    // controller setting is off.
    rig.scene.menu.controller = false;
    rig.run(rig.state(bit(0)));
    EXPECT_FALSE(rig.scene.menu.padInputActive) << "a pad switched off in the settings shows no hints";
}

// Calls movePhotoCamera directly, with an empty pad state where only the keys should count.
// Starting from the origin with yaw 0, each check reads the sum of all movement so far.
TEST(PhotoCamera, MovesWithTheKeysAndThePadFromItsOwnView) {
    PadCommandRig rig;
    enterPhotoMode(rig.scene);
    PhotoModeState& photo = rig.scene.photo;
    photo.yaw = 0;
    photo.pitch = 0;
    photo.x = photo.y = photo.z = 0.0;
    const double dt = 1.0 / 30.0;  // one unit of speed per pass
    rig.send(plat::Event::keyDown(vk::letter('W')));
    rig.commands.movePhotoCamera(dt, {});
    EXPECT_NEAR(photo.z, photo.speed, 1e-9);
    // The first pass moved by one speed. With Shift the second adds 2.5 speeds, which gives the
    // 3.5 checked below.
    rig.send(plat::Event::keyDown(vk::kShift));
    rig.commands.movePhotoCamera(dt, {});
    EXPECT_NEAR(photo.z, photo.speed * 3.5, 1e-9);
    rig.send(plat::Event::keyUp(vk::kShift));
    rig.send(plat::Event::keyUp(vk::letter('W')));

    // 1024 units are a quarter turn, so a full turn is 4096. The keys were let go just before, so
    // only the pad moves the camera: half deflection gives half a speed along -x, and the trigger,
    // read as a button, a full speed upwards.
    photo.yaw = 1024;  // a quarter turn: forward is now -x
    GamepadState pad = rig.state();
    pad.leftY = 0.5f;
    pad.buttons = bit(kRightTriggerCode);  // rise
    rig.commands.movePhotoCamera(dt, pad);
    EXPECT_NEAR(photo.x, -0.5 * photo.speed, 1e-9);
    EXPECT_NEAR(photo.y, photo.speed, 1e-9);

    // One pass of 1/30 s with X held rolls the camera by 64 units from the 0 it entered with.
    rig.send(plat::Event::keyDown(vk::letter('X')));
    rig.commands.movePhotoCamera(dt, {});
    EXPECT_EQ(photo.roll, 64);
}

}  // namespace
}  // namespace morvath::app

/*
 * Drives a Gamepad through a scripted pad source and checks the state that each poll returns. A
 * test sets axes, buttons or the fake clock on the source, polls, and compares the connection
 * flag, the stick values and the button and action bits. The gamepad remembers what was down at
 * the previous poll, when it last searched and whether a rumble runs, so the order of polls is
 * part of what is tested. The last test repeats the main path over SDL2 with a virtual pad instead
 * of the fake.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "frontend/input/gamepad.h"
#include "platform/input/fake_pad_source.h"
#include "platform/input/sdl_pad_source.h"

namespace morvath {
namespace {

using plat::FakePadSource;
using plat::PadAxis;

// A pad source with one pad plugged in, and a gamepad over it that found the pad.
struct PadRig {
    PadRig() {
        pad = source.plugIn();
        gamepad.init();
    }
    GamepadState poll(bool active = true) { return gamepad.poll(0.18, active); }

    // Declared before the gamepad because members are built in this order and the gamepad is
    // constructed over the source. Destruction runs in reverse, so the source also outlives it.
    FakePadSource source;
    std::int32_t pad = 0;
    Gamepad gamepad{source};
};

// The length of the stick vector is rescaled, not each axis: (length - zone) / (1 - zone), cut off
// at 1. For 16384 the length is 0.5, and (0.5 - 0.18) / 0.82 gives 0.3902, within the tolerance of
// 0.3904. For 20000/20000 the length is 0.8632, which becomes 0.8332, and each axis gets 0.7071 of
// that, 0.5891. With the zone held to 0.9, 30000 gives (0.9156 - 0.9) / 0.1 = 0.156.
TEST(RadialDeadZone, NothingInsideTheZoneAndTheRestStretchedToTheRim) {
    struct Case {
        const char* name;
        std::int16_t x, y;
        double deadZone;
        float expectedX, expectedY;
    } cases[] = {
        {"half way out with 0.18", 16384, 0, 0.18, 0.3904f, 0.0f},
        {"inside the zone", 5000, 0, 0.18, 0.0f, 0.0f},
        {"on the rim", 32767, 0, 0.18, 1.0f, 0.0f},
        {"-32768 counts as -1", -32768, 0, 0.18, -1.0f, 0.0f},
        {"a zone of 0.95 acts as 0.9", 30000, 0, 0.95, 0.1556f, 0.0f},
        {"a negative zone acts as 0", 16384, 0, -0.5, 0.5f, 0.0f},
        {"radial: a diagonal keeps its direction", 20000, 20000, 0.18, 0.5891f, 0.5891f},
        {"radial: the corner is clamped to length 1", 32767, 32767, 0.18, 0.7071f, 0.7071f},
    };
    for (const auto& c : cases) {
        const auto [x, y] = applyRadialDeadZone(c.x, c.y, c.deadZone);
        EXPECT_NEAR(x, c.expectedX, 5e-4) << c.name;
        EXPECT_NEAR(y, c.expectedY, 5e-4) << c.name;
    }
}

// The left stick vector is about (0.5, 1.0) with length 1.118, so it is cut to length 1: 0.5 /
// 1.118 = 0.4472 and 1 / 1.118 = 0.8944. Y is negated for the left stick, while the right stick
// keeps the source's sign and reads +1 when pulled down.
TEST(Gamepad, SticksAreReadWithTheLeftStickUpPositive) {
    PadRig rig;
    rig.source.setAxis(rig.pad, PadAxis::LeftX, 16384);
    rig.source.setAxis(rig.pad, PadAxis::LeftY, -32767);  // pushed up
    rig.source.setAxis(rig.pad, PadAxis::RightY, 32767);  // pulled down
    const GamepadState state = rig.poll();
    EXPECT_TRUE(state.connected);
    EXPECT_NEAR(state.leftX, 0.4472f, 1e-3);
    EXPECT_NEAR(state.leftY, 0.8944f, 1e-3);
    EXPECT_NEAR(state.rightY, 1.0f, 1e-6);
    EXPECT_EQ(state.actions & padaction::kMenuUp, padaction::kMenuUp) << "the stick steers the menu too";
    EXPECT_EQ(state.actions & padaction::kMenuRight, 0u) << "0.45 right is not past 0.5";
}

// The threshold is exclusive: 6000 is still up and 6001 is down. The left and right triggers
// appear as button codes 32 and 33, so the mask needs a 64-bit one; shifting a plain int that far
// is undefined.
TEST(Gamepad, TriggersCountAsButtonsAbove6000) {
    PadRig rig;
    rig.source.setAxis(rig.pad, PadAxis::LeftTrigger, 6000);
    rig.source.setAxis(rig.pad, PadAxis::RightTrigger, 6001);
    const GamepadState state = rig.poll();
    EXPECT_EQ(state.buttons & (1ull << 32), 0u);
    EXPECT_NE(state.buttons & (1ull << 33), 0u);
    EXPECT_EQ(state.actions & padaction::kFire, padaction::kFire) << "Fire sits on the right trigger";
    EXPECT_EQ(state.actions & padaction::kGrenade, 0u);
}

TEST(Gamepad, SpareButtonsJoinTheirActionUntilTheyAreBound) {
    struct Case {
        const char* name;
        int button;
        std::uint32_t action;
    } cases[] = {
        {"north", 3, padaction::kNextWeapon},
        {"D-pad right", 14, padaction::kNextWeapon},
        {"D-pad left", 13, padaction::kPreviousWeapon},
        {"back", 4, padaction::kObjectives},
        {"touchpad", 20, padaction::kObjectives},
    };
    for (const auto& c : cases) {
        // A fresh rig for each case keeps the changed binding and the held button of one case out
        // of the next.
        PadRig rig;
        rig.source.setButton(rig.pad, c.button, true);
        EXPECT_EQ(rig.poll().actions & c.action, c.action) << c.name << " with the default bindings";

        // The binding is written straight into the array between two polls with the button still
        // held. The second poll must drop the extra action and report Use, so bindings are looked
        // up at poll time and a button bound anywhere stops being a spare.
        rig.gamepad.bindings[static_cast<std::size_t>(PadAction::Use)] = static_cast<std::uint32_t>(c.button);
        const GamepadState bound = rig.poll();
        EXPECT_EQ(bound.actions & c.action, 0u) << c.name << " bound to Use";
        EXPECT_EQ(bound.actions & padaction::kUse, padaction::kUse) << c.name;
    }
}

// North normally doubles for Next weapon. Once Next weapon has been moved to button 8, north gives
// nothing, although no other action has been bound to it.
TEST(Gamepad, AliasesNeedTheActionOnItsUsualButton) {
    PadRig rig;
    rig.gamepad.bindings[static_cast<std::size_t>(PadAction::NextWeapon)] = 8;  // right stick
    rig.source.setButton(rig.pad, 3, true);
    EXPECT_EQ(rig.poll().actions & padaction::kNextWeapon, 0u);
}

TEST(Gamepad, MenuBitsComeFromTheFaceButtonsAndTheDpad) {
    PadRig rig;
    for (const int b : {0, 1, 11, 12}) rig.source.setButton(rig.pad, b, true);
    const GamepadState state = rig.poll();
    const std::uint32_t expected = padaction::kAccept | padaction::kBack | padaction::kMenuUp | padaction::kMenuDown |
                                   padaction::kObjectives | padaction::kAutoMapper;
    // Compared as a whole, not masked, so a stray action bit fails the test too. The four buttons
    // yield the four menu bits plus the Objectives and AutoMapper bits that the default bindings
    // add.
    EXPECT_EQ(state.actions, expected);
    EXPECT_EQ(state.buttons, (1ull << 0) | (1ull << 1) | (1ull << 11) | (1ull << 12));
}

TEST(Gamepad, PressesAreTheButtonsAndActionsThatWentDownSinceTheLastPoll) {
    PadRig rig;
    rig.source.setButton(rig.pad, 2, true);  // Use
    GamepadState state = rig.poll();
    EXPECT_EQ(state.pressedActions, padaction::kUse);
    EXPECT_EQ(state.pressedButtons, 1ull << 2);
    state = rig.poll();
    EXPECT_EQ(state.pressedActions, 0u);
    EXPECT_EQ(state.actions, padaction::kUse);
    rig.source.setButton(rig.pad, 2, false);
    // This poll has to see the button up. Presses come from comparing one poll with the one
    // before, so a release and a new press between two polls would look like one long hold.
    rig.poll();
    rig.source.setButton(rig.pad, 2, true);
    EXPECT_EQ(rig.poll().pressedActions, padaction::kUse);
}

// An inactive poll reports no input but must not forget that the trigger is down. Otherwise the
// first poll after the focus returns would see Fire go from up to down and shoot. Only a release
// seen by a poll makes the next pull a press again.
TEST(Gamepad, FireHeldAcrossAFocusLossIsNoNewPress) {
    PadRig rig;
    rig.source.setAxis(rig.pad, PadAxis::RightTrigger, 32767);
    EXPECT_EQ(rig.poll().pressedActions & padaction::kFire, padaction::kFire);
    const GamepadState away = rig.poll(false);
    EXPECT_TRUE(away.connected);
    EXPECT_EQ(away.actions, 0u);
    EXPECT_EQ(away.buttons, 0u);
    EXPECT_EQ(away.leftX, 0.0f);
    const GamepadState back = rig.poll(true);
    EXPECT_EQ(back.actions & padaction::kFire, padaction::kFire);
    EXPECT_EQ(back.pressedActions & padaction::kFire, 0u);
    rig.source.setAxis(rig.pad, PadAxis::RightTrigger, 0);
    rig.poll();
    rig.source.setAxis(rig.pad, PadAxis::RightTrigger, 32767);
    EXPECT_EQ(rig.poll().pressedActions & padaction::kFire, padaction::kFire);
}

TEST(Gamepad, UnpluggingDisconnectsAtOnceAndAPadIsFoundWithinHalfASecond) {
    PadRig rig;
    ASSERT_TRUE(rig.poll().connected);
    rig.source.unplug(rig.pad);
    // Time is the fake's own value in milliseconds. The search at 1000 blocks the next one until
    // 1500, so the pad plugged in at 1200 stays unseen at 1200 and is opened at exactly 1500.
    rig.source.now = 1000;
    EXPECT_FALSE(rig.poll().connected);  // and searches at once: nothing there
    const std::uint32_t searches = rig.source.listCalls;

    rig.source.now = 1200;
    const std::int32_t second = rig.source.plugIn();
    EXPECT_FALSE(rig.poll().connected) << "the next search waits 500 ms";
    EXPECT_EQ(rig.source.listCalls, searches);
    rig.source.now = 1500;
    EXPECT_TRUE(rig.poll().connected);
    EXPECT_EQ(rig.source.openId(), second);
    rig.poll();
    EXPECT_EQ(rig.source.listCalls, searches + 1) << "an open pad makes no search";
}

TEST(Gamepad, APreferredPadIsTheOnlyOneOpened) {
    FakePadSource source;
    source.plugIn();
    // The wanted pad is the second one plugged in, so a gamepad that took the first it was offered
    // would fail here.
    const std::int32_t wanted = source.plugIn();
    Gamepad gamepad(source);
    gamepad.init();
    gamepad.preferredId = wanted;
    EXPECT_TRUE(gamepad.poll(0.18, true).connected);
    EXPECT_EQ(source.openId(), wanted);
}

TEST(Gamepad, APadThatWillNotOpenIsPassedOver) {
    FakePadSource source;
    FakePadSource::Pad broken;
    broken.openable = false;
    // The pad that refuses to open goes in first, so the search has to carry on after a failure to
    // reach the good one.
    source.plugIn(broken);
    const std::int32_t good = source.plugIn();
    Gamepad gamepad(source);
    gamepad.init();
    EXPECT_TRUE(gamepad.poll(0.18, true).connected);
    EXPECT_EQ(source.openId(), good);
}

TEST(Gamepad, PlayStationPadsAskForPlayStationNames) {
    for (const auto type : {plat::PadType::PS3, plat::PadType::PS4, plat::PadType::PS5}) {
        FakePadSource source;
        FakePadSource::Pad pad;
        pad.type = type;
        source.plugIn(pad);
        Gamepad gamepad(source);
        gamepad.init();
        EXPECT_TRUE(gamepad.poll(0.18, true).playstationLayout);
    }
    PadRig xbox;
    EXPECT_FALSE(xbox.poll().playstationLayout);
}

// Strengths are held to at most 1 and scaled to 16 bits with the fraction cut off: 0.5 * 65535 =
// 32767.5 becomes 32767, and 1.7 becomes 65535. The running flag needs both a nonzero strength and
// a call that succeeded, which the last two parts check separately.
TEST(Gamepad, RumbleScalesStrengthsAndKnowsWhetherItRuns) {
    PadRig rig;
    rig.poll();
    EXPECT_TRUE(rig.gamepad.rumble(0.5, 1.7, 250));
    EXPECT_EQ(rig.source.rumbles.back(), (FakePadSource::RumbleCall{32767, 65535, 250}));
    EXPECT_TRUE(rig.gamepad.rumbling());
    EXPECT_TRUE(rig.gamepad.rumble(0.0, 0.0, 100));
    EXPECT_FALSE(rig.gamepad.rumbling()) << "zero strengths run nothing even when the call succeeds";

    rig.gamepad.rumble(1.0, 1.0, 100);
    rig.poll(false);  // the window lost the focus: the rumble stops
    EXPECT_EQ(rig.source.rumbles.back(), (FakePadSource::RumbleCall{0, 0, 0}));
    EXPECT_FALSE(rig.gamepad.rumbling());

    rig.source.pad(rig.pad).rumbleWorks = false;
    EXPECT_FALSE(rig.gamepad.rumble(1.0, 0.0, 100));
    EXPECT_FALSE(rig.gamepad.rumbling());
}

TEST(Gamepad, WithoutThePadLayerEveryPollIsDisconnected) {
    FakePadSource source;
    source.failInit = true;
    source.plugIn();
    Gamepad gamepad(source);
    EXPECT_FALSE(gamepad.init());
    EXPECT_FALSE(gamepad.poll(0.18, true).connected);
    EXPECT_EQ(gamepad.name(), "No controller connected");
    EXPECT_FALSE(gamepad.rumble(1.0, 1.0, 100));
    // A pad is plugged in, yet the list is not even asked for: after a failed init, polling ends
    // before the search.
    EXPECT_EQ(source.listCalls, 0u);
}

TEST(Gamepad, ShutdownStopsTheRumbleAndClosesThePad) {
    PadRig rig;
    rig.poll();
    EXPECT_EQ(rig.gamepad.name(), "Fake pad");
    rig.gamepad.rumble(1.0, 1.0, 1000);
    rig.gamepad.shutdown();
    EXPECT_EQ(rig.source.rumbles.back(), (FakePadSource::RumbleCall{0, 0, 0}));
    EXPECT_FALSE(rig.source.isOpen());
    EXPECT_FALSE(rig.source.started);
    EXPECT_EQ(rig.gamepad.name(), "No controller connected");
}

// The whole road on SDL2's own pad layer: a virtual PlayStation pad is found, read, rumbled and
// unplugged.
TEST(GamepadOnSdl, AVirtualPadIsSeenReadAndUnplugged) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto source = plat::makeSdlPadSource();
    Gamepad gamepad(*source);
    ASSERT_TRUE(gamepad.init());
    // Polling with nothing attached shows the starting state, and can use up a search, which is
    // why the loop below has to wait.
    EXPECT_FALSE(gamepad.poll(0.18, true).connected);

    plat::VirtualPadDesc desc;
    desc.name = "Virtual DualShock";
    desc.vendor = 0x054C;
    desc.product = 0x09CC;
    const std::int32_t id = source->attachVirtual(desc);
    ASSERT_GT(id, 0);
    // Pinning the id keeps a real controller on the test machine from being opened in place of the
    // virtual one.
    gamepad.preferredId = id;
    // The search waits for its tick; a fresh layer may have searched just now.
    GamepadState state;
    // Up to 100 tries of 10 ms allow about a second, twice the 500 ms between searches. The loop
    // ends at the first connected poll, so the state kept is that of the pad before it is touched.
    for (int tries = 0; tries < 100 && !state.connected; ++tries) {
        state = gamepad.poll(0.18, true);
        if (!state.connected) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(state.connected);
    EXPECT_TRUE(state.playstationLayout);
    EXPECT_EQ(gamepad.name(), "Virtual DualShock");

    source->setVirtualButton(id, 0, true);
    source->setVirtualAxis(id, PadAxis::LeftX, 16384);
    source->setVirtualAxis(id, PadAxis::RightTrigger, 32767);
    state = gamepad.poll(0.18, true);
    EXPECT_EQ(state.pressedActions & (padaction::kAccept | padaction::kFire), padaction::kAccept | padaction::kFire);
    EXPECT_NEAR(state.leftX, 0.3904f, 1e-3);
    EXPECT_TRUE(gamepad.rumble(0.5, 0.5, 50));

    ASSERT_TRUE(source->detachVirtual(id));
    EXPECT_FALSE(gamepad.poll(0.18, true).connected);
    gamepad.shutdown();
}

}  // namespace
}  // namespace morvath

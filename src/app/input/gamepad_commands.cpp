// The gamepad pass: presentation, the disconnect notice, the commands of the screen in front,
// stick look and rumble.

#include "app/input/gamepad_commands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/photo_mode.h"
#include "original/player/carried_loot.h"
#include "platform/system/utf8.h"
#include "platform/window/virtual_keys.h"
#include "render/photo/photo_mode_state.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;
using original::CarriedLootLayout;

namespace button {
// Button codes are bit positions in the buttons and pressedButtons masks, so kEast tests the value
// 2 and kDpadUp the value 2048.
constexpr std::uint32_t kEast = 1, kWest = 2, kNorth = 3, kBack = 4, kStart = 6, kRightStick = 8;
constexpr std::uint32_t kDpadUp = 11, kDpadDown = 12, kDpadLeft = 13, kDpadRight = 14;
constexpr std::uint32_t kLastCode = 33;  // the right trigger
}  // namespace button

// Cuts the held actions down to the four directions, so holding any other button does not look
// like a change of direction to the repeat timer.
constexpr std::uint32_t kNavigationBits =
    padaction::kMenuUp | padaction::kMenuDown | padaction::kMenuLeft | padaction::kMenuRight;
// A stick must pass this deflection before the prompts switch to the pad; a stick resting slightly
// off centre does not switch them.
constexpr float kPromptAxis = 0.2f;
constexpr double kLookDegreesPerSecond = 360.0;
// Angles have 4096 units to a full turn. The mask wraps negative values too: -1 becomes 4095.
constexpr std::int32_t kAngleMask = 0xFFF;
constexpr std::uint32_t kPhotoShortBanner = 45;  // presented frames
constexpr std::uint32_t kPhotoLongBanner = 60;
constexpr double kFovStep = 5.0;
constexpr double kFovMin = 15.0;
constexpr double kFovMax = 120.0;
constexpr std::uint32_t kDofStep = 5;

// The one is shifted as a 64-bit value, so codes from 32 up work; a code must stay below 64.
constexpr bool has(std::uint64_t mask, std::uint32_t code) { return (mask & (std::uint64_t{1} << code)) != 0; }

// The firing rumble by weapon (pistol, shotgun, carbine, autogun, flamethrower).
struct FiringRumble {
    // Strengths at full vibration; rumbleAfterStep scales both by the player's percentage, but not
    // the duration.
    double low, high;
    std::uint32_t milliseconds;
};
constexpr FiringRumble kFiringRumble[5] = {
    {0.20, 0.40, 75}, {0.70, 0.65, 150}, {0.25, 0.40, 75}, {0.40, 0.55, 75}, {0.12, 0.20, 75},
};

}  // namespace

GamepadCommands::GamepadCommands(Scene& scene, MainWindow& window, Gamepad& gamepad, ShellServices& services,
                                 const plat::MillisecondClock& clock)
    : scene_(scene), window_(window), gamepad_(gamepad), services_(services), clock_(clock) {}

// A briefing and a passed mission count as menus even with no menu open, so the pad then sends
// menu keys and the sticks do not turn the player.
bool GamepadCommands::menus() const {
    return scene_.menu.menuOpen || scene_.mission.briefShowing != 0 || scene_.missionPassed;
}

// A zero time marks a fresh press, so the next direction seen in a menu acts at once.
void GamepadCommands::resetMenuRepeat() {
    navRepeatTime = 0;
    lastNavBits = 0;
}

// Works in a fixed order: prompts, disconnect pause, clearing of unusable input, the commands of a
// single mode, then the player's look and rumble. Commands can change the mode, so the look step
// tests the mode again instead of relying on the branch taken.
void GamepadCommands::runGamepadPass(GamepadState& state, double dt, bool focused) {
    Menu& menu = scene_.menu;
    // Kept for rumbleAfterStep, which runs outside this pass and is given no pad state.
    connected_ = state.connected;

    // Presentation: the button names and hints follow the pad in use.
    menu.padFamily = state.playstationLayout ? 1 : 0;
    // The prompts go back to the keyboard when the pad is off. A resting pad leaves the flag
    // alone, so whichever device was used last decides it; MainWindow::onKeyDown clears it for
    // real keys.
    if (!padOn(state.connected)) {
        menu.padInputActive = false;
    } else if (focused && (state.pressedButtons != 0 || std::abs(state.leftX) > kPromptAxis ||
                           std::abs(state.leftY) > kPromptAxis || std::abs(state.rightX) > kPromptAxis ||
                           std::abs(state.rightY) > kPromptAxis)) {
        menu.padInputActive = true;
    }
    menu.controllerName = plat::toWide(gamepad_.name());

    // A pad pulled out in play pauses the game, once.
    if (padWasConnected && !state.connected && !menu.menuOpen && scene_.mission.briefShowing == 0) {
        // Sent without the synthetic mark, since no pad button caused it. Key down alone is
        // enough: in play Escape pauses before the key table is written, so no key stays held.
        window_.handle(plat::Event::keyDown(vk::kEscape));
        menu.statusText = L"Controller disconnected";
    }

    const bool usable = focused && padOn(state.connected);
    // The leftover look fractions and a waiting grenade go too, so nothing from before the loss of
    // focus or of the pad acts when it returns.
    if (!usable) {
        state.clearInput();
        lookCarryYaw = lookCarryPitch = 0.0;
        grenadeLatch = false;
    }
    if (usable && !scene_.moviePlaying && scene_.movieQueue.empty()) {
        // Rebinding comes first, because the button being assigned must not also act as a command
        // in the menu behind it.
        if (menu.padRebindAction >= 0) {
            rebindCommands(state);
        } else if (scene_.replayPlayingBack && !scene_.photo.active) {
            // Photo mode opened from a replay skips this branch, so its buttons reach the photo
            // commands further down.
            replayCommands(state);
        } else if (menus()) {
            menuCommands(state);
        } else if (!scene_.photo.active) {
            gameCommands(state);
        } else {
            photoButtons(state);
            stickLook(state, dt, scene_.photo.yaw, scene_.photo.pitch, kPhotoPitchLimit);
        }
        // Tested afresh after the commands: if Pause has just opened the menu or Back has just
        // entered photo mode, the stick must not turn the player in the same pass.
        if (!scene_.replayPlayingBack && !scene_.photo.active && !menus() && !scene_.exitFadeActive) {
            // A pad in plain play keeps the mouse captured, so the game does not stay paused by a
            // released mouse while the player uses the pad.
            if (!window_.mouseCaptured()) window_.setMouseCapture(true);
            stickLook(state, dt, scene_.playerYaw, scene_.playerPitch, kPitchLimit);
        }
    }
    // Runs even when the pad is unusable, because that is when a running rumble has to be stopped.
    rumbleStep(focused, state.connected);
}

void GamepadCommands::rebindCommands(const GamepadState& state) {
    // East cancels by the same route as Escape and is tested before the search, so it cannot be
    // assigned here.
    if (has(state.pressedButtons, button::kEast)) {
        services_.runMenuCommand(services_.menuHandleKey(vk::kEscape));
        return;
    }
    // With several buttons pressed in one pass, the lowest code wins and the rest are ignored.
    for (std::uint32_t code = 0; code <= button::kLastCode; ++code) {
        if (has(state.pressedButtons, code)) {
            services_.menuAssignPadButton(code);
            return;
        }
    }
}

// Uses new presses only, so holding a button does not toggle the replay's pause again and again.
void GamepadCommands::replayCommands(const GamepadState& state) {
    if ((state.pressedActions & padaction::kAccept) != 0) window_.sendSyntheticKey(vk::kEnter);
    if ((state.pressedActions & padaction::kBack) != 0) window_.sendSyntheticKey(vk::kEscape);
    if (has(state.pressedButtons, button::kWest)) window_.sendSyntheticKey(vk::letter('P'));
}

void GamepadCommands::menuCommands(const GamepadState& state) {
    // Any change of the held directions restarts the timer. For example, Down pressed at tick 1000
    // acts at once, then again at 1350 if still held, then at 1460, each as soon as a pass reaches
    // that tick.
    const std::uint32_t held = state.actions & kNavigationBits;
    if (held != lastNavBits) {
        navRepeatTime = 0;
        lastNavBits = held;
    }
    const std::uint64_t now = clock_.tickMs();
    if (held != 0 && now >= navRepeatTime) {
        // One arrow is sent however many directions are held: Up wins over Down, Down over Left,
        // and Right is what remains since held is not zero here.
        std::uint32_t arrow = vk::kRight;
        if ((held & padaction::kMenuUp) != 0) {
            arrow = vk::kUp;
        } else if ((held & padaction::kMenuDown) != 0) {
            arrow = vk::kDown;
        } else if ((held & padaction::kMenuLeft) != 0) {
            arrow = vk::kLeft;
        }
        // Zero still means the first press here, which earns the longer wait; every later repeat
        // takes the shorter one.
        navRepeatTime = now + (navRepeatTime == 0 ? kFirstRepeatMs : kRepeatMs);
        window_.sendSyntheticKey(arrow);
    }
    if ((state.pressedActions & padaction::kAccept) != 0) window_.sendSyntheticKey(vk::kEnter);
    if ((state.pressedActions & padaction::kBack) != 0 || has(state.pressedButtons, button::kStart)) {
        window_.sendSyntheticKey(vk::kEscape);
    }
    // The screen is looked at after the keys above were handled, so these two shortcuts apply to
    // the screen now in front.
    const Menu& menu = scene_.menu;
    if (menu.menuOpen && menu.screen == "main" && has(state.pressedButtons, button::kNorth)) {
        window_.sendSyntheticKey(vk::function(1));
    }
    if (menu.menuOpen && menu.screen == "map" && (state.pressedActions & padaction::kAutoMapper) != 0) {
        window_.sendSyntheticKey(vk::letter('M'));
    }
}

void GamepadCommands::gameCommands(const GamepadState& state) {
    // Either button uses up the pass even when photo mode is refused, so other buttons pressed
    // with it do nothing.
    if (has(state.pressedButtons, button::kBack) || has(state.pressedButtons, button::kRightStick)) {
        if (canEnterPhotoMode(scene_)) {
            enterPhotoMode(scene_);
            // Keys held in play would otherwise steer the free camera, which reads the same table.
            window_.keys().clear();
        }
        return;
    }
    const std::uint32_t pressed = state.pressedActions;
    // Returns at once, so a weapon change or grenade pressed together with Pause does not act
    // behind the menu.
    if ((pressed & padaction::kPause) != 0) {
        window_.sendSyntheticKey(vk::kEscape);
        resetMenuRepeat();
        return;
    }
    const auto& keys = scene_.menu.keyBindings;
    // Sends whatever key the player has bound, so the pad button keeps working after the keyboard
    // is rebound.
    if ((pressed & padaction::kUse) != 0) window_.sendSyntheticKey(keys[KeyAction::Use]);
    if ((pressed & padaction::kObjectives) != 0) window_.sendSyntheticKey(keys[KeyAction::Objectives]);
    if ((pressed & padaction::kAutoMapper) != 0) window_.sendSyntheticKey(vk::letter('M'));
    if ((pressed & padaction::kNextWeapon) != 0) scene_.weapons.cycleWeapon(+1);
    if ((pressed & padaction::kPreviousWeapon) != 0) scene_.weapons.cycleWeapon(-1);
    // A press is seen in one pass only, so it is latched until the main loop takes it for a step.
    if ((pressed & padaction::kGrenade) != 0) grenadeLatch = true;
    resetMenuRepeat();
}

// The chain runs at most one command a pass, and the earlier branch wins when several buttons go
// down together.
void GamepadCommands::photoButtons(const GamepadState& state) {
    PhotoModeState& photo = scene_.photo;
    const std::uint64_t pressed = state.pressedButtons;
    const auto banner = [&](std::wstring text, std::uint32_t frames) {
        photo.bannerText = std::move(text);
        photo.bannerFrames = frames;
    };
    if ((state.pressedActions & (padaction::kBack | padaction::kPause)) != 0) {
        window_.sendSyntheticKey(vk::kEscape);  // leaves photo mode
    } else if ((state.pressedActions & padaction::kAccept) != 0) {
        services_.capturePhoto();
    } else if (has(pressed, button::kWest)) {
        photo.filter = (photo.filter + 1) % kPhotoFilterCount;
        banner(L"Filter: " + std::wstring(photoFilterLongLabel(photo.filter)), kPhotoLongBanner);
    } else if (has(pressed, button::kNorth)) {
        photo.guidesVisible = !photo.guidesVisible;
    } else if (has(pressed, button::kRightStick)) {
        photo.roll = 0;
        banner(L"Camera Roll Reset", kPhotoShortBanner);
    } else if (has(pressed, button::kDpadUp)) {
        photo.grid = (photo.grid + 1) % kPhotoGridCount;
        banner(std::wstring(photoGridLabel(photo.grid)), kPhotoLongBanner);
    } else if (has(pressed, button::kDpadDown)) {
        photo.fillLight = !photo.fillLight;
        banner(photo.fillLight ? L"Studio Fill Light: ON" : L"Studio Fill Light: OFF", kPhotoLongBanner);
    } else if (has(state.buttons, button::kBack) && (has(pressed, button::kDpadLeft) || has(pressed, button::kDpadRight))) {
        // Holding Back turns the D-pad's left and right into focus steps, so this test must
        // precede the plain field of view branch. The value is unsigned: 3 goes to 0 instead of
        // wrapping round, and 98 goes to 100.
        photo.dofPercent = has(pressed, button::kDpadLeft) ? (photo.dofPercent >= kDofStep ? photo.dofPercent - kDofStep : 0)
                                                           : std::min<std::uint32_t>(100, photo.dofPercent + kDofStep);
    } else if (has(pressed, button::kDpadLeft) || has(pressed, button::kDpadRight)) {
        photo.fov = std::clamp(photo.fov + (has(pressed, button::kDpadLeft) ? -kFovStep : kFovStep), kFovMin, kFovMax);
        banner(L"FOV: " + std::to_wstring(static_cast<long long>(photo.fov)) + L"\u00B0", kPhotoShortBanner);
    }
}

// The view is passed by reference, so the player and the photo camera share this code and the
// carried fractions, each with its own pitch limit.
void GamepadCommands::stickLook(const GamepadState& state, double dt, std::int32_t& yaw, std::int32_t& pitch,
                                std::int32_t pitchLimit) {
    const Menu& menu = scene_.menu;
    const double x = state.rightX;
    const double y = state.rightY;
    const double sign = menu.padInvert ? -1.0 : 1.0;
    // Multiplying by the absolute value squares the deflection but keeps its sign, so half a push
    // turns at a quarter of the speed. With dt 0.016, x 0.5 and sensitivity 1 the result is 1.44:
    // one unit turns the view and 0.44 is carried.
    const double turn = dt * x * std::abs(x) * menu.padSensitivity * kLookDegreesPerSecond + lookCarryYaw;
    const double tilt = sign * dt * y * std::abs(y) * menu.padSensitivityY * kLookDegreesPerSecond + lookCarryPitch;
    // Whole angle units move the view; the fractions wait, so a slight deflection still turns.
    const double wholeTurn = std::trunc(turn);
    const double wholeTilt = std::trunc(tilt);
    lookCarryYaw = turn - wholeTurn;
    lookCarryPitch = tilt - wholeTilt;
    // Yaw wraps and pitch stops at its limit. Yaw 5 with a turn of -10 becomes 4091.
    yaw = (yaw + static_cast<std::int32_t>(wholeTurn)) & kAngleMask;
    pitch = std::clamp(pitch - static_cast<std::int32_t>(wholeTilt), -pitchLimit, pitchLimit);
}

void GamepadCommands::rumbleStep(bool focused, bool connected) {
    Menu& menu = scene_.menu;
    const std::uint64_t now = clock_.tickMs();
    if (focused && padOn(connected) && menu.padVibration != 0) {
        // Screens that halt play silence the motors on every pass, except while a vibration test
        // started from the menu is still running.
        if ((menu.menuOpen || scene_.mission.briefShowing != 0 || scene_.exitFadeActive || scene_.player.health == 0) &&
            now >= rumbleHoldUntil) {
            gamepad_.stopRumble();
        }
        // Comes after the stop above, so the test is not cut off in the pass that starts it. The
        // hold time then protects it in the following passes.
        if (menu.testVibration) {
            const double v = menu.padVibration / 100.0;
            const bool ok = gamepad_.rumble(0.5 * v, 0.8 * v, kVibrationTestMs);
            // Cleared whether or not the pad accepted it, so one request gives one attempt.
            menu.testVibration = false;
            rumbleHoldUntil = now + kVibrationTestMs;
            if (!ok) menu.statusText = L"Vibration is unavailable on this controller connection";
        }
    } else {
        gamepad_.stopRumble();
        menu.testVibration = false;
        rumbleHoldUntil = 0;
    }
}

// Only reads the present state; rumbleAfterStep calls it a second time to get the figures to
// compare.
StepNotes GamepadCommands::noteBeforeStep() {
    const original::CarriedLoot loot(scene_.image());
    StepNotes notes;
    notes.health = loot.health();
    notes.armour = loot.armour();
    // Spending either kind lowers the sum, so one comparison covers both.
    notes.explosives = std::uint32_t{loot.word(CarriedLootLayout::kGrenades)} + loot.word(CarriedLootLayout::kSeismicCharges);
    notes.shotsFired = scene_.enemies ? scene_.enemies->shotsFired : 0;
    return notes;
}

// Gives one rumble a step at most: damage hides a spent explosive, and that hides a shot. Gains of
// health or armour do nothing.
void GamepadCommands::rumbleAfterStep(const StepNotes& before) {
    const Menu& menu = scene_.menu;
    if (!padOn(connected_) || menu.padVibration == 0 || menu.menuOpen || scene_.mission.briefShowing != 0) return;
    const double v = menu.padVibration / 100.0;
    const StepNotes after = noteBeforeStep();
    if (after.health < before.health || after.armour < before.armour) {
        gamepad_.rumble(0.7 * v, 0.4 * v, 150);
    } else if (after.explosives < before.explosives) {
        gamepad_.rumble(0.6 * v, 0.8 * v, 140);
    } else if (after.shotsFired > before.shotsFired) {
        // Weapon numbers above 4 use the last entry, which keeps the index inside the table.
        const FiringRumble& r = kFiringRumble[std::min<std::uint32_t>(scene_.weapons.weapon, 4)];
        gamepad_.rumble(r.low * v, r.high * v, r.milliseconds);
    }
}

void GamepadCommands::movePhotoCamera(double dt, const GamepadState& state) {
    const KeyState& keys = window_.keys();
    PhotoModeState& photo = scene_.photo;
    const auto held = [&](std::uint32_t code) { return keys.held(code) ? 1.0 : 0.0; };
    const bool pad = padOn(state.connected);

    // Distance for this pass: 30 units a second at speed 1. Shift and Control together give 2.5
    // times 0.25, or 0.625.
    double d = dt * 30.0 * photo.speed;
    if (keys.held(vk::kShift) || (state.connected && has(state.buttons, 7))) d *= 2.5;
    if (keys.held(vk::kControl)) d *= 0.25;

    double s = held(vk::letter('D')) - held(vk::letter('A'));
    double f = held(vk::letter('W')) - held(vk::letter('S'));
    // Taking the larger value makes E and Space held together count once, and opposite keys
    // cancel.
    double v = std::max(held(vk::letter('E')), held(vk::kSpace)) - std::max(held(vk::letter('Q')), held(vk::letter('C')));
    if (pad) {
        s += state.leftX;
        f += state.leftY;
        // While Back and the D-pad adjust the focus, a weapon action bound to the D-pad must not
        // also raise or lower the camera.
        const bool dofChord =
            has(state.buttons, button::kBack) && (has(state.buttons, button::kDpadLeft) || has(state.buttons, button::kDpadRight));
        if (!dofChord) {
            if ((state.actions & padaction::kNextWeapon) != 0 || has(state.buttons, kRightTriggerCode)) v += 1.0;
            if ((state.actions & padaction::kPreviousWeapon) != 0 || has(state.buttons, kLeftTriggerCode)) v -= 1.0;
        }
    }

    // 1920 units a second, which is 32 at a sixtieth of a second. The fraction is dropped, not
    // carried.
    const auto rollStep = static_cast<std::int32_t>(std::trunc(dt * 30.0 * 64.0));
    if (keys.held(vk::letter('Z'))) photo.roll -= rollStep;
    if (keys.held(vk::letter('X'))) photo.roll += rollStep;
    photo.roll &= kAngleMask;

    // 1024 units come out as half of pi, a quarter turn.
    const double psi = photo.yaw * 2.0 * std::numbers::pi / 4096.0;
    const double theta = photo.pitch * 2.0 * std::numbers::pi / 4096.0;
    // At yaw and pitch 0, forward adds to z and right subtracts from x; at yaw 1024, forward
    // subtracts from x and right from z. Up and down follow the world's y axis whatever the pitch.
    photo.x += d * (-std::cos(psi) * s - std::sin(psi) * std::cos(theta) * f);
    photo.y += d * (v + std::sin(theta) * f);
    photo.z += d * (std::cos(psi) * std::cos(theta) * f - std::sin(psi) * s);
}

}  // namespace morvath::app

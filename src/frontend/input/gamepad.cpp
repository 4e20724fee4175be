/*
 * Opens a pad through the pad source and turns its raw axes and buttons into one GamepadState per
 * poll. Each poll first drops a pad that went away, scans for another when the time has come, then
 * reads sticks, buttons and triggers, and passes the button mask through the bindings to get
 * action bits. Presses are the bits set now and clear in the masks kept from the previous poll, so
 * one loop should own the polling. Without a successful init, poll reports a disconnected pad.
 */
#include "frontend/input/gamepad.h"

#include <algorithm>
#include <cmath>

namespace morvath {
namespace {

constexpr int kButtonCodes = 26;  // 0..25; the layer has fewer, the rest read as up
// Keeps 1 - d at 0.1 or more, so the stretch in applyRadialDeadZone never divides by zero.
constexpr double kMaxDeadZone = 0.9;
// Compared after the dead zone: with a dead zone of 0.2 the stick must be pushed to 0.2 + 0.5 *
// 0.8 = 0.6 of its travel.
constexpr float kMenuStickThreshold = 0.5f;

// The action bit of each PadAction, in PadAction order.
constexpr std::uint32_t kActionBits[PadAction::Count] = {
    padaction::kFire, padaction::kGrenade, padaction::kUse, padaction::kNextWeapon, padaction::kPreviousWeapon,
    padaction::kSprint, padaction::kObjectives, padaction::kAutoMapper, padaction::kPause,
};

namespace button {
constexpr std::uint32_t kSouth = 0, kEast = 1, kNorth = 3, kBack = 4, kLeftShoulder = 9, kRightShoulder = 10;
constexpr std::uint32_t kDpadUp = 11, kDpadDown = 12, kDpadLeft = 13, kDpadRight = 14, kTouchpad = 20;
}  // namespace button

// Shifting a 64-bit value by 64 or more is undefined, so a larger code gives an empty mask and its
// button reads as up.
constexpr std::uint64_t bit(std::uint32_t code) { return code < 64 ? std::uint64_t{1} << code : 0; }

// -32768 / 32767 falls just below -1, hence the clamp.
float normalised(std::int16_t value) { return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

std::pair<float, float> applyRadialDeadZone(std::int16_t rawX, std::int16_t rawY, double deadZone) {
    const float x = normalised(rawX);
    const float y = normalised(rawY);
    const double d = std::clamp(deadZone, 0.0, kMaxDeadZone);
    const double length = std::hypot(x, y);
    // The <= also catches a centred stick with a dead zone of 0, which would otherwise divide by a
    // zero length below.
    if (length <= d) return {0.0f, 0.0f};
    // With d = 0.2 and the stick at (0.6, 0), the factor is (0.4 / 0.8) / 0.6, so x becomes 0.5.
    // The min holds corners, where the length exceeds 1, to the rim.
    const double factor = std::min((length - d) / (1.0 - d), 1.0) / length;
    return {static_cast<float>(x * factor), static_cast<float>(y * factor)};
}

bool Gamepad::init() {
    ready_ = source_.init();
    return ready_;
}

bool Gamepad::bound(std::uint32_t code) const {
    return std::find(bindings.begin(), bindings.end(), code) != bindings.end();
}

// Builds the action mask from scratch: bound buttons first, then spare buttons, then the menu
// actions, which ignore the bindings.
std::uint32_t Gamepad::actionsOf(std::uint64_t buttons, float stickX, float stickYDown) const {
    const auto down = [&](std::uint32_t code) { return (buttons & bit(code)) != 0; };
    const auto binding = [&](std::uint32_t action) { return bindings[action]; };
    std::uint32_t actions = 0;
    for (std::size_t a = 0; a < PadAction::Count; ++a) {
        if (down(bindings[a])) actions |= kActionBits[a];
    }
    // Spare buttons join an action while it sits on its usual button and they are bound to nothing.
    const auto alias = [&](std::uint32_t code, std::uint32_t actionBit) {
        if (!bound(code) && down(code)) actions |= actionBit;
    };
    if (binding(PadAction::NextWeapon) == button::kRightShoulder) {
        alias(button::kNorth, padaction::kNextWeapon);
        alias(button::kDpadRight, padaction::kNextWeapon);
    }
    if (binding(PadAction::PreviousWeapon) == button::kLeftShoulder) alias(button::kDpadLeft, padaction::kPreviousWeapon);
    if (binding(PadAction::Objectives) == button::kDpadUp) {
        alias(button::kBack, padaction::kObjectives);
        alias(button::kTouchpad, padaction::kObjectives);
    }
    // These codes are fixed, so the menus stay usable whatever the player has bound.
    if (down(button::kSouth)) actions |= padaction::kAccept;
    if (down(button::kEast)) actions |= padaction::kBack;
    if (down(button::kDpadUp) || stickYDown < -kMenuStickThreshold) actions |= padaction::kMenuUp;
    if (down(button::kDpadDown) || stickYDown > kMenuStickThreshold) actions |= padaction::kMenuDown;
    if (down(button::kDpadLeft) || stickX < -kMenuStickThreshold) actions |= padaction::kMenuLeft;
    if (down(button::kDpadRight) || stickX > kMenuStickThreshold) actions |= padaction::kMenuRight;
    return actions;
}

GamepadState Gamepad::poll(double deadZone, bool active) {
    GamepadState state;
    if (!ready_) return state;
    // The window pump takes the events; the pad layer only brings its state up to date here.
    source_.update();

    // Clearing the scan time lets the scan below look for another pad in this same pass.
    if (source_.isOpen() && !source_.attached()) {
        source_.close();
        rumbling_ = false;
        previousActions_ = 0;
        nextScanTick_ = 0;
        previousButtons_ = 0;
    }
    const std::uint64_t now = source_.ticks();
    if (!source_.isOpen() && now >= nextScanTick_) {
        for (const std::int32_t id : source_.list()) {
            if (preferredId != 0 && id != preferredId) continue;
            if (source_.open(id)) break;
        }
        // Set whether or not a pad opened, so that listing the devices is not repeated on each
        // pass.
        nextScanTick_ = now + kScanIntervalMs;
    }
    if (!source_.isOpen()) return state;

    state.connected = true;
    const plat::PadType type = source_.type();
    state.playstationLayout = type == plat::PadType::PS3 || type == plat::PadType::PS4 || type == plat::PadType::PS5;

    if (!active) {
        // All ones: a button still held when the game becomes active again is not a new press.
        previousActions_ = ~std::uint32_t{0};
        previousButtons_ = ~std::uint64_t{0};
        stopRumble();
        return state;
    }

    const auto [leftX, leftYDown] =
        applyRadialDeadZone(source_.axis(plat::PadAxis::LeftX), source_.axis(plat::PadAxis::LeftY), deadZone);
    const auto [rightX, rightY] =
        applyRadialDeadZone(source_.axis(plat::PadAxis::RightX), source_.axis(plat::PadAxis::RightY), deadZone);
    state.leftX = leftX;
    // The raw axis grows downwards while GamepadState has up positive; actionsOf still gets the
    // downward value.
    state.leftY = -leftYDown;
    state.rightX = rightX;
    state.rightY = rightY;

    std::uint64_t buttons = 0;
    for (int code = 0; code < kButtonCodes; ++code) {
        if (source_.button(code)) buttons |= bit(static_cast<std::uint32_t>(code));
    }
    if (source_.axis(plat::PadAxis::LeftTrigger) > kTriggerThreshold) buttons |= bit(kLeftTriggerCode);
    if (source_.axis(plat::PadAxis::RightTrigger) > kTriggerThreshold) buttons |= bit(kRightTriggerCode);
    state.buttons = buttons;
    state.actions = actionsOf(buttons, leftX, leftYDown);

    // The difference must be taken before the old mask is replaced: held 0b01 and now 0b11 gives a
    // press of 0b10.
    state.pressedButtons = buttons & ~previousButtons_;
    previousButtons_ = buttons;
    state.pressedActions = state.actions & ~previousActions_;
    previousActions_ = state.actions;
    return state;
}

bool Gamepad::rumble(double low, double high, std::uint32_t milliseconds) {
    if (!source_.isOpen() || !source_.attached()) return false;
    const double lowStrength = std::clamp(low, 0.0, 1.0);
    const double highStrength = std::clamp(high, 0.0, 1.0);
    const bool result = source_.rumble(static_cast<std::uint16_t>(lowStrength * 65535.0),
                                       static_cast<std::uint16_t>(highStrength * 65535.0), milliseconds);
    // Stays true after the duration has run out, since nothing here times it; stopRumble then
    // sends one extra stop.
    rumbling_ = (lowStrength > 0.0 || highStrength > 0.0) && result;
    return result;
}

void Gamepad::stopRumble() {
    if (source_.isOpen() && rumbling_) source_.rumble(0, 0, 0);
    rumbling_ = false;
}

std::string Gamepad::name() const { return source_.isOpen() ? source_.name() : "No controller connected"; }

void Gamepad::shutdown() {
    // Comes before the close, because stopRumble reaches the motors only through an open pad.
    stopRumble();
    if (source_.isOpen()) source_.close();
    if (ready_) source_.shutdown();
    ready_ = false;
}

}  // namespace morvath

#pragma once
// The game's gamepad: one pad at a time, found again within half a second of being plugged in,
// read once per main-loop pass into a GamepadState (sticks with a radial dead zone, a mask of all
// buttons and both triggers, the game and menu actions of the player's bindings, and what went
// down since the last pass), and rumble.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/input/pad_source.h"
#include "scene/menu_settings.h"

namespace morvath {

// Button codes of the bindings: the pad's buttons 0..25, then the triggers.
inline constexpr std::uint32_t kLeftTriggerCode = 32;
inline constexpr std::uint32_t kRightTriggerCode = 33;

// GamepadState::actions bits.
namespace padaction {
inline constexpr std::uint32_t kAccept = 0x1;        // south button
inline constexpr std::uint32_t kBack = 0x2;          // east button
inline constexpr std::uint32_t kUse = 0x4;
inline constexpr std::uint32_t kNextWeapon = 0x8;
inline constexpr std::uint32_t kPreviousWeapon = 0x10;
inline constexpr std::uint32_t kSprint = 0x20;
inline constexpr std::uint32_t kPause = 0x40;
inline constexpr std::uint32_t kObjectives = 0x80;
inline constexpr std::uint32_t kGrenade = 0x100;
inline constexpr std::uint32_t kFire = 0x200;
inline constexpr std::uint32_t kMenuUp = 0x400;
inline constexpr std::uint32_t kMenuDown = 0x800;
inline constexpr std::uint32_t kMenuLeft = 0x1000;
inline constexpr std::uint32_t kMenuRight = 0x2000;
inline constexpr std::uint32_t kAutoMapper = 0x4000;
}  // namespace padaction

struct GamepadState {
    bool connected = false;
    bool playstationLayout = false;  // a PS3, PS4 or PS5 pad: PlayStation button names
    float leftX = 0.0f;   // -1..1, right positive
    float leftY = 0.0f;   // -1..1, up positive
    float rightX = 0.0f;  // -1..1, right positive
    float rightY = 0.0f;  // -1..1, down positive
    std::uint32_t actions = 0;
    std::uint32_t pressedActions = 0;
    std::uint64_t buttons = 0;  // bit n: button n; bits 32 and 33: the triggers
    std::uint64_t pressedButtons = 0;

    // Sticks and buttons at rest, as for a pad that is not in use; the pad stays connected.
    void clearInput() {
        leftX = leftY = rightX = rightY = 0.0f;
        actions = pressedActions = 0;
        buttons = pressedButtons = 0;
    }
};

// A stick's raw axes (-32768..32767) through the radial dead zone (clamped to 0..0.9): nothing
// inside it, the rest stretched to reach 1 at the rim.
std::pair<float, float> applyRadialDeadZone(std::int16_t rawX, std::int16_t rawY, double deadZone);

class Gamepad {
public:
    static constexpr std::uint64_t kScanIntervalMs = 500;
    static constexpr std::int16_t kTriggerThreshold = 6000;

    explicit Gamepad(plat::PadSource& source) : source_(source) {}

    // Starts the pad layer; false when it cannot (every poll is then disconnected).
    bool init();
    // One pass: `deadZone` is the padDeadzone setting / 100; `active` is true while the game
    // window is in front and the controller setting is on.
    GamepadState poll(double deadZone, bool active);
    // Strengths 0..1 and a duration; false without a connected pad or when the pad refuses.
    bool rumble(double low, double high, std::uint32_t milliseconds);
    void stopRumble();
    // The open pad's name, or "No controller connected".
    std::string name() const;
    // Stops rumble, closes the pad and stops the pad layer.
    void shutdown();

    bool ready() const { return ready_; }
    bool rumbling() const { return rumbling_; }

    // Pad id to open; 0 opens any (the controller self-checks pin their virtual pad).
    std::int32_t preferredId = 0;
    // The button code bound to each PadAction; the main loop copies the settings before each poll.
    std::array<std::uint32_t, PadAction::Count> bindings = kDefaultPadBindings;

private:
    std::uint32_t actionsOf(std::uint64_t buttons, float stickX, float stickYDown) const;
    bool bound(std::uint32_t code) const;

    plat::PadSource& source_;
    bool ready_ = false;
    bool rumbling_ = false;
    std::uint32_t previousActions_ = 0;
    std::uint64_t nextScanTick_ = 0;
    std::uint64_t previousButtons_ = 0;
};

}  // namespace morvath

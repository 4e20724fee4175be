#pragma once
// The gamepad's half of the main loop: once per pass the pad's state becomes the keys the
// keyboard would give (sent to the window as synthetic presses, so menus, pause, replays and
// photo mode have one input path), direct game actions (weapon cycling, the grenade request,
// photo mode), stick look and rumble. It also moves photo mode's free camera and rumbles after
// each fixed step for what the step did to the player.

#include <cstdint>

#include "frontend/input/gamepad.h"
#include "app/window/main_window.h"
#include "app/window/shell_services.h"
#include "platform/system/clock.h"
#include "scene/scene.h"

namespace morvath::app {

// What the event rumble compares across one fixed step.
struct StepNotes {
    std::int32_t health = 0;
    std::uint32_t armour = 0;
    std::uint32_t explosives = 0;  // carbine grenades and seismic charges together
    std::uint32_t shotsFired = 0;
};

class GamepadCommands {
public:
    static constexpr std::uint64_t kFirstRepeatMs = 350;
    static constexpr std::uint64_t kRepeatMs = 110;
    static constexpr std::uint64_t kVibrationTestMs = 250;
    static constexpr double kMovieSkipSeconds = 0.25;
    static constexpr std::int32_t kPitchLimit = 910;
    static constexpr std::int32_t kPhotoPitchLimit = 1800;

    GamepadCommands(Scene& scene, MainWindow& window, Gamepad& gamepad, ShellServices& services,
                    const plat::MillisecondClock& clock);

    // The pad pass: presentation, the disconnect notice, the commands, stick look and rumble.
    // Zeroes `state` when the pad is not usable.
    void runGamepadPass(GamepadState& state, double dt, bool focused);
    // Photo mode's free camera for a pass of `dt` seconds, from the keys and the pad.
    void movePhotoCamera(double dt, const GamepadState& state);
    // Before a fixed step: what the event rumble compares.
    StepNotes noteBeforeStep();
    // After a fixed step: damage, a spent explosive or a shot rumbles the pad.
    void rumbleAfterStep(const StepNotes& before);

    // A pad Grenade press not yet given to a step; the main loop reads and clears it.
    bool grenadeLatch = false;
    // The pad's connected flag of the previous pass; the main loop keeps it at the end of a pass.
    bool padWasConnected = false;
    // The stick look's fractions carried to the next pass.
    double lookCarryYaw = 0.0;
    double lookCarryPitch = 0.0;
    // When a held menu direction repeats (0: at once), and the directions held last pass.
    std::uint64_t navRepeatTime = 0;
    std::uint32_t lastNavBits = 0;
    // No stop-rumble before this tick (a vibration test runs its course).
    std::uint64_t rumbleHoldUntil = 0;

private:
    bool menus() const;
    void rebindCommands(const GamepadState& state);
    void replayCommands(const GamepadState& state);
    void menuCommands(const GamepadState& state);
    void gameCommands(const GamepadState& state);
    void photoButtons(const GamepadState& state);
    void stickLook(const GamepadState& state, double dt, std::int32_t& yaw, std::int32_t& pitch,
                   std::int32_t pitchLimit);
    void rumbleStep(bool focused, bool connected);
    void resetMenuRepeat();
    bool padOn(bool connected) const { return connected && scene_.menu.controller; }

    Scene& scene_;
    MainWindow& window_;
    Gamepad& gamepad_;
    ShellServices& services_;
    const plat::MillisecondClock& clock_;
    bool connected_ = false;  // this pass's pad, for the step rumble
};

}  // namespace morvath::app

// --controller-remap-self-test: binding a button another action holds swaps the two actions'
// buttons; the bindings, both stick sensitivities and the vibration strength persist; the binding
// row listens and Esc cancels the capture; a remapped right trigger drives Grenade and is offered
// to the capture; vibration reaches both motors, stops on focus loss and on request and is refused
// once the pad is gone; the controller screen restores the defaults.

#include <stdexcept>

#include "checks/devices/controller_checks.h"
#include "checks/harness/private_folder.h"
#include "checks/harness/preview.h"
#include "checks/harness/report_files.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_init.h"
#include "frontend/settings_file.h"

namespace morvath::checks {
namespace {

// Tests button remapping on private menus, then on a virtual pad, and last puts the result on the
// scene menu for the previews. Menu a carries the state through: the swap made in it is saved,
// reloaded into menu b, handed to checkRemappedPad and finally undone by the restore-defaults row,
// so these steps cannot be reordered freely. A fact that does not hold throws, and the report is
// written only after the last one has passed.
constexpr const char* kFixtureFolder = "controller_remap_fixture";
constexpr double kDeadZone = 0.18;
// The row number is also the action number: Enter on row 2 must leave padRebindAction at 2.
constexpr std::uint32_t kBindingRow = 2;
constexpr std::uint32_t kRestoreDefaultsRow = 8;

void require(bool holds, const char* sentence) {
    if (!holds) throw std::runtime_error(sentence);
}

// The bound is tested first because shifting a 64-bit value by 64 or more is undefined; such a
// code reads as not pressed.
bool has(std::uint64_t mask, std::uint32_t bit) { return bit < 64 && (mask >> bit & 1u) != 0; }

}  // namespace

// The "true" values are fixed text, so this may only be written once every check has passed.
std::string controllerRemapReport() {
    return compactReport({{"status", jsonString("passed")},
                          {"remap_swap_and_persistence", "true"},
                          {"independent_sensitivities", "true"},
                          {"trigger_remap", "true"},
                          {"rumble_motors", "true"},
                          {"focus_stop", "true"},
                          {"disconnect_stop", "true"}});
}

// Expects bindings with Grenade on the right trigger and Fire elsewhere, as the swap in menu a
// leaves them.
void checkRemappedPad(plat::PadSource& source, const std::array<std::uint32_t, PadAction::Count>& bindings) {
    Gamepad pad(source);
    pad.bindings = kDefaultPadBindings;
    require(pad.init(), "SDL initialization failed");
    const GamepadShutdown shutdown(pad);

    RumbleCounter counter;
    plat::VirtualPadDesc desc;
    desc.name = "Remapping and rumble test";
    desc.motors = [&counter](std::uint16_t low, std::uint16_t high) { return countRumbleRequest(counter, low, high); };
    const std::int32_t id = source.attachVirtual(desc);
    require(id > 0, "Virtual rumble pad attach failed");
    pad.preferredId = id;
    // Replaces the defaults before the first poll, so no poll here sees the default mapping.
    pad.bindings = bindings;

    // The triggers released (a trigger below its rest reads as released), then the right one
    // pulled all the way.
    source.setVirtualAxis(id, plat::PadAxis::LeftTrigger, -32768);
    source.setVirtualAxis(id, plat::PadAxis::RightTrigger, -32768);
    source.update();
    // The result is dropped on purpose: this poll records the triggers as released, so the pull
    // that follows counts as a new press.
    pad.poll(kDeadZone, true);
    source.setVirtualAxis(id, plat::PadAxis::RightTrigger, 32767);
    source.update();
    const GamepadState pulled = pad.poll(kDeadZone, true);
    // Grenade is looked for among the new presses, Fire among all active actions, so a leftover
    // default binding would show up.
    require((pulled.pressedActions & padaction::kGrenade) != 0 && (pulled.actions & padaction::kFire) == 0,
            "Remapped right trigger did not throw grenade");
    require(has(pulled.pressedButtons, kRightTriggerCode), "Trigger unavailable for remap capture");

    const bool rumbled = pad.rumble(0.5, 0.75, 100);
    // Half of 65535 is about 32768 and three quarters about 49151; the ranges leave room for
    // rounding and do not overlap, so exchanged motors would fail.
    require(rumbled && counter.requests > 0 && counter.lastLow > 32000 && counter.lastLow < 33500 &&
                counter.lastHigh > 48000 && counter.lastHigh < 50000,
            "Rumble motor command failed");

    // Only the focus flag changes; the poll itself has to send the zero levels.
    pad.poll(kDeadZone, false);
    require(counter.lastLow == 0 && counter.lastHigh == 0, "Losing focus left motors running");

    // The motors must run again first, or the stop below would be tested on levels that are
    // already zero.
    require(pad.rumble(0.2, 0.4, 75), "Second rumble failed");
    pad.stopRumble();
    require(counter.lastLow == 0 && counter.lastHigh == 0, "Stop rumble failed");

    source.detachVirtual(id);
    const GamepadState gone = pad.poll(kDeadZone, true);
    require(!gone.connected && !pad.rumble(1.0, 1.0, 100), "Disconnected pad accepted vibration");
}

int controllerRemapSelfTest(CheckRun& run) {
    Scene& scene = run.scene;
    const std::filesystem::path fixture = freshPrivateFolder(scene.root, kFixtureFolder);

    Menu a;
    initMenu(a, scene.root, fixture);
    a.padBindings = kDefaultPadBindings;
    a.padRebindAction = PadAction::Fire;
    assignCapturedButton(a, kLeftTriggerCode);
    require(a.padBindings[PadAction::Fire] == kLeftTriggerCode && a.padBindings[PadAction::Grenade] == kRightTriggerCode,
            "Duplicate binding did not swap fire/grenade");

    // The values differ from the defaults 3, 3 and 70, so settings that were not saved would show,
    // and from each other, so a shared sensitivity would too.
    a.padSensitivity = 8;
    a.padSensitivityY = 4;
    a.padVibration = 30;
    saveSettings(a);
    Menu b;
    initMenu(b, scene.root, fixture);
    require(b.padBindings == a.padBindings && b.padSensitivity == 8 && b.padSensitivityY == 4 && b.padVibration == 30,
            "Remapping or independent sensitivities failed to persist");

    a.screen = "controller-bindings";
    a.selectedRow = kBindingRow;
    handleKey(a, MenuKey::Enter);
    require(a.padRebindAction == static_cast<std::int32_t>(kBindingRow), "Remap row did not listen");
    handleKey(a, MenuKey::Escape);
    // A negative action means that no capture is running. Escape must end the capture only,
    // without also leaving the screen.
    require(a.padRebindAction < 0 && a.screen == "controller-bindings",
            "Cancel exited instead of canceling binding capture");

    {
        const std::unique_ptr<plat::PadSource> source = makeControllerPadSource();
        checkRemappedPad(*source, a.padBindings);
    }

    a.screen = "controller";
    a.selectedRow = kRestoreDefaultsRow;
    handleKey(a, MenuKey::Enter);
    // Until here a held the swapped bindings, vibration 30 and sensitivities 8 and 4, so each
    // comparison proves a real change.
    require(a.padBindings == kDefaultPadBindings && a.padVibration == 70 && a.padSensitivity == 3 &&
                a.padSensitivityY == 3,
            "Controller defaults failed to restore");

    scene.menu = a;
    scene.menu.menuOpen = true;
    capturePreview(run, run.reports() / "controller-rumble-options.bmp");
    scene.menu.screen = "controller-bindings";
    scene.menu.selectedRow = 0;
    capturePreview(run, run.reports() / "controller-remap-options.bmp");

    writeReport(run.reports() / "controller_remap_rumble_checks.json", controllerRemapReport());
    return 0;
}

}  // namespace morvath::checks

#pragma once
// The controller checks: gamepad remapping and rumble (--controller-remap-self-test), the
// frame-rate chooser, the controller settings, the pad families and the Auto Mapper
// (--controller-settings-self-test), and the on-screen prompts that follow the input device
// (--controller-prompts-self-test). The pad facts run on virtual pads of the program's own pad
// layer; the pieces that need no Scene are here for the tests.

#include <functional>
#include <string>
#include <utility>

#include "checks/devices/controller_pads.h"
#include "checks/harness/check_run.h"
#include "checks/harness/check_window.h"
#include "platform/input/pad_source.h"
#include "scene/menu.h"

namespace morvath::checks {

int controllerRemapSelfTest(CheckRun& run);
int controllerSettingsSelfTest(CheckRun& run);
int controllerPromptsSelfTest(CheckRun& run);

// The remap check's pad facts (its steps 4 to 9): a rumble pad attached to `source`, a gamepad
// with `bindings`, the remapped right trigger, rumble, focus loss, stop and disconnect.
void checkRemappedPad(plat::PadSource& source, const std::array<std::uint32_t, PadAction::Count>& bindings);

// The settings check's facts on one pad family: family detection, no drift at rest, the default
// mapping, no repeat of a held trigger, nothing while unfocused, and the disconnect.
void checkPadFamily(plat::PadSource& source, const PadFamily& family);

using DeadZone = std::function<std::pair<float, float>(std::int16_t x, std::int16_t y, double deadZone)>;
// The settings check's dead-zone facts on `deadZone` (the game's applyRadialDeadZone).
void checkDeadZone(const DeadZone& deadZone);

// The reports, exactly as the checks write them.
// The prompts check's input switching, on the menu of the Scene the procedure works on: a key the
// pad made keeps the pad hints, a real key and a mouse move bring the keyboard hints back.
void checkInputSwitching(CheckWindowProcedure& procedure, Menu& menu);

std::string controllerRemapReport();
std::string controllerSettingsReport(std::uint32_t families, std::uint32_t fpsPresets);
std::string controllerPromptsReport();

}  // namespace morvath::checks

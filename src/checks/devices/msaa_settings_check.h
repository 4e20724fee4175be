#pragma once
// The antialiasing row of the graphics menu: Right steps the sample counts the renderer offers and
// wraps, the choice survives a fresh load of the settings, and the software renderer offers none.

#include "checks/harness/check_run.h"

namespace morvath::checks {

// Settings of the check's private menus, below decompilation/reports.
inline constexpr const char* kMsaaSettingsFixture = "msaa_settings_fixture";

// --msaa-settings-self-test: msaa-options-preview.bmp and msaa_settings_checks.json.
int msaaSettingsSelfTest(CheckRun& run);

}  // namespace morvath::checks

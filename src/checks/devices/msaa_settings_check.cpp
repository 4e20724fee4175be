// The MSAA settings check: private menus on the check's own settings folder, then the graphics
// menu as reloaded over the first level.

#include "checks/devices/msaa_settings_check.h"

#include <stdexcept>
#include <string>

#include "checks/harness/preview.h"
#include "checks/harness/report_files.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_init.h"
#include "frontend/settings_file.h"

namespace morvath::checks {
namespace {

constexpr std::uint32_t kAntialiasingRow = 8;
constexpr std::uint32_t kSoftwareRenderer = 3;

void fail(const char* sentence) { throw std::runtime_error(sentence); }

}  // namespace

int msaaSettingsSelfTest(CheckRun& run) {
    Scene& scene = run.scene;
    const std::filesystem::path fixture = run.reports() / kMsaaSettingsFixture;

    Menu a;
    initMenu(a, scene.root, fixture);
    a.screen = "graphics";
    a.selectedRow = kAntialiasingRow;
    a.renderer = 0;
    a.msaa = 0;
    const std::size_t modes = a.msaaChoices.size();

    // The constructor's list: 0, 2, 4, 8, then round again. Every Right saves A's settings.
    for (const std::uint32_t expected : {2u, 4u, 8u, 0u}) {
        handleKey(a, MenuKey::Right);
        if (a.msaa != expected) fail("MSAA chooser order failed");
    }

    a.msaa = 4;
    saveSettings(a);
    Menu b;
    initMenu(b, scene.root, fixture);
    if (b.msaa != 4) fail("MSAA setting did not persist");

    // A renderer that supports only 4 samples.
    a.msaaChoices = {0, 4};
    a.msaa = 0;
    handleKey(a, MenuKey::Right);
    if (a.msaa != 4) fail("MSAA chooser failed to skip unsupported modes");
    handleKey(a, MenuKey::Right);
    if (a.msaa != 0) fail("Restricted MSAA chooser wrap failed");

    a.renderer = kSoftwareRenderer;
    handleKey(a, MenuKey::Right);
    if (a.msaa != 0) fail("Software renderer exposed MSAA");

    // The settings as reloaded, on the graphics menu over the level. The global menu keeps the
    // services the program gave it.
    MenuServices services = scene.menu.services;
    scene.menu = b;
    scene.menu.services = std::move(services);
    scene.menu.menuOpen = true;
    scene.menu.screen = "graphics";
    scene.menu.selectedRow = kAntialiasingRow;
    capturePreview(run, run.reports() / "msaa-options-preview.bmp");

    writeReport(run.reports() / "msaa_settings_checks.json",
                compactReport({{"status", jsonString("passed")},
                               {"modes", std::to_string(modes)},
                               {"unsupported_modes_skipped", "true"},
                               {"settings_persisted", "true"}}));
    return 0;
}

}  // namespace morvath::checks

// --controller-prompts-self-test: with gamepad hints on, the menus, the button-binding list and the
// mission briefing show the buttons of the pad family in use (Xbox, then PlayStation); a key the
// pad itself generates keeps the pad hints, a real key or a mouse move brings the keyboard hints
// back.

#include <stdexcept>
#include <string>

#include "checks/devices/controller_checks.h"
#include "checks/harness/private_folder.h"
#include "checks/harness/preview.h"
#include "checks/harness/report_files.h"
#include "frontend/menu_init.h"
#include "frontend/menu_navigation.h"
#include "frontend/screens/screen_entries.h"
#include "platform/window/fake_displays.h"
#include "platform/window/fake_window.h"

namespace morvath::checks {
namespace {

// Emptied when the check starts: the bindings are read from a settings file there, and one left by
// an earlier run that moved Fire off the right trigger would fail the label fact.
constexpr const char* kFixtureFolder = "prompt_settings_fixture";

void require(bool holds, const char* sentence) {
    if (!holds) throw std::runtime_error(sentence);
}

struct Family {
    bool playStation;
    const char* prefix;          // of the preview files
    const wchar_t* fireTrigger;  // the right trigger's name in the family's glyphs
};
constexpr Family kFamilies[] = {
    {false, "xbox", L"RT"},
    {true, "playstation", L"R2"},
};

constexpr std::uint32_t kF9 = 120;
// The window the procedure works on: the game's window procedure called with no window of its own.
constexpr std::int32_t kWindowWidth = 1280;
constexpr std::int32_t kWindowHeight = 800;

}  // namespace

void checkInputSwitching(CheckWindowProcedure& procedure, Menu& menu) {
    procedure.setSyntheticKeyInput(true);
    procedure.handle(plat::Event::keyDown(kF9));
    procedure.setSyntheticKeyInput(false);
    require(menu.padInputActive, "Controller-generated key changed input hints");
    procedure.handle(plat::Event::keyDown(kF9));
    require(!menu.padInputActive, "Keyboard did not restore keyboard hints");
    menu.padInputActive = true;
    procedure.handle(plat::Event::mouseMove(12345, 0));
    require(!menu.padInputActive, "Mouse did not restore keyboard hints");
}

std::string controllerPromptsReport() {
    return compactReport({{"status", jsonString("passed")},
                          {"xbox_playstation_previews", "true"},
                          {"remapped_labels", "true"},
                          {"keyboard_mouse_switching", "true"}});
}

int controllerPromptsSelfTest(CheckRun& run) {
    Scene& scene = run.scene;
    Menu& menu = scene.menu;
    if (!run.services.windowProcedure) throw std::runtime_error("No window procedure for the input checks");
    const std::filesystem::path fixture = freshPrivateFolder(scene.root, kFixtureFolder);
    initMenu(menu, scene.root, fixture);
    openMain(menu, false);
    menu.padInputActive = true;

    for (const Family& family : kFamilies) {
        const std::string prefix = family.prefix;
        setPlayStationGlyphs(menu, family.playStation);
        menu.screen = "main";
        capturePreview(run, run.reports() / (prefix + "-prompts-preview.bmp"));

        menu.screen = "controller-bindings";
        const std::vector<std::wstring> labels = entries(menu);
        require(!labels.empty() && labels.front().find(family.fireTrigger) != std::wstring::npos,
                "Remapped controller labels use wrong family");
        capturePreview(run, run.reports() / (prefix + "-bindings-preview.bmp"));

        menu.menuOpen = false;
        scene.mission.briefShowing = 1;
        scene.briefRevealed = true;
        capturePreview(run, run.reports() / (prefix + "-briefing-preview.bmp"));
        menu.menuOpen = true;
    }

    menu.screen = "main";
    menu.padInputActive = true;
    plat::FakeWindow window;
    plat::FakeDisplays displays;
    window.create(L"Morvath", kWindowWidth, kWindowHeight, true);
    const std::unique_ptr<CheckWindowProcedure> procedure = run.services.windowProcedure(scene, window, displays);
    checkInputSwitching(*procedure, menu);

    writeReport(run.reports() / "controller_prompt_checks.json", controllerPromptsReport());
    return 0;
}

}  // namespace morvath::checks

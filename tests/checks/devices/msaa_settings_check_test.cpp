/*
 * Drives the antialiasing choice in two ways: key presses on a bare Menu, and the whole settings
 * check on a synthetic installation. The first part fixes how Right steps through the offered
 * counts. The second runs the check through DevicesRig and then looks at what it leaves behind:
 * the report, the preview picture, the scene's menu and the settings file in the check's own
 * folder. The failing runs disturb one condition before the check starts and show which outputs
 * are then absent.
 */
#include "checks/devices/msaa_settings_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "devices_rig.h"
#include "fixtures/file_contents.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_init.h"

namespace morvath::checks {
namespace {

using testing::DevicesRig;

// The chooser the check steps: Right on the graphics screen's antialiasing row.
TEST(MsaaChooser, RightStepsTheOfferedCountsAndWrapsButNotUnderTheSoftwareRenderer) {
    // Right moves to the next entry of choices and wraps at the end. A current value that is not
    // in the list counts as entry 0, so with {0, 4} a value of 2 steps to entry 1, which is 4.
    struct Case {
        const char* name;
        std::vector<std::uint32_t> choices;
        std::uint32_t renderer;
        std::uint32_t before;
        std::uint32_t after;
    } cases[] = {
        {"0 to 2", {0, 2, 4, 8}, 0, 0, 2},
        {"4 to 8", {0, 2, 4, 8}, 0, 4, 8},
        {"8 wraps to 0", {0, 2, 4, 8}, 0, 8, 0},
        {"restricted: 0 skips 2", {0, 4}, 0, 0, 4},
        {"restricted: 4 wraps to 0", {0, 4}, 0, 4, 0},
        {"restricted: 2 is not offered and counts as the first", {0, 4}, 0, 2, 4},
        {"any back end that draws with the GPU", {0, 2, 4, 8}, 2, 2, 4},
        {"software keeps 0", {0, 2, 4, 8}, 3, 0, 0},
        {"software keeps 8", {0, 2, 4, 8}, 3, 8, 8},
    };
    for (const Case& c : cases) {
        Menu menu;
        menu.screen = "graphics";
        // Row 8 holds the antialiasing choice on this screen; on another row the key would not
        // step msaa.
        menu.selectedRow = 8;
        menu.msaaChoices = c.choices;
        menu.renderer = c.renderer;
        menu.msaa = c.before;
        handleKey(menu, MenuKey::Right);
        EXPECT_EQ(menu.msaa, c.after) << c.name;
        // Renderer 3 is the software one. The key leaves the count alone and explains itself in
        // the status text, so the player is told why nothing changed.
        if (c.renderer == 3) {
            EXPECT_EQ(menu.statusText, L"MSAA requires DirectX 11, DirectX 12 or Vulkan") << c.name;
        }
    }
}

TEST(MsaaSettingsCheck, PassesAndShowsTheReloadedChoiceOnTheGraphicsMenu) {
    DevicesRig rig;
    Scene& scene = rig.scene();
    bool programSaverCalled = false;
    // Stands in for the program's own saver, to find out below whether the scene's menu still
    // carries it after the check.
    scene.menu.services.saveSettings = [&](const Menu&) { programSaverCalled = true; };
    ASSERT_EQ(rig.failure(msaaSettingsSelfTest), "(no error)");
    EXPECT_EQ(fixtures::fileText(rig.reports() / "msaa_settings_checks.json"),
              R"({"status":"passed","modes":4,"unsupported_modes_skipped":true,"settings_persisted":true})");
    EXPECT_EQ(std::filesystem::file_size(rig.reports() / "msaa-options-preview.bmp"), 3080054u);

    EXPECT_TRUE(scene.menu.menuOpen);
    EXPECT_EQ(scene.menu.screen, "graphics");
    EXPECT_EQ(scene.menu.selectedRow, 8u);
    EXPECT_EQ(scene.menu.msaa, 4u) << "the settings as reloaded";
    EXPECT_EQ(scene.menu.renderer, 0u);
    // Asserted and not just expected, because calling an empty std::function throws. The call that
    // follows must reach the lambda installed above.
    ASSERT_TRUE(scene.menu.services.saveSettings) << "the global menu keeps the program's services";
    scene.menu.services.saveSettings(scene.menu);
    EXPECT_TRUE(programSaverCalled);

    // Every Right saved the private menu except the one under the software renderer, which changed
    // nothing: the file holds the last restricted step.
    Menu last;
    // Read back from disk into a new menu. It holds 0 where the scene's menu shows 4, so the menu
    // on display was reloaded before the last restricted steps were saved.
    initMenu(last, rig.root.path(), rig.reports() / kMsaaSettingsFixture);
    EXPECT_EQ(last.renderer, 0u);
    EXPECT_EQ(last.msaa, 0u);
    EXPECT_FALSE(std::filesystem::exists(settingsPath(rig.root.path()))) << "the player's settings are not touched";
}

TEST(MsaaSettingsCheck, AChoiceThatCannotBeSavedDoesNotPersistAndNothingIsWritten) {
    DevicesRig rig;
    // Has to be in place before the check starts, in the same folder the check uses. The oversized
    // file is never replaced, so the reload cannot find the stepped value.
    rig.unreadableSettings(kMsaaSettingsFixture);
    EXPECT_EQ(rig.failure(msaaSettingsSelfTest), "MSAA setting did not persist");
    // Neither output exists, so persistence is tested before the preview is captured and before
    // the report is written.
    EXPECT_FALSE(rig.reported("msaa-options-preview.bmp"));
    EXPECT_FALSE(rig.reported("msaa_settings_checks.json"));
}

TEST(MsaaSettingsCheck, WithoutTheFrameComposerThePreviewFailsAndNoReportIsWritten) {
    DevicesRig rig;
    // The run takes its services from the rig when failure() builds it, so the composer has to be
    // dropped first.
    rig.services.composer.reset();
    EXPECT_EQ(rig.failure(msaaSettingsSelfTest), "Cannot capture preview");
    EXPECT_FALSE(rig.reported("msaa_settings_checks.json"));
}

}  // namespace
}  // namespace morvath::checks

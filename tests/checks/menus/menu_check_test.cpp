// --menu-self-test on the synthetic installation: its report, previews and profile, the player's
// own files left alone, the start-up state put back, and a profile an earlier process with the
// same id left behind.

#include "checks/menus/menu_check.h"

#include <gtest/gtest.h>

#include "checks/harness/private_folder.h"
#include "menu_check_rig.h"

namespace morvath::checks {
namespace {

TEST(MenuCheck, PassesWithItsReportAndLeavesThePlayersFilesAndTheStartUpStateAsTheyWere) {
    MenuCheckRig rig;
    // An earlier process with this id left settings (sensitivity 9 makes the sensitivity step
    // find 10) and a slot in its profile: the command must start from an empty one.
    const std::filesystem::path profile = rig.reports() / perProcessFolderName(kMenuProfilePrefix);
    rig.root.writeText(profile.lexically_relative(rig.root.path()) / "decompilation/user/settings.cfg", "sensitivity 9\n");
    rig.root.writeText(profile.lexically_relative(rig.root.path()) / "decompilation/user/saves/slot3.sav", "stale");

    ASSERT_EQ(rig.run(menuSelfTest), "(no error)");

    const std::string report = fixtures::readTextFile(rig.reports() / "menu_checks.json");
    EXPECT_EQ(report,
              "{\n  \"status\": \"passed\",\n  \"original_menu_backgrounds\": 2,\n  \"unsupported_entries_hidden\": true,\n"
              "  \"start_resume_navigation\": true,\n  \"audio_sliders\": true,\n  \"keyboard_mouse_settings\": true,\n"
              "  \"difficulty_selection\": true,\n  \"graphics_options\": true,\n  \"settings_persisted\": true,\n"
              "  \"progress_round_trip\": true,\n  \"invalid_progress_save_rejected\": true,\n"
              "  \"new_game_and_quit_confirmation\": true,\n  \"original_pause_inventory\": true,\n"
              "  \"pause_freezes_gameplay\": true,\n  \"difficulty_locked\": true,\n  \"end_of_level_saves_only\": true,\n"
              "  \"original_hud_artwork\": true\n}\n");
    EXPECT_EQ(report.size(), 563u);
    for (const char* preview : {"main-menu-preview.bmp", "options-menu-preview.bmp", "original-pause-preview.bmp",
                                "original-hud-preview.bmp", "ps1-pickup-text-preview.bmp",
                                "ps1-briefing-text-preview.bmp"}) {
        EXPECT_EQ(std::filesystem::file_size(rig.reports() / preview), 3'080'054u) << preview;
    }

    // The profile keeps what the run wrote: the game's save of the next mission, the refused
    // slot, the settings the options screens changed.
    const std::filesystem::path saves = profile / "decompilation" / "user" / "saves";
    EXPECT_NE(fixtures::readTextFile(saves / "slot1.sav").find("MORVATH_NATIVE_PROGRESS 2 131 "), std::string::npos);
    EXPECT_EQ(fixtures::readTextFile(saves / "slot2.sav"), "bad checkpoint");
    EXPECT_FALSE(std::filesystem::exists(saves / "slot3.sav"));
    EXPECT_NE(fixtures::readTextFile(profile / "decompilation/user/settings.cfg").find("sensitivity 4\n"),
              std::string::npos);
    EXPECT_EQ(rig.playerFiles(), kPlayerFiles);

    Scene& scene = rig.scene();
    EXPECT_TRUE(scene.saveFolderOverride.empty());
    EXPECT_TRUE(scene.menu.userRoot.empty()) << "a menu at its defaults, never initialised";
    EXPECT_FALSE(scene.menu.menuOpen);
    EXPECT_EQ(scene.menu.sensitivity, 3u);
    EXPECT_EQ(scene.difficulty, 1u);
    EXPECT_EQ(scene.levelPath, rig.root.path() / "GameData/PS1/CD/SECT11/L111LEV.MAP");
    EXPECT_EQ(scene.mission.levelCode, "111");
}

// The pause step ticks once and expects nothing to move: on this installation the same tick moves
// the player and counts, once no menu and no brief hold the world still.
TEST(MenuCheck, ThePausedTickMovesTheWorldWithoutTheMenu) {
    MenuCheckRig rig;
    Scene& scene = rig.scene();
    scene.mission.briefShowing = 0;
    scene.menu.menuOpen = false;
    const original::WorldPlayerState before = scene.player;
    const std::uint32_t ticks = scene.worldTickCounter;
    scene.tick(1.0, 1.0, false);
    EXPECT_NE(scene.worldTickCounter, ticks);
    EXPECT_TRUE(scene.player.x != before.x || scene.player.z != before.z);
}

}  // namespace
}  // namespace morvath::checks

// --menu-self-test: the profile and the two parts in order.

#include "checks/menus/menu_check.h"

#include "checks/harness/private_folder.h"
#include "checks/harness/report_files.h"

namespace morvath::checks {

// Each fact is written as true without a test here: a failed fact throws earlier, so the report is
// only reached once both parts have passed. Values are ready JSON text, which is why only the
// status goes through jsonString.
std::string menuChecksReport(std::uint32_t menuBackgrounds) {
    std::vector<ReportMember> members = {{"status", jsonString("passed")},
                                         {"original_menu_backgrounds", std::to_string(menuBackgrounds)}};
    for (const char* fact : {"unsupported_entries_hidden", "start_resume_navigation", "audio_sliders",
                             "keyboard_mouse_settings", "difficulty_selection", "graphics_options",
                             "settings_persisted", "progress_round_trip", "invalid_progress_save_rejected",
                             "new_game_and_quit_confirmation", "original_pause_inventory", "pause_freezes_gameplay",
                             "difficulty_locked", "end_of_level_saves_only", "original_hud_artwork"}) {
        members.push_back({fact, "true"});
    }
    return indentedReport(members);
}

int menuSelfTest(CheckRun& run) {
    // Both parts share this one folder, so it is made once, before either runs.
    const std::filesystem::path profile = freshPrivateFolder(run.scene.root, perProcessFolderName(kMenuProfilePrefix));
    // The first part must come first: it initialises the scene's menu on the profile, and the
    // second part goes on with that menu.
    mainMenuAndOptionsChecks(run, profile);
    progressPauseAndHudChecks(run, profile);
    return 0;
}

}  // namespace morvath::checks

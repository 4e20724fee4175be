// --death-timeout-self-test: death and the mission timeout.

#include "checks/modes/death_timeout_check.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "checks/harness/private_folder.h"
#include "checks/harness/report_files.h"
#include "checks/modes/campaign_check_faults.h"
#include "frontend/menu_init.h"
#include "frontend/screens/screen_entries.h"
#include "original/player/carried_loot.h"

namespace morvath::checks {
namespace {

// The folder is emptied by freshPrivateFolder before the menu starts, so earlier runs leave
// nothing in it.
constexpr const char* kProfileFolder = "death_timeout_menu_fixture";
constexpr const char* kTimedLevel = "GameData/PS1/CD/SECT11/L113LEV.MAP";
// Ticks run after the one that starts the fade, so the timeout case takes 26 ticks in all.
constexpr std::uint32_t kExitFadeTicks = 25;

void require(bool holds, const char* sentence) {
    if (!holds) throw std::runtime_error(sentence);
}

// Runs on whichever level the scene already holds and leaves the player dead in it; missionTimeout
// loads its own level afterwards.
void death(Scene& scene) {
    Menu& menu = scene.menu;
    initMenu(menu, scene.root, freshPrivateFolder(scene.root, kProfileFolder));
    menu.menuOpen = false;
    scene.mission.briefShowing = 0;
    scene.player.health = 0;
    // Health is zeroed both in the scene's player and in the image's carried loot, so the two
    // places agree before the tick.
    original::CarriedLoot(scene.image()).setHealth(0);
    // Fire and throw are switched on so that finding them off after the tick shows that death
    // cleared them.
    scene.fireHeld = true;
    scene.throwRequest = true;

    scene.tick(1.0, 1.0, false);
    require(menu.menuOpen && menu.screen == "main" && !menu.gameInProgress, "Death did not return to frontend");
    const std::vector<std::wstring> list = entries(menu);
    require(std::find(list.begin(), list.end(), L"Resume Game") == list.end(), "Dead run exposed Resume");
    require(!scene.fireHeld && !scene.throwRequest && !scene.exitFadeActive && scene.mission.levelFinished == 0,
            "Death retained active gameplay/exit state");

    // Only x, y and z are compared, after a second tick with the same non-zero input.
    const original::WorldPlayerState before = scene.player;
    scene.tick(1.0, 1.0, false);
    require(scene.player.x == before.x && scene.player.y == before.y && scene.player.z == before.z,
            "Dead run continued moving");
}

void missionTimeout(Scene& scene) {
    scene.levelPath = scene.root / kTimedLevel;
    scene.load(false);
    Menu& menu = scene.menu;
    menu.menuOpen = false;
    menu.gameInProgress = true;
    scene.mission.briefShowing = 0;
    // With a countdown of 1, a single tick is enough to run it out.
    scene.mission.countdown = 1;
    plantTimeoutFault(scene);

    scene.tick(0.0, 0.0, false);
    // Non-zero health separates this ending from death, and levelFinished still at 0 shows that
    // the fade comes first.
    require(scene.exitFadeActive && scene.mission.levelFinished == 0 && scene.player.health != 0,
            "Timeout failed to start normal living-player exit");
    for (std::uint32_t tick = 0; tick < kExitFadeTicks; ++tick) scene.tick(0.0, 0.0, false);
    require(scene.mission.levelFinished != 0 && menu.screen == "results", "Timeout failed to show normal assessment");
}

}  // namespace

std::string deathTimeoutReport() {
    // The facts are fixed text, which holds because a failed require throws before the report is
    // written.
    return compactReport({{"status", jsonString("passed")},
                          {"death_returns_to_main_menu", "true"},
                          {"dead_run_cannot_resume", "true"},
                          {"original_timeout_completes_level", "true"}});
}

int deathTimeoutSelfTest(CheckRun& run) {
    death(run.scene);
    missionTimeout(run.scene);
    writeReport(run.reports() / "death_timeout_checks.json", deathTimeoutReport());
    return 0;
}

}  // namespace morvath::checks

/*
 * Initialises the menu, then lets a ReplayPlayer check the run's chosen replay; a failure surfaces
 * only as an exception.
 */
#include "checks/harness/builtin_diagnostics.h"

#include "coop/replays/replay_player.h"
#include "frontend/menu_init.h"

namespace morvath::checks {

int replayCheck(CheckRun& run) {
    Scene& scene = run.scene;
    initMenu(scene.menu, scene.root, {});
    coop::ReplayPlayer player(scene, run.services.replays);
    coop::checkReplay(player, scene, run.replayToCheck);
    return 0;
}

}  // namespace morvath::checks

/*
 * Moves the Scene from the menu into a Survival run and back. Both ways of starting go through
 * beginRun, which replaces the whole survival state, then load the level and then set up the
 * arena, since the set-up edits the loaded level. finishSurvivalRun keeps the run's state after
 * its results are taken, while leaveMode clears it. A history line is built from that state, so it
 * has to be written before the state is replaced.
 */
#include "modes/survival_mode.h"

#include <stdexcept>

#include "modes/achievements.h"
#include "modes/level_pack.h"
#include "modes/survival_history.h"
#include "modes/survival_setup.h"
#include "scene/survival_arenas.h"

namespace morvath {

void applyDirovRavoder(LevelPack& pack) {
    pack.mode = "queens-revenge";
    pack.lives = 1;
    pack.waves = 1;
    pack.queen = false;
    // The order counts: setUpSurvivalArena puts the last weapon of the list in the player's hand,
    // here weapon 0.
    pack.weapons = {1, 2, 3, 4, 0};
}

namespace {

constexpr std::uint32_t kQueenHissSound = 75;
constexpr std::uint32_t kSurvivalDifficulty = 1;
constexpr const char* kDefaultLevel = "GameData/PS1/CD/SECT11/L111LEV.MAP";

// The main menu with no game behind it. Without the front end's screens (a self-check) the menu
// is only marked open.
void openMainMenu(Scene& scene) {
    if (scene.services.menuScreens != nullptr) {
        scene.services.menuScreens->openMain(false);
    } else {
        scene.menu.menuOpen = true;
        scene.menu.gameInProgress = false;
    }
}

// A fresh run on `pack`, the Scene's level its map.
void beginRun(Scene& scene, LevelPack pack, bool queensRevenge, std::uint32_t skullMask) {
    if (queensRevenge) applyDirovRavoder(pack);
    // Wipes whatever run was there, so a caller that wants it in the history must append it first.
    scene.survival = SurvivalState{};
    SurvivalState& run = scene.survival;
    run.runActive = true;
    run.runFlag = true;
    run.pack = std::move(pack);
    run.skullMask = skullMask;
    // Read from run.pack because `pack` has been moved from by now.
    scene.levelPath = run.pack.mapPath;
}

}  // namespace

void loadSurvivalArena(Scene& scene, bool queensRevenge) {
    const SurvivalArenaInfo& arena = survivalArenaInfo(scene.menu.survivalArena);
    LevelPack pack;
    if (!loadLevelPack(scene.root / "GameData" / arena.folder, pack)) {
        openMainMenu(scene);
        // Set after the menu is opened, so that opening it cannot replace the message.
        scene.menu.statusText = std::wstring(L"Missing arena files for ") + arena.name + L".";
        return;
    }
    // Must come before beginRun, which overwrites the old run. It writes nothing when no run is
    // active or the line is already there.
    appendSurvivalHistory(scene, L"Restarted");
    beginRun(scene, std::move(pack), queensRevenge, scene.menu.skullMask);
    scene.difficulty = kSurvivalDifficulty;
    SurvivalState& run = scene.survival;

    bool ready = false;
    try {
        scene.load(false);
        scene.mission.briefShowing = 0;
        scene.mission.countdown = 0;
        ready = setUpSurvivalArena(scene);
    } catch (...) {
        // Reset before leaveMode, which would otherwise find an active run and add a "Quit" line
        // for one that did not get started.
        scene.survival = SurvivalState{};
        leaveMode(scene);
        throw;
    }
    // Handled outside the try block, so the throw below does not reach the handler above and
    // leaveMode runs once.
    if (!ready) {
        scene.survival = SurvivalState{};
        leaveMode(scene);
        throw std::runtime_error("Invalid survival arena");
    }

    scene.menu.menuOpen = false;
    scene.menu.gameInProgress = true;
    if (run.heldEnemy != 0 || run.pack.isQueensRevenge()) {
        run.startFade = kQueenHissTicks;
        if (scene.audio) scene.audio->setGameplayPaused(false);
        scene.playCentred(kQueenHissSound);
    }
}

void loadCoopArena(Scene& scene, std::uint32_t arena, bool queensRevenge) {
    LevelPack pack;
    // The range test comes first, so survivalArenaInfo is not asked for an arena outside the
    // table.
    if (arena >= kSurvivalArenas.size() ||
        !loadLevelPack(scene.root / "GameData" / survivalArenaInfo(arena).folder, pack)) {
        throw std::runtime_error("Co-op arena is missing");
    }
    // The host's run: no Skulls, no history line of its own, the host's difficulty.
    beginRun(scene, std::move(pack), queensRevenge, 0);
    try {
        scene.load(false);
        if (!setUpSurvivalArena(scene)) throw std::runtime_error("Co-op arena setup failed");
    } catch (...) {
        // Unlike loadSurvivalArena, this resets the run state alone and leaves the menu to the
        // caller.
        scene.survival = SurvivalState{};
        throw;
    }
}

void finishSurvivalRun(Scene& scene, bool victory) {
    SurvivalState& run = scene.survival;
    run.runEnding = true;
    if (!run.pack.isQueensRevenge()) {
        checkSurvivalRun(scene.menu.achievements, scene.menu.survivalArena, run, victory, scene.coopSessionActive);
    }
    // Done before the history line and the summary are made, so both show the full number of waves
    // after a victory.
    if (victory && run.pack.isNotExterminate()) run.wavesSurvived = static_cast<std::uint32_t>(run.pack.waves);

    const std::wstring_view result = victory ? L"Victory" : L"Overrun";
    // The run must still be active here, or appendSurvivalHistory would write nothing.
    const bool recorded = appendSurvivalHistory(scene, result);
    scene.menu.survivalResultLines = {survivalRunSummary(makeSurvivalRun(scene, result))};

    // From here a later leaveMode adds no "Quit" line, even when the write above failed.
    run.runActive = false;
    for (const std::uint32_t d : run.groupDoors) {
        if (d < scene.doors.doors.size()) scene.doors.doors[d].holdCounter = 0;
    }

    openMainMenu(scene);
    // Set after openMainMenu so that the results replace the main screen.
    scene.menu.screen = "survival results";
    if (!recorded) scene.menu.statusText = L"Could not save Survival run history.";
    scene.menu.difficultyLocked = false;
}

void leaveMode(Scene& scene) {
    scene.menu.exterminationActive = false;
    if (scene.exterminationStage != 0) {
        scene.exterminationStage = 0;
        scene.levelPath = scene.root / kDefaultLevel;
    }
    scene.replayFile.finish();
    scene.replayCues.clear();

    // The line needs the run's state, which the next statement clears.
    appendSurvivalHistory(scene, L"Quit");
    scene.survival = SurvivalState{};

    // Clears what a level can leave half done, so that a fade, a countdown, a held trigger or a
    // queued weapon sound does not carry over into the next one.
    scene.exitFadeActive = false;
    scene.exitFadeCounter = 0;
    scene.mission.briefShowing = 0;
    scene.mission.levelFinished = 0;
    scene.mission.countdown = 0;
    scene.missionPassed = false;
    scene.banner = OnScreenMessage{};
    scene.fireHeld = false;
    scene.throwRequest = false;
    scene.useRequest = false;
    scene.fireCooldown = 0;
    scene.weapons.resetAnimation();
    scene.weapons.soundQueue.clear();

    openMainMenu(scene);
    scene.menu.difficultyLocked = false;
    if (scene.audio) scene.audio->setGameplayPaused(false);
    scene.updateMusic();
}

}  // namespace morvath

/*
 * Connects the Scene's game-mode interface to the free functions that do the work, handing them
 * the Scene or the parts they need. The constructor also fills two menu hooks. The one piece of
 * state kept here is the failed-save flag: writeExterminationSave sets it, and the next
 * loadExtermination consumes it and turns it into a banner.
 */
#include "modes/mode_services.h"

#include "modes/achievements.h"
#include "modes/extermination/deck_actions.h"
#include "modes/extermination/extermination_load.h"
#include "modes/extermination/extermination_saves.h"
#include "modes/level_pack.h"
#include "modes/level_password.h"
#include "modes/survival_history.h"
#include "modes/survival_mode.h"
#include "modes/survival_setup.h"

namespace morvath {

SceneModeServices::SceneModeServices(Scene& scene) : scene_(scene) {
    MenuServices& menu = scene.menu.services;
    if (!menu.readSurvivalHistory) {
        // The hook captures the Scene, not this object, so it relies on the Scene's lifetime
        // alone. No value from the reader means the file could not be read; the menu then gets an
        // empty list, and the session line, when there is one, tells the reason.
        menu.readSurvivalHistory = [&scene](const Menu& m) {
            std::optional<std::vector<SurvivalRun>> runs = readSurvivalHistoryFile(survivalHistoryPath(m));
            if (runs) return std::move(*runs);
            if (scene.sessionLine) {
                scene.sessionLine(std::string(kSurvivalHistoryFile) + " could not be read; no runs are listed");
            }
            return std::vector<SurvivalRun>{};
        };
    }
    if (!menu.loadLevelPack) {
        menu.loadLevelPack = [](const std::filesystem::path& folder, LevelPack& pack) {
            return morvath::loadLevelPack(folder, pack);
        };
    }
}

std::wstring SceneModeServices::encodePassword(const ProgressSnapshot& snapshot) {
    // The namespace prefix matters: without it the name would find this member, which would then
    // call itself without end.
    return morvath::encodePassword(snapshot);
}

void SceneModeServices::finishSurvivalRun(bool victory) { morvath::finishSurvivalRun(scene_, victory); }

void SceneModeServices::appendSurvivalHistory(const std::string& result) {
    // Widens char by char, with no decoding, so the text arrives unchanged as long as it is plain
    // ASCII.
    morvath::appendSurvivalHistory(scene_, std::wstring(result.begin(), result.end()));
}

void SceneModeServices::checkSurvivalRun() {
    const SurvivalState& run = scene_.survival;
    // The victory flag counts only together with runEnding; a run that is not ending is passed on
    // as not won.
    morvath::checkSurvivalRun(scene_.menu.achievements, scene_.menu.survivalArena, run, run.victory && run.runEnding,
                              scene_.coopSessionActive);
}

void SceneModeServices::loadSurvivalArena(bool queensRevenge) { morvath::loadSurvivalArena(scene_, queensRevenge); }

void SceneModeServices::loadCoopArena(std::uint32_t arena, bool queensRevenge) {
    morvath::loadCoopArena(scene_, arena, queensRevenge);
}

bool SceneModeServices::survivalDirector() {
    // With no set-up pending this is true at once and setUpSurvivalArena is not called; otherwise
    // its result is the answer.
    return !scene_.survival.setupPending || setUpSurvivalArena(scene_);
}

void SceneModeServices::placeSurvivalStart() { morvath::placeSurvivalStart(scene_); }

void SceneModeServices::leaveMode() { morvath::leaveMode(scene_); }

void SceneModeServices::checkLevelComplete(const std::string& levelCode, bool objectivesMet, const MissionStats& stats,
                                           std::uint32_t difficulty) {
    morvath::checkLevelComplete(scene_.menu.achievements, levelCode, objectivesMet, stats, difficulty);
}

void SceneModeServices::loadExtermination(std::uint32_t stage) {
    // The flag is taken and cleared before the load, so one failed write gives one banner. The
    // banner itself has to be set after the load, which would clear it.
    const bool notSaved = progressNotSaved_;
    progressNotSaved_ = false;
    morvath::loadExtermination(scene_, stage);
    constexpr std::uint32_t kNotSavedBannerTicks = 150;
    if (notSaved) scene_.banner = {kNotSavedBannerTicks, kProgressNotSavedBanner};
}

void SceneModeServices::writeExterminationSave(std::uint32_t stage) {
    // Each write replaces the flag, so a later write that succeeds cancels an earlier failure.
    progressNotSaved_ = !morvath::writeExterminationSave(scene_, stage);
}

// Turns the number into the "arrival elevator" flag: 0 gives true, 1 or 2 gives false.
void SceneModeServices::placeAtElevator(std::uint32_t elevator) { morvath::placeAtElevator(scene_, elevator == 0); }


void SceneModeServices::reviveHandler() { morvath::reviveHandler(scene_); }

bool SceneModeServices::useAccessPanel() { return morvath::useAccessPanel(scene_); }

void SceneModeServices::recoverNearestTag() { morvath::recoverNearestTag(scene_); }

}  // namespace morvath

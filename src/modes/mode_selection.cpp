/*
 * Derives the mode from the Scene's state on each call and starts that mode again.
 * startSelectedMode hands Extermination and the arena modes to the Scene's game-mode services,
 * while restartCampaign works on the Scene directly and so needs no services.
 */
#include "modes/mode_selection.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace morvath {

namespace {

GameModeServices& gameModes(Scene& scene) {
    if (scene.services.gameModes == nullptr) throw std::logic_error("The Scene has no game modes");
    return *scene.services.gameModes;
}

// Loot and weapon are copied out first and applied after the load, because the load overwrites the
// fields they come from.
void restartCampaign(Scene& scene) {
    const auto level = installedLevelForMission(scene.installedLevels, scene.mission.levelCode);
    if (level != scene.installedLevels.end()) scene.levelPath = *level;
    // The load takes a new level-start snapshot; the restart wants the one from before.
    const original::CarriedLootBlock loot = scene.levelStartLoot;
    const std::uint32_t weapon = scene.levelStartWeapon;
    scene.load(false);
    scene.applyCarriedLoot(loot, weapon);
    scene.mission.briefShowing = 1;
}

}  // namespace

// The order decides: a set Extermination stage wins even while an arena pack is still held.
GameMode selectedMode(const Scene& scene) {
    if (scene.exterminationStage != 0) return GameMode::Extermination;
    const SurvivalState& run = scene.survival;
    if (run.runActive || !run.pack.mapPath.empty()) {
        return run.pack.isQueensRevenge() ? GameMode::DirovRavoder : GameMode::Survival;
    }
    return GameMode::Campaign;
}

std::vector<std::filesystem::path>::const_iterator installedLevelForMission(
    const std::vector<std::filesystem::path>& levels, std::string_view code) {
    // Code "211" looks for the stem "L211LEV", so a level's folder and its extension play no part
    // in the match.
    const std::string wanted = "L" + std::string(code) + "LEV";
    return std::find_if(levels.begin(), levels.end(),
                        [&](const std::filesystem::path& level) { return level.stem().string() == wanted; });
}

void startSelectedMode(Scene& scene) {
    switch (selectedMode(scene)) {
    case GameMode::Extermination:
        gameModes(scene).loadExtermination(scene.exterminationStage);
        return;
    case GameMode::Survival:
    case GameMode::DirovRavoder:
        gameModes(scene).loadSurvivalArena(scene.survival.pack.isQueensRevenge());
        return;
    case GameMode::Campaign:
        restartCampaign(scene);
        return;
    }
}

}  // namespace morvath

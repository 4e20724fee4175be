#pragma once
// The game-mode services the program plugs into its Scene: what the world asks of the game modes
// (level passwords, Survival runs and their history, Extermination's stages, saves and gates).
// Level passwords come from this library. Survival runs and Extermination fill in their
// operations here as they are built; until then those operations do nothing, which leaves the
// campaign, the only mode the menus can start so far, untouched.

#include <optional>
#include <string>

#include "scene/game_modes.h"
#include "scene/scene.h"

namespace morvath {

class SceneModeServices final : public GameModeServices {
public:
    explicit SceneModeServices(Scene& scene) : scene_(scene) {}

    std::wstring encodePassword(const ProgressSnapshot& snapshot) override;

    // --- Survival runs ---
    void finishSurvivalRun(bool /*victory*/) override {}
    void appendSurvivalHistory(const std::string& /*result*/) override {}
    void checkSurvivalRun() override {}
    void loadSurvivalArena(bool /*queensRevenge*/) override {}
    void placeSurvivalStart() override {}
    // --- achievements ---
    void checkLevelComplete(const std::string& /*levelCode*/, bool /*objectivesMet*/, const MissionStats& /*stats*/,
                            std::uint32_t /*difficulty*/) override {}
    // --- Extermination ---
    void loadExtermination(std::uint32_t /*stage*/) override {}
    void writeExterminationSave(std::uint32_t /*stage*/) override {}
    void placeAtElevator(std::uint32_t /*elevator*/) override {}

    Scene& scene() { return scene_; }

private:
    Scene& scene_;
};

}  // namespace morvath

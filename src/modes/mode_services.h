#pragma once
// The game-mode services the program plugs into its Scene: what the world asks of the game modes
// (level passwords, Survival runs with their set-up, history and achievements, the campaign's
// level achievements, Extermination's saves). Extermination's stages, gates and elevators belong
// to its own issue; until they are built those operations do nothing.

#include <optional>
#include <string>

#include "scene/game_modes.h"
#include "scene/scene.h"

namespace morvath {

class SceneModeServices final : public GameModeServices {
public:
    // Serves `scene`, which must outlive this object; also plugs the Survival history reader and
    // the arena pack reader into the scene's menu unless it has them already.
    explicit SceneModeServices(Scene& scene);

    std::wstring encodePassword(const ProgressSnapshot& snapshot) override;

    // --- Survival runs ---
    void finishSurvivalRun(bool victory) override;
    void appendSurvivalHistory(const std::string& result) override;
    void checkSurvivalRun() override;
    void loadSurvivalArena(bool queensRevenge) override;
    bool survivalDirector() override;
    void placeSurvivalStart() override;
    void leaveMode() override;
    // --- achievements ---
    void checkLevelComplete(const std::string& levelCode, bool objectivesMet, const MissionStats& stats,
                            std::uint32_t difficulty) override;
    // --- Extermination ---
    void loadExtermination(std::uint32_t /*stage*/) override {}
    void writeExterminationSave(std::uint32_t stage) override;
    void placeAtElevator(std::uint32_t /*elevator*/) override {}

    Scene& scene() { return scene_; }

private:
    Scene& scene_;
};

}  // namespace morvath

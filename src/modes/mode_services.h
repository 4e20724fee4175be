#pragma once
// The game-mode services the program plugs into its Scene: what the world asks of the game modes
// (level passwords, Survival runs with their set-up, history and achievements, the campaign's
// level achievements, Extermination's levels, its deck actions and its continue file).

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
    void loadCoopArena(std::uint32_t arena, bool queensRevenge) override;
    bool survivalDirector() override;
    void placeSurvivalStart() override;
    void leaveMode() override;
    // --- achievements ---
    void checkLevelComplete(const std::string& levelCode, bool objectivesMet, const MissionStats& stats,
                            std::uint32_t difficulty) override;
    // --- Extermination ---
    // Loads the level; when the continue file could not be written just before, the new level
    // says so in its banner (the level load clears any banner set earlier).
    void loadExtermination(std::uint32_t stage) override;
    void writeExterminationSave(std::uint32_t stage) override;
    // 0: the arrival elevator, where a ride ends; any other: the exit elevator.
    void placeAtElevator(std::uint32_t elevator) override;
    void reviveHandler() override;
    bool useAccessPanel() override;
    void recoverNearestTag() override;

    Scene& scene() { return scene_; }

private:
    Scene& scene_;
    bool progressNotSaved_ = false;  // the last continue file write failed
};

// The banner a level shows after the continue file could not be written.
inline constexpr const wchar_t* kProgressNotSavedBanner = L"EXTERMINATION PROGRESS COULD NOT BE SAVED";

}  // namespace morvath

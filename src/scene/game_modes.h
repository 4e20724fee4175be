#pragma once
// The state of a Survival run and of Extermination that the world reads, and what the world asks
// of the game-mode code. The modes themselves belong to the modes library above the Scene, which
// operates on this state and implements GameModeServices.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "world/mission/mission.h"

namespace morvath {

// An arena's or stage's description (its level.txt).
struct LevelPack {
    std::string modeId;                 // "survival", "queens-revenge" or "exterminate"
    bool queen = false;
    std::int32_t lives = 0;
    std::filesystem::path mapPath;
};

struct SurvivalState {
    std::uint32_t skullMask = 0;        // bit 0x400: one life
    bool runActive = false;
    bool runFlag = false;               // the flag that follows run-active
    std::uint32_t wave = 0;
    std::int32_t lives = 0;
    std::uint32_t deaths = 0;
    LevelPack pack;

    bool isDirovRavoder() const { return runActive && pack.modeId == "queens-revenge"; }
};

// An entry of the Extermination ID-tag list.
struct ExterminationTag {
    std::uint32_t cellIndex = 0;
    std::uint32_t kind = 0;
    std::uint8_t recovered = 0;
};

class GameModeServices {
public:
    virtual ~GameModeServices() = default;
    virtual void finishSurvivalRun(bool victory) = 0;
    virtual void appendSurvivalHistory(const std::string& result) = 0;
    virtual void checkSurvivalRun() = 0;
    virtual void checkLevelComplete(const std::string& levelCode, bool objectivesMet, const MissionStats& stats,
                                    std::uint32_t difficulty) = 0;
    virtual void loadExtermination(std::uint32_t stage) = 0;
    virtual void writeExterminationSave(std::uint32_t stage) = 0;  // 0 removes the save
};

}  // namespace morvath

#pragma once
// The front-end object the Scene holds, with the fields the world reads and writes. Screens,
// settings and their painter belong to the front-end library above the Scene, which operates on
// these fields and implements MenuScreens; they are declared here so the Scene holds them by value.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "world/mission/mission.h"

namespace morvath {

struct Menu {
    bool open = false;                 // a menu screen is shown; sound cues are not recorded
    bool extermination = false;        // list the Extermination weapon choice
    bool cheatAllWeapons = false;
    bool cheatByteBit2 = false;
    bool cheatUnlimitedAmmo = false;
    bool cheatWalkThroughWalls = false;
    std::filesystem::path root;        // set by the menu's init; results open only when set
    std::string levelPassword;
    std::wstring statusText;
    bool gameInProgress = false;       // the running game's record, cleared at a campaign death
    std::uint32_t arenaIndex = 0;
    std::array<std::uint32_t, 16> levelTallies{};  // the achievement store's per-level tallies
};

// The screens the world opens.
class MenuScreens {
public:
    virtual ~MenuScreens() = default;
    virtual void openResults(const MissionStats& stats, bool objectivesMet, int passThreshold) = 0;
    virtual void openMain(bool gameInProgress) = 0;
};

}  // namespace morvath

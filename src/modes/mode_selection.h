#pragma once
// Which game mode the Scene is in, its restart, and the lookup of a campaign level by its mission
// code. No variable holds the mode: it follows from the Scene's Extermination level, then from
// the Survival state, else it is the campaign.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "scene/scene.h"

namespace morvath {

enum class GameMode : std::uint8_t { Campaign, Survival, DirovRavoder, Extermination };

// Extermination while its level is set; else Survival (Dirov'i Ravoder when the pack's mode is
// "queens-revenge") while a run is active or an arena pack is still held, which stays so after a
// run ends until the mode is left; else the campaign.
GameMode selectedMode(const Scene& scene);

// The first level in `levels` whose file stem is exactly "L" + `code` + "LEV" (case-sensitive);
// levels.end() when none is.
std::vector<std::filesystem::path>::const_iterator installedLevelForMission(
    const std::vector<std::filesystem::path>& levels, std::string_view code);

// Starts the selected mode again. Extermination reloads its level and Survival the arena chosen in
// the menu, both through the Scene's game modes. The campaign reloads the current mission's
// installed level (or, when it is not installed, the level path as it stands), gives the player
// the loot and weapon the level started with, and shows the mission brief again. The loaders'
// exceptions pass through; a Scene without game modes cannot restart Survival or Extermination
// and throws std::logic_error.
void startSelectedMode(Scene& scene);

}  // namespace morvath

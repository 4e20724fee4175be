#pragma once
// The menu commands that start campaign levels: a new campaign, the next mission after the
// assessment, a typed level password (or cheat code), and the cheats screen's weapons. Each
// loads through the Scene and reports failures by throwing; runMenuCommand catches them.

#include <functional>
#include <string_view>

#include "scene/menu_command_modes.h"
#include "scene/scene.h"

namespace morvath {

// The level a new campaign starts on: GameData/PS1/CD/SECT11/L111LEV.MAP under the data root.
inline constexpr std::string_view kFirstCampaignLevel = "GameData/PS1/CD/SECT11/L111LEV.MAP";
// The starting-level cheat: the prefix and two digits naming a mission below 35.
inline constexpr std::wstring_view kStartingLevelPrefix = L"XJ3KW";

// Runs `start`, which points the Scene at a level and loads it. When it throws, the Scene's level
// path, difficulty and Extermination level and the menu's difficulty and its lock are put back
// before the error goes on, so the Scene can load its old level again and a failed start changes
// no setting.
void startLevel(Scene& scene, const std::function<void()>& start);

// A new campaign at the menu's difficulty, on the first level or, with cheats unlocked and a
// starting level chosen, on that mission's installed level; the mission brief shows first.
void startNewCampaign(Scene& scene, const MenuCommandModes& modes);

// The assessment's Continue. Objectives unmet: the mission starts again, and false is returned
// (the command ends there). Otherwise the next mission's level loads with the carried loot and
// weapon, after the story movie when the stage changes; when none is installed, the campaign
// ends: the "GAMEOVER" movie after the last mission, and the main menu.
bool continueCampaign(Scene& scene, MenuCommandModes& modes);

// The typed password, upper-cased: one of the cheat codes ("CHEATS ACTIVATED"), the
// starting-level code, or a level password, whose mission then starts with its loot, weapon and
// difficulty. "INVALID PASSWORD" leaves the typed text. A password whose level is not installed
// throws "Password level unavailable".
void enterPassword(Scene& scene, const MenuCommandModes& modes);

// The cheats screen's third row, "Gimme weapons", outside Survival and Extermination: all five
// weapons now and at every level start. The other rows act through the Scene.
void cheatAction(Scene& scene);

}  // namespace morvath

#pragma once
// The blocks of text under the entry rows of some screens: the mission text, the co-op lobby and
// score texts, the selected replay, the statistics, the selected achievement, the selected
// Survival run, the last Survival run's results, and the scrolling credits. Each is built afresh
// from the menu on every frame and drawn in one wrapped call.

#include <string>

#include "render/canvas.h"
#include "scene/menu.h"

namespace morvath {

inline constexpr const wchar_t* kGameVersion = L"v0.9.1-beta";
// Under the data root; read whole on every painted frame of the credits.
inline constexpr const char* kCreditsFile = "GameData/PS1/CD/GFX/CREDITS.TXT";

// "No recorded gameplay yet.", or the selected replay's name (the part after its first "_", a line
// break, the part before it) and "\n<position> / <count>".
std::wstring replayPanelText(const Menu& menu);
// "No achievements unlocked yet.", or the selected unlocked achievement with its points and place.
std::wstring unlockedAchievementText(const Menu& menu);
// The browsed achievement (an id outside 1..101 shows the nearest end) with its state and the
// unlocked count and points of all.
std::wstring achievementText(const Menu& menu);
// "No Survival runs recorded.", or the selected run (0 = the newest; past the oldest shows the
// oldest) with its place and summary.
std::wstring runHistoryText(const Menu& menu);
// The last Survival run's result lines, each followed by a line break.
std::wstring survivalResultsText(const Menu& menu);
// The title, version and makers, then the credits file's bytes one character each (empty when the
// file cannot be read).
std::wstring creditsText(const Menu& menu);

// Draws the block of the current screen, if it has one (step 12 of the menu's common frame, the
// automap excepted). `rowPitch` is the entry rows' pitch: the credits scroll by it.
void drawTextPanels(const Menu& menu, Canvas& canvas, int width, int height, int rowPitch);

}  // namespace morvath

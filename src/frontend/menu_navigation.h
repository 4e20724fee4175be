#pragma once
// Opening the menu and moving between its screens. The menu has three states, told by two
// flags: the front end (menuOpen, no game), paused (menuOpen over a game) and playing (menu
// closed, game in progress); the simulation steps only while menuOpen is clear.

#include <cstdint>
#include <string>

#include "scene/menu.h"
#include "world/mission/mission.h"

namespace morvath {

// The menu clock's milliseconds; 0 without a clock.
std::uint64_t nowMs(const Menu& menu);

// The results page holds back its full figures this long after it opens, unless a key reveals them.
inline constexpr std::uint64_t kResultsRevealMs = 4500;

// Opens the menu on "main" with an empty stack: rescans the save slots, ends any key or pad
// rebinding and empties the status text. A co-op field being typed and the typed texts stay.
// Lets the slot reader's errors through.
void openMain(Menu& menu, bool gameInProgress);
// openMain(true), then "coop-pause" in a co-op session, else "pause".
void openPause(Menu& menu);
// Opens "results" over the game with the mission's kills, secrets and objectives percentages
// (each at most 100) and starts the reveal timer.
void openResults(Menu& menu, const MissionStats& stats, bool passed, std::uint32_t passThreshold);
// True once a key has revealed the results or kResultsRevealMs have passed since they opened.
bool resultsReady(const Menu& menu);

// Shows `id` on top of the current screen, which keeps its selected row for the way back.
// Rebinding states and the co-op field being typed are left alone.
void pushScreen(Menu& menu, const ScreenId& id);
// Back to the screen below, with its row; with nothing below, closes the menu over a game in
// progress and otherwise changes nothing. Ends a key rebinding and empties the status text.
void popScreen(Menu& menu);

// The campaign and Extermination slot lists, through the menu's slot reader. Without one no slot
// can be continued and every slot is empty.
void rescanSaveSlots(Menu& menu);
std::wstring campaignSlotLabel(const Menu& menu, std::uint32_t slot);
// The Extermination level 1..4 in Marrowfen slot 0..2, 0 when the slot holds none.
std::uint32_t readMarrowfenSlotLevel(const Menu& menu, std::uint32_t slot);
std::wstring marrowfenSlotLabel(const Menu& menu, std::uint32_t slot);
// Recomputes `exterminationContinueLevel`.
void readExterminationSave(Menu& menu);

}  // namespace morvath

#pragma once
// The faults the menu checks can be shown to catch, planted at the menu's own seams (the slot
// reader and settings writer of its services, the game modes its commands reach) when the run's
// MORVATH_PLANTED_FAULT names them:
//   "menu-settings-unsaved"    the settings writer keeps nothing, so no change outlives the menu;
//   "menu-slots-from-player"   the slot reader scans the player's own saves, not the profile's;
//   "slot-load-unlocked"       a loaded slot leaves the campaign's difficulty unlocked.

#include "frontend/commands/menu_command_host.h"
#include "scene/menu.h"

namespace morvath::checks {

// The settings writer and slot reader a check's menu works with: the game's own, or the planted
// faults'. Set before Menu::init, which keeps a writer that is there.
void plugMenuServices(Menu& menu);

// The game modes the check's menu commands reach: the game's own, or the planted fault's.
MenuCommandModes& checkedGameModes();

}  // namespace morvath::checks

#pragma once
// --menu-self-test: the front end on a private profile, without a window. The first part drives
// the main menu (its entries for a new player, the menu sounds of keys and pointer, Start, Resume,
// F1) and the options screens (volumes, key binding, mouse, difficulty, camera sway, graphics),
// then reads every changed setting back with a second menu; the second part saves and loads a
// progress slot at the end of a passed level, refuses a corrupt one, asks before New Game and
// Exit, checks the pause menu and that it freezes the world, leaving to the main menu, the
// difficulty lock and the status panel. Writes previews and "menu_checks.json" under the reports
// and puts the start-up state back; throws the first failed fact's sentence.
//
// The profile is "menu_test_" + the process id below the reports, emptied when the command
// starts (a run of an earlier process with the same id may have left slots and settings there)
// and left behind for a person to read.

#include <cstdint>
#include <filesystem>
#include <string>

#include "checks/harness/check_run.h"

namespace morvath::checks {

inline constexpr const char* kMenuProfilePrefix = "menu_test_";

int menuSelfTest(CheckRun& run);

// The report, indented, 563 bytes with the menu's two backgrounds.
std::string menuChecksReport(std::uint32_t menuBackgrounds);

// The two parts, in the order the command runs them on the profile.
void mainMenuAndOptionsChecks(CheckRun& run, const std::filesystem::path& profile);
void progressPauseAndHudChecks(CheckRun& run, const std::filesystem::path& profile);

}  // namespace morvath::checks

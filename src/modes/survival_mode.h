#pragma once
// A Survival or Dirov'i Ravoder run from its start to its results: starting one on the arena
// the menu chose, ending one with its history line, achievements and results screen, and leaving
// Survival or Extermination for the main menu.

#include "scene/scene.h"

namespace morvath {

inline constexpr std::uint32_t kQueenHissTicks = 79;  // the opening pause after the Queen's hiss

// Makes `pack` Dirov'i Ravoder's: one wave, one life, no throne Queen, every weapon. A replay of
// such a run makes the same changes.
void applyDirovRavoder(LevelPack& pack);

// Starts a run on the menu's arena (as Dirov'i Ravoder when `queensRevenge`: one wave, one life,
// no throne Queen, every weapon). A missing or invalid arena pack changes nothing but the menu:
// the main menu opens with "Missing arena files for <arena name>.". A run still under way is
// first recorded as "Restarted". When the level load or the set-up fails the run and the mode
// are left and the error passes on; a failed set-up is "Invalid survival arena".
void loadSurvivalArena(Scene& scene, bool queensRevenge);

// A co-op guest's copy of its host's run on arena `arena` (as Dirov'i Ravoder when
// `queensRevenge`): started as above at the Scene's difficulty, without Skulls and without a
// history line, then loaded and set up. Throws "Co-op arena is missing" when the arena's pack
// cannot be read and "Co-op arena setup failed" when the set-up fails (the run state is reset).
void loadCoopArena(Scene& scene, std::uint32_t arena, bool queensRevenge);

// Ends the run: its Survival achievements (not in Dirov'i Ravoder), its history line ("Victory"
// or "Overrun"), the results summary on "survival results", the spawn doors let go. When the
// line could not be written the menu says "Could not save Survival run history.".
void finishSurvivalRun(Scene& scene, bool victory);

// Leaves Survival or Extermination for the main menu: an unrecorded run is recorded as "Quit",
// the run's state, the level's end and play flags are cleared, and the menu's music comes back.
void leaveMode(Scene& scene);

}  // namespace morvath

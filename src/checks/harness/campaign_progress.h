#pragma once
// Campaign states the menu and progress checks put the loaded level in.

#include "scene/scene.h"

namespace morvath::checks {

// The loaded mission passed as a player leaves it at its exit: the level-passed flag set and, for
// every objective kind of the Mission, the done count made equal to the count the level requires
// (the level header's total; the recovered ID tags' own counter for kind 35).
void passMissionWithEveryObjective(Scene& scene);

}  // namespace morvath::checks

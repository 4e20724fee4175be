#pragma once
// What the squad does on a loaded Extermination deck, as the Scene's tick asks for it: the use
// key (the elevator, the access panels, the ID tags lying in reach, boarding at the exit cell),
// ID tags released by a crate or locker, reviving a downed Handler by holding use, the boarding
// gate and putting the player on an elevator.

#include <cstdint>
#include <optional>
#include <string>

#include "scene/scene.h"

namespace morvath {

// Puts the player on the arrival elevator (or the exit elevator), facing the way its line in
// stitch.txt gives, with the squad around them, and shows the elevator's name. Nothing when that
// elevator is not set.
void placeAtElevator(Scene& scene, bool arrival);

// The use key on a deck. In this order: beside the exit elevator (within 2 cells, in its part) the
// level's own use action, and when that has nothing to say the ride to the arrival elevator; an
// access panel within one step opens its door for good; an ID tag lying within one step is
// recovered; on the boarding cell the gate is checked and, once it is open, the level-exit fade
// starts. Sets the Scene's use-consumed flag unless the use met none of these (the Scene then runs
// its ordinary use action). True only when the level is complete.
bool useAccessPanel(Scene& scene);

// The player took an ID tag released by a container: the nearest such tag still missing in the
// pickup's deck part counts as recovered, else the nearest one within 1536 units anywhere.
void recoverNearestTag(Scene& scene);

// One step of holding use: the first downed Handler within 700 units of the living player is
// revived after 45 steps, with a banner counting up; letting go or stepping away starts again.
void reviveHandler(Scene& scene);

}  // namespace morvath

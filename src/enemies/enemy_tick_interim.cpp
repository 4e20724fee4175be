// Interim answers of the routines that the enemy tick and the line tests own (the leaper's grip,
// the heading and route tests). Until those land, every test answers "no" and the grip task does
// nothing, so enemies neither latch on, nor shoot along a line, nor follow a route.

#include "enemies/kelvarin_enemies.h"

namespace morvath {

bool KelvarinEnemies::latchLeaper(std::uint32_t) { return false; }

void KelvarinEnemies::runLeaperTask(std::uint32_t) {}

bool KelvarinEnemies::isHeadingClear(std::uint32_t, std::int32_t, std::uint32_t, bool) { return false; }

bool KelvarinEnemies::routeToPlayer(std::uint32_t, bool) { return false; }

}  // namespace morvath

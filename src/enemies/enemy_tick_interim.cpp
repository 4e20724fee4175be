// Interim answers of the routines that the enemy tick owns (the leaper's grip). Until those land,
// no leaper latches on and the grip task does nothing.

#include "enemies/kelvarin_enemies.h"

namespace morvath {

bool KelvarinEnemies::latchLeaper(std::uint32_t) { return false; }

void KelvarinEnemies::runLeaperTask(std::uint32_t) {}

}  // namespace morvath

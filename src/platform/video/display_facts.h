#pragma once
// What the session log's system block says about the screen and the graphics: the primary
// display's size, from the desktop's video mode, and the GPU's name as OpenGL gives it (the
// renderer string of a short-lived surfaceless context, made before the game's window exists).

#include "platform/system/system_facts.h"

namespace morvath::plat {

// Fills in facts.displayWidth, facts.displayHeight and facts.gpu where they can be found; what
// cannot be found is left as it was.
void addDisplayFacts(SystemFacts& facts);

}  // namespace morvath::plat

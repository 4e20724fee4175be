#pragma once
// Extermination's objective line and squad list: what the player should do next, worked out each
// frame from the deck, the ID tags, the elevator, the access panels and the Queen, and the
// Handlers' health bars under it.

#include <string>

#include "render/canvas.h"
#include "scene/scene.h"

namespace morvath {

// The objective text; each rule in turn replaces (or, for a tag within reach, extends) the text
// of the rules before it.
std::wstring exterminationObjective(Scene& scene);

// The squad list, then the objective line, at the frame's top left.
void drawExterminationLine(Canvas& target, Scene& scene);

}  // namespace morvath

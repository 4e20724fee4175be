#pragma once
// The Survival run's line under the top-left corner: the wave and its enemies, the countdown to
// the next wave or the run's end, then lives and score.

#include <string>

#include "render/canvas.h"
#include "scene/scene.h"

namespace morvath {

// The line's text; empty while no run is under way or its set-up is still pending.
std::wstring survivalLineText(const SurvivalState& run);

// Draws the line, shadowed, in the large font at height / 600 and 13 % down the frame.
void drawSurvivalLine(Canvas& target, const Scene& scene);

}  // namespace morvath

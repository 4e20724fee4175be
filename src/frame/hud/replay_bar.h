#pragma once
// The bar at the bottom of a replayed run: how to pause, take photos and leave, as keyboard text or
// as gamepad glyphs.

#include <string>

#include "render/canvas.h"
#include "scene/scene.h"

namespace morvath {

// Draws the bar while a replay plays and photo mode is off.
void drawReplayBar(Canvas& target, const Scene& scene);

// The keyboard line, paused or playing.
std::wstring replayBarText(bool paused);

}  // namespace morvath

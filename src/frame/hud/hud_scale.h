#pragma once
// The few numbers every HUD element shares: the console screen's 320 × 240 layout mapped onto a
// frame of any size, and whether the Broken Visor skull hides the gameplay HUD.

#include <algorithm>

#include "render/canvas.h"
#include "scene/scene.h"

namespace morvath {

// Pixels per console pixel: the frame height over the console screen's 240 lines.
inline double panelScale(int height) { return height / 240.0; }

// The scale of the panel-font lines (objective, squad, team score): height / 480, at least 1.
inline double panelTextScale(int height) { return std::max(1.0, height / 480.0); }

// The Broken Visor skull of a running Survival run hides the panel, the tracker, the developer
// overlay, the achievement toast, the Survival line and the banner.
inline bool visorBroken(const Scene& scene) {
    return scene.survival.runActive && scene.survival.hasSkull(Skull::BrokenVisor);
}

}  // namespace morvath

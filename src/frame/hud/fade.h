#pragma once
// The fade to and from black: the level-exit fade, the transition fade of an Extermination deck,
// and the opening of a Survival run, which starts black and brightens over its last 24 ticks.

#include <cstdint>

#include "render/canvas.h"
#include "scene/scene.h"

namespace morvath {

// The picture's brightness: 255 or more is no fade, 0 black. The GPU renderer's fade pass takes
// it as it is; the software path darkens the target with drawFade.
std::uint32_t fadeLevel(const Scene& scene);

// Software path: black blended over the whole target with alpha 255 - fadeLevel, when that is
// not 0.
void drawFade(Canvas& target, const Scene& scene);

}  // namespace morvath

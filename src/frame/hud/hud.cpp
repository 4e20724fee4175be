/*
 * Draws the texts first so the software fade darkens them, but not the layers after it.
 */
#include "frame/hud/hud.h"

namespace morvath {

void drawHudOverlays(Canvas& target, Scene& scene, const HudFramePath& path) {
    drawHudTexts(target, scene);
    if (path.software) drawFade(target, scene);
    drawPhotoLayer(target, scene, path.software ? path.depth : nullptr);
    drawReplayBar(target, scene);
}

}  // namespace morvath

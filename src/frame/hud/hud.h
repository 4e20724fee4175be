#pragma once
// The HUD as the frame composer draws it. A game frame takes two calls: the pictures go into the
// sprite layer before it is blended over the world (drawHudPictures, status_display.h), and the
// overlays go on the target after that. The mission brief stands in for a game frame
// (drawMissionBrief, mission_brief.h).

#include "frame/hud/fade.h"
#include "frame/hud/hud_text.h"
#include "frame/hud/mission_brief.h"
#include "frame/hud/photo_layer.h"
#include "frame/hud/replay_bar.h"
#include "frame/hud/status_display.h"
#include "render/canvas.h"
#include "scene/scene.h"

namespace morvath {

// The frame's drawing path: the software path blurs and fades the target itself; on the GPU
// path the renderer's own passes do both and the target is its HUD layer.
struct HudFramePath {
    bool software = true;
    const SoftwareDepth* depth = nullptr;  // software path: the rasteriser's depth buffer
};

// After the sprite layer is blended: the HUD texts, the fade (software path), the photo-mode
// layer and the replay bar.
void drawHudOverlays(Canvas& target, Scene& scene, const HudFramePath& path);

}  // namespace morvath

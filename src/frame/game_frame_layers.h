#pragma once
// The game's layers above the world, plugged into the frame composer: the HUD's pictures in the
// enemy display buffer, then its texts, the fade, photo mode's layer and the replay bar over the
// picture; the mission brief in place of a game frame. The menu painter belongs to the front end
// and comes from the program.
//
//   FrameComposer composer(gameFrameLayers(drawMenu));
//   composer.drawFrame(scene, canvas);              // software
//   composer.drawFrame(scene, hudCanvas, &renderer);  // GPU, inside the renderer's frame

#include <functional>

#include "frame/frame_composer.h"

namespace morvath {

using MenuPainter = std::function<void(Scene& scene, Canvas& target, int width, int height)>;

FrameLayers gameFrameLayers(MenuPainter menu = {});

}  // namespace morvath

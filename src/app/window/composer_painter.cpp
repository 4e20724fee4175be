/*
 * Builds the frame composer with the menu painter among its layers, and takes the painter's fade
 * level from the Scene.
 */
#include "app/window/composer_painter.h"

#include "frame/game_frame_layers.h"
#include "frame/hud/fade.h"
#include "frontend/painter/menu_painter.h"

namespace morvath::app {

std::shared_ptr<FrameComposer> makeGameComposer() {
    return std::make_shared<FrameComposer>(gameFrameLayers(drawMenuLayer));
}

std::uint32_t ComposerPainter::fadeLevel() const { return ::morvath::fadeLevel(scene_); }

}  // namespace morvath::app

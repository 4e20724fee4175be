/*
 * Builds the callbacks through which the frame composer reaches the HUD and the mission brief. The
 * lambdas here capture nothing, so each call works from the scene and view it is given.
 */
#include "frame/game_frame_layers.h"

#include "frame/hud/hud.h"

namespace morvath {

FrameLayers gameFrameLayers(MenuPainter menu) {
    FrameLayers layers;
    layers.menu = std::move(menu);
    layers.brief = [](Scene& scene, Canvas& target, int, int) {
        drawMissionBrief(target, scene, scene.clock->tickMs());
    };
    layers.spriteLayer = [](const FrameView& view) {
        Canvas layer = view.layer.canvas();
        const FrameCamera& c = view.camera;
        const HudCamera camera{c.x, c.y, c.z, c.yaw, c.pitch, c.roll, c.focalLength};
        view.statistics.panelPixels += drawHudPictures(layer, view.scene, camera);
    };
    layers.overTarget = [](const FrameView& view, Canvas& target) {
        const SoftwareDepth depth{view.depth, view.depthWidth, view.depthHeight};
        // The depth pointer refers to a local, so it is valid only during this call.
        drawHudOverlays(target, view.scene, HudFramePath{!view.gpu, view.gpu ? nullptr : &depth});
    };
    return layers;
}

}  // namespace morvath

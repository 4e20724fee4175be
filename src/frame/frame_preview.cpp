/*
 * Renders one software frame of a scene into an in-memory canvas, adds the frame-rate box under
 * conditions gathered from the menu and Survival state, and passes the pixels to the photo writer.
 */
#include "frame/frame_preview.h"

#include "render/photo/photo_file.h"

namespace morvath {

FpsOverlayConditions fpsOverlayConditions(const Scene& scene) {
    FpsOverlayConditions conditions;
    conditions.performanceDisplay = scene.menu.performanceDisplay;
    conditions.survivalCountdown = scene.survival.startFade;
    conditions.survivalRunActive = scene.survival.runActive;
    conditions.survivalSkullMask = scene.survival.skullMask;
    conditions.menuOpen = scene.menu.menuOpen;
    return conditions;
}

void capturePreview(Scene& scene, FrameComposer& composer, const std::filesystem::path& path) {
    Canvas picture(kPreviewWidth, kPreviewHeight);
    // The null renderer selects the software path. The box has to come after this call, or the
    // frame would cover it.
    composer.drawFrame(scene, picture, nullptr);
    drawFpsOverlay(picture, kPreviewWidth, kPreviewHeight, scene.frameRateMeter, scene.fontBundleFont,
                   fpsOverlayConditions(scene));
    writePhotoFile(path, picture.view());
}

}  // namespace morvath

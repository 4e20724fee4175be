#pragma once
// The self-checks' picture of a level: one software frame of a fixed size with the frame-rate
// box over it, saved as a BMP.

#include <filesystem>

#include "frame/frame_composer.h"
#include "render/fps_overlay.h"
#include "scene/scene.h"

namespace morvath {

inline constexpr int kPreviewWidth = 1100;
inline constexpr int kPreviewHeight = 700;

// Whether the Scene's settings and state show the frame-rate box.
FpsOverlayConditions fpsOverlayConditions(const Scene& scene);

// Draws one 1100 × 700 frame of the Scene with the software path, then the frame-rate box, and
// writes it at `path` as a 32-bit top-down BMP. Throws what drawing throws, and "Cannot write
// <path>" (nothing is left there) when the file cannot be written.
void capturePreview(Scene& scene, FrameComposer& composer, const std::filesystem::path& path);

}  // namespace morvath

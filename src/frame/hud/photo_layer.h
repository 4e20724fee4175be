#pragma once
// The photo-mode layer over a photo-mode frame: the software depth of field, the capture flash,
// the composition grids, the information bar with its depth-of-field slider, the keyboard or
// gamepad hints and the photo banner. While a photo is being captured only the depth of field is
// drawn, so the saved picture carries no interface.

#include <cstdint>
#include <span>
#include <string>

#include "render/canvas.h"
#include "scene/scene.h"

namespace morvath {

// The software rasteriser's depth buffer, at its internal resolution.
struct SoftwareDepth {
    std::span<const float> depth;
    int width = 0;
    int height = 0;
};

// Draws the layer when photo mode is active. `depth` is the software frame's depth buffer; null
// on the GPU path, whose own pass blurs the picture.
void drawPhotoLayer(Canvas& target, const Scene& scene, const SoftwareDepth* depth);

// --- pieces ---

// The roll in whole degrees, -179..180: round(roll × 360 / 4096), less 360 from 181 on.
int photoRollDegrees(std::int32_t roll);
// "PHOTO MODE   FOV 70   Roll -5   Speed 24".
std::wstring photoCameraLine(const PhotoModeState& photo);
// "Filter: Noir   Torch: ON   Grid: Thirds".
std::wstring photoSettingsLine(const PhotoModeState& photo);
// "Depth of field: 40%" or "Depth of field: Off".
std::wstring photoDepthLine(const PhotoModeState& photo);

}  // namespace morvath

#pragma once
// What the frame composer measures of one frame: the time of each phase and the numbers of
// effects and pixels drawn. The Scene keeps the last frame's for the performance checks.

#include <cstdint>

namespace morvath {

struct FrameStatistics {
    // Milliseconds of each phase.
    double gatherMs = 0;    // the world's vertices and faces
    double projectMs = 0;   // faces to the screen, flames and trails
    double fillMs = 0;      // filling, or the hand-off to the GPU renderer
    double spritesMs = 0;   // enemies, translucency, weapon, panel and overlays
    double textMs = 0;      // the text layers
    std::uint32_t flameSprites = 0;
    std::uint32_t trailQuads = 0;
    std::uint64_t additivePixels = 0;
    std::uint64_t trailPixels = 0;
    std::uint64_t spritePixels = 0;
    std::uint64_t panelPixels = 0;  // grown by the HUD's panel and overlays
};

}  // namespace morvath

#pragma once
// Photo mode's depth of field on a software frame: the depth at the frame's centre is in focus;
// the farther a pixel's depth from it, the wider its blur, up to 14 pixels at full strength on a
// 720-line frame (scaled with the frame's height). Sixteen taps on a golden-angle spiral; a tap
// on a nearer surface is left out, so a near object never bleeds onto what lies behind it.

#include <cstdint>
#include <span>

namespace morvath {

// Blurs `pixels` (width × height, 0xAARRGGBB, rows top first) in place with the depth buffer
// `depth` (depthWidth × depthHeight floats, read at its own resolution by integer scaling).
// strength is 0..1 (dofPercent / 100). Nothing changes when strength <= 0 or a buffer's size is
// not its width × height. A depth that is not positive and finite counts as 65535, and so does
// anything farther.
void applySoftwareDepthOfField(std::span<std::uint32_t> pixels, int width, int height, std::span<const float> depth,
                               int depthWidth, int depthHeight, double strength);

}  // namespace morvath

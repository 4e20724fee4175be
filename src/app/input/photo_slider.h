#pragma once
// The depth-of-field slider of the photo-mode panel, in the game picture's own coordinates: where
// it lies and which strength a pointer position gives.

#include <cstdint>

namespace morvath::app {

// True when (x, y) of a picture of width x height lies on the slider's row.
bool onDepthSlider(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// The strength 0..100 for a pointer at x.
std::uint32_t depthSliderPercent(std::int32_t x, std::int32_t width, std::int32_t height);

}  // namespace morvath::app

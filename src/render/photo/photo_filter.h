#pragma once
// Photo mode's seven colour filters on one 0xAARRGGBB pixel. The GPU path's shader uses the same
// formulas, so a filtered frame looks the same on both paths.

#include <cstdint>

#include "render/photo/photo_mode_state.h"

namespace morvath {

// Filter 0 (and any index past 6) returns the pixel as it is; every filter keeps the alpha byte.
std::uint32_t applyPhotoFilter(std::uint32_t pixel, std::uint32_t filter);

}  // namespace morvath

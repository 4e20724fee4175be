/*
 * Works out the slider's layout afresh from the picture's size on each call, so the hit test and
 * the pointer-to-strength conversion agree on the track without shared state.
 */
#include "app/input/photo_slider.h"

#include <algorithm>
#include <cmath>

namespace morvath::app {
namespace {

struct SliderGeometry {
    double scale;
    std::int32_t track;  // width of the track
    std::int32_t top;
    std::int32_t rowTop;
    std::int32_t rowBottom;  // inclusive
};

// A picture of 1280 x 720 has scale 2, giving a track of 420 and a row from y 94 to 126.
SliderGeometry geometry(std::int32_t width, std::int32_t height) {
    SliderGeometry g{};
    g.scale = std::max(1.0, height / 360.0);
    g.track = std::min(width - 28, static_cast<std::int32_t>(g.scale * 210));
    g.top = static_cast<std::int32_t>(g.scale * 24) + 18;
    g.rowTop = static_cast<std::int32_t>(g.scale * 17) + g.top - 6;
    g.rowBottom = static_cast<std::int32_t>(g.scale * 27) + 6 + g.top;
    return g;
}

}  // namespace

bool onDepthSlider(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    const SliderGeometry g = geometry(width, height);
    return y >= g.rowTop && y <= g.rowBottom && x >= 8 && x <= g.track + 20;
}

std::uint32_t depthSliderPercent(std::int32_t x, std::int32_t width, std::int32_t height) {
    const SliderGeometry g = geometry(width, height);
    // On a track of 420, x = 224 gives 50. The minimum of 1 prevents division by zero in very
    // narrow pictures.
    const double percent = std::round((x - 14) * 100.0 / std::max(1, g.track));
    return static_cast<std::uint32_t>(std::clamp(percent, 0.0, 100.0));
}

}  // namespace morvath::app

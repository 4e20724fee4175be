/*
 * Turns the window's client size and the display settings into the pixel size of a frame, and that
 * into the size of the HUD layer. A frame starts from the client area, may be scaled down to a
 * preset, and is then cut to an aspect ratio. Each result is at least 1 x 1 for the frame, so
 * hudSize can divide by its height.
 */
#include "app/window/render_size.h"

#include <algorithm>
#include <cmath>

#include "render/viewport.h"

namespace morvath::app {
namespace {

constexpr std::int32_t kHudLines = 480;

}  // namespace

PixelSize renderPreset(std::uint32_t resolution) { return kRenderSizes[std::min(resolution, kRenderSizeCount - 1)]; }

std::wstring renderPresetLabel(std::uint32_t resolution) {
    const PixelSize size = renderPreset(resolution);
    std::wstring label = std::to_wstring(size.width) + L" x " + std::to_wstring(size.height);
    // Uses the same clamp as renderPreset, so a value past the table gets the last size together
    // with its suffix.
    if (std::min(resolution, kRenderSizeCount - 1) == kRenderSizeCount - 1) label += L" (4K)";
    return label;
}

PixelSize renderSize(const RenderSizeInput& input) {
    std::int64_t w = std::max(1, input.client.width);
    std::int64_t h = std::max(1, input.client.height);

    if (input.displayMode == 1 && !input.menuOpen && !input.briefShowing) {
        const PixelSize preset = renderPreset(input.resolution);
        const Rect fitted = fitAspectRect(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), preset.width,
                                          preset.height);
        // The 1.0 keeps a small window from being scaled up. If the fitted area is 3840 x 2160 and
        // the preset 1920 x 1080, the scale is 0.5. It multiplies the client size, not the fitted
        // one, so the client's shape survives until the aspect cut.
        const double scale = std::min({1.0, static_cast<double>(preset.width) / fitted.width(),
                                       static_cast<double>(preset.height) / fitted.height()});
        w = std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(w) * scale));
        h = std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(h) * scale));
    }

    std::int64_t aw = input.client.width;
    std::int64_t ah = input.client.height;
    if (input.aspect != 0 && input.aspect < std::size(kAspectRatios)) {
        aw = kAspectRatios[input.aspect].width;
        ah = kAspectRatios[input.aspect].height;
    }
    // A client with a zero side skips the cut when no fixed aspect is set, which avoids dividing
    // by zero.
    if (aw != 0 && ah != 0) {
        // Compares w/h with aw/ah by cross-multiplying in 64 bits. For 1600 x 1200 at 16:9, 14400
        // <= 19200, so the height drops to 900.
        if (w * ah <= h * aw) {
            h = std::max<std::int64_t>(1, w * ah / aw);
        } else {
            w = std::max<std::int64_t>(1, h * aw / ah);
        }
    }
    return {static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
}

PixelSize hudSize(PixelSize render, bool moviePlayingOrQueued, bool menuOpen, bool briefShowing) {
    PixelSize hud = render;
    const bool capped = moviePlayingOrQueued || (!menuOpen && !briefShowing);
    // A movie caps the HUD even over an open menu. 1920 x 1080 becomes 853 x 480, the width
    // rounded from 853.33.
    if (capped && render.height > kHudLines) {
        hud.height = kHudLines;
        const double width = std::round(static_cast<double>(render.width) * kHudLines / render.height);
        hud.width = std::max(1, static_cast<std::int32_t>(width));
    }
    return hud;
}

}  // namespace morvath::app

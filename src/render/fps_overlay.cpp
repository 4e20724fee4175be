/*
 * Decides whether the frame-rate box shows, sizes it from the frame height and the measured text,
 * and paints it. The fill goes first, because the text is drawn on top of it.
 */
#include "render/fps_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace morvath {

bool fpsOverlayShown(const FpsOverlayConditions& c) {
    if (!c.performanceDisplay || c.survivalCountdown != 0) return false;
    const bool visorBroken = c.survivalRunActive && (c.survivalSkullMask & FpsOverlayConditions::kBrokenVisorSkull) != 0;
    return !visorBroken || c.menuOpen;
}

FpsOverlayLayout fpsOverlayLayout(const BitmapFont& font, std::wstring_view text, int width, int height) {
    FpsOverlayLayout layout;
    layout.scale = std::max(height / 700.0, 0.5);
    // Integer division: height 1080 gives margin 7, height 500 gives 3.
    layout.margin = height / 140 >= 4 ? height / 140 : 3;
    const int m = layout.margin;
    // Text starts at 2m, so a right edge at text width + 3m leaves one margin of padding either
    // side. At height 1080 the bottom is 21 + 27 = 48.
    layout.box = {m, m, std::min(font.textWidth(text, layout.scale) + 3 * m, width),
                  3 * m + static_cast<int>(std::trunc(18 * layout.scale))};
    layout.text = {2 * m, 2 * m};
    return layout;
}

void drawFpsOverlay(Canvas& canvas, int width, int height, const FrameRateMeter& meter, const BitmapFont& largeFont,
                    const FpsOverlayConditions& conditions) {
    if (!fpsOverlayShown(conditions)) return;
    const std::wstring text = meter.text();
    const FpsOverlayLayout layout = fpsOverlayLayout(largeFont, text, width, height);
    canvas.fillRect(layout.box, kFpsOverlayBox);
    largeFont.drawLine(canvas, text, layout.text.x, layout.text.y, layout.scale, kFpsOverlayText);
}

}  // namespace morvath

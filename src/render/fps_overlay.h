#pragma once
// The frame-rate box in the top-left corner of a frame, shown when the player has the performance
// display on.

#include <cstdint>
#include <string_view>

#include "render/bitmap_font.h"
#include "render/canvas.h"
#include "render/frame_rate_meter.h"

namespace morvath {

// The facts of the settings, the Survival state and the menu that decide whether the box shows.
struct FpsOverlayConditions {
    static constexpr std::uint32_t kBrokenVisorSkull = 4;  // bit of the Survival run's skull mask

    bool performanceDisplay = false;      // the "performanceDisplay" setting
    std::uint32_t survivalCountdown = 0;  // start-of-run countdown of the Survival state
    bool survivalRunActive = false;
    std::uint32_t survivalSkullMask = 0;
    bool menuOpen = false;
};

// Shown with the setting on and no start-of-run countdown, except during a Survival run with the
// Broken Visor skull, where only an open menu shows it.
bool fpsOverlayShown(const FpsOverlayConditions& conditions);

struct FpsOverlayLayout {
    double scale = 0;  // max(H / 700, 0.5)
    int margin = 0;    // H / 140, or 3 when that is below 4
    Rect box;          // (m, m, min(text width + 3m, W), 3m + trunc(18 s))
    Point text;        // (2m, 2m)
};
FpsOverlayLayout fpsOverlayLayout(const BitmapFont& font, std::wstring_view text, int width, int height);

inline constexpr Rgb kFpsOverlayBox{3, 7, 4};
inline constexpr Rgb kFpsOverlayText = Rgb::fromHex(0xE8FFE8);

// The meter's text in its box on a frame of width x height, when the conditions show it.
void drawFpsOverlay(Canvas& canvas, int width, int height, const FrameRateMeter& meter, const BitmapFont& largeFont,
                    const FpsOverlayConditions& conditions);

}  // namespace morvath

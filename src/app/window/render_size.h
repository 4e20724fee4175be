#pragma once
// How big the game renders a frame for a window: the resolution presets, the borderless render
// scale, the aspect letterbox, and the HUD layer's size on the GPU path.

#include <cstdint>
#include <string>

namespace morvath::app {

struct PixelSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The "resolution" setting's presets; the last one's menu label adds " (4K)".
inline constexpr PixelSize kRenderSizes[] = {
    {1280, 800}, {1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}, {2560, 1600}, {3200, 1800}, {3440, 1440}, {3840, 2160},
};
inline constexpr std::uint32_t kRenderSizeCount = sizeof(kRenderSizes) / sizeof(kRenderSizes[0]);

// The preset of a "resolution" value; a value past the table counts as the last preset.
PixelSize renderPreset(std::uint32_t resolution);
// "1280 x 800", ..., "3840 x 2160 (4K)".
std::wstring renderPresetLabel(std::uint32_t resolution);

// What decides a frame's size.
struct RenderSizeInput {
    PixelSize client;                // the window's client area
    std::uint32_t displayMode = 0;   // 0 windowed, 1 borderless, 2 exclusive
    std::uint32_t resolution = 0;
    std::uint32_t aspect = 0;        // 0 the client's own shape
    bool menuOpen = false;
    bool briefShowing = false;
};

// The render size: the client (at least 1 x 1); in borderless fullscreen during play scaled down
// so the preset's pixels are not exceeded; then cut to the aspect.
PixelSize renderSize(const RenderSizeInput& input);

// The HUD layer on the GPU path: capped at 480 lines during play (and whenever a movie shows),
// full size for menus and the brief.
PixelSize hudSize(PixelSize render, bool moviePlayingOrQueued, bool menuOpen, bool briefShowing);

}  // namespace morvath::app

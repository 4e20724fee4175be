#pragma once
// Photo mode's state, held by the Scene: the free camera, the filter, depth of field, grid and
// fill light the player chose, and the banner and flash the photo-mode layer shows. The Scene's
// construction gives the values below; the filter and grid stay chosen from one use of photo mode
// to the next.

#include <cstdint>
#include <string>
#include <string_view>

namespace morvath {

inline constexpr std::uint32_t kPhotoFilterCount = 7;
inline constexpr std::uint32_t kPhotoGridCount = 3;

struct PhotoModeState {
    bool active = false;
    bool guidesVisible = true;    // the information bar, depth-of-field panel and hints (H toggles)
    bool capturing = false;       // a photo is being rendered: the layer leaves itself out
    bool fillLight = false;       // the view is lit as by the player's lamp (L toggles)
    std::uint32_t dofPercent = 0;  // depth-of-field strength 0..100; 0 is off
    bool sliderMode = false;      // the mouse works the depth-of-field slider
    bool sliderDragging = false;
    std::uint32_t grid = 0;       // composition grid 0..2
    std::uint32_t filter = 0;     // colour filter 0..6
    std::uint32_t flashFrames = 0;   // presented frames left of the capture flash
    std::uint32_t bannerFrames = 0;  // presented frames left of bannerText
    double x = 0.0, y = 0.0, z = 0.0;  // free camera, world units
    double fov = 70.0;                  // degrees
    double speed = 24.0;
    std::int32_t yaw = 0, pitch = 0, roll = 0;  // 12-bit angles
    std::wstring bannerText;

    bool operator==(const PhotoModeState&) const = default;
};

// The filter's name in the message the F key shows ("Filter: " + label) and in the photo-mode
// panel; an index past the last filter names the last one.
std::wstring_view photoFilterLongLabel(std::uint32_t filter);
std::wstring_view photoFilterShortLabel(std::uint32_t filter);
// The message of the G key for a grid; an index past the last names the last one.
std::wstring_view photoGridLabel(std::uint32_t grid);
// The grid's name in the photo-mode panel ("Off", "Thirds", "Crosshair"); clamped the same way.
std::wstring_view photoGridName(std::uint32_t grid);

}  // namespace morvath

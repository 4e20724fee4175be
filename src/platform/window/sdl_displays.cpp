/*
 * Builds a fresh list of SDL's displays on each call and reports the desktop size of display 0.
 * Both queries depend on one video subsystem handle taken when the object is constructed; if it
 * did not start, the list is empty and the size is the fixed fallback.
 */
#include "platform/window/sdl_displays.h"

#include <SDL.h>

#include <cmath>
#include <string>

#include "platform/system/sdl_subsystem.h"

namespace morvath::plat {
namespace {

ScreenRect rectOf(const SDL_Rect& r) { return ScreenRect::ofSize(r.x, r.y, r.w, r.h); }

class SdlDisplays final : public Displays {
public:
    std::vector<DisplayInfo> enumerate() override {
        std::vector<DisplayInfo> displays;
        if (!video_.started()) return displays;
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            DisplayInfo info;
            info.index = i;
            const char* name = SDL_GetDisplayName(i);
            info.name = name ? name : "Display";
            // SDL2 names no device interface; the name and number together tell displays apart.
            info.deviceId = info.name + "#" + std::to_string(i);
            // Both queries below reuse rect. Without usable bounds the work area is the full
            // display, so it stays at its default only when both queries fail.
            SDL_Rect rect{};
            if (SDL_GetDisplayBounds(i, &rect) == 0) info.bounds = rectOf(rect);
            info.workArea = SDL_GetDisplayUsableBounds(i, &rect) == 0 ? rectOf(rect) : info.bounds;
            // Index 0 counts as the primary display, the same one screenSize() measures.
            info.primary = i == 0;
            float horizontal = 0.0f;
            if (SDL_GetDisplayDPI(i, nullptr, &horizontal, nullptr) == 0 && horizontal > 0.0f) {
                // Rounded to the nearest whole number: 95.6 gives 96. Otherwise DisplayInfo's own
                // default stays.
                info.dpi = static_cast<std::uint32_t>(std::lround(horizontal));
            }
            displays.push_back(std::move(info));
        }
        return displays;
    }

    ScreenSize screenSize() override {
        SDL_DisplayMode mode{};
        if (video_.started() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            return {mode.w, mode.h};
        }
        // Nothing to go by: the window's own first size.
        return {1280, 800};
    }

private:
    SdlSubsystem video_{SdlPart::Video};
};

}  // namespace

std::unique_ptr<Displays> makeSdlDisplays() { return std::make_unique<SdlDisplays>(); }

}  // namespace morvath::plat

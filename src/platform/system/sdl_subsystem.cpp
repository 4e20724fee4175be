#include "platform/system/sdl_subsystem.h"

#include <SDL.h>

#include <mutex>

namespace morvath::plat {
namespace {

Uint32 flagsOf(SdlPart part) {
    switch (part) {
        case SdlPart::Audio: return SDL_INIT_AUDIO;
        case SdlPart::Video: return SDL_INIT_VIDEO;
        case SdlPart::GameController: return SDL_INIT_GAMECONTROLLER;
    }
    return 0;
}

void setSharedHints() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The game decides itself when a fullscreen window gives way to other programs.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // Mouse look reads the device's own counts, not a warped cursor.
        SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "0");
        // Pads keep reporting while another window has the focus; the game masks them itself.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS4, "1");
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS5, "1");
        // Buttons 0..3 stay where they sit (south, east, west, north), whatever their labels.
        SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    });
}

}  // namespace

SdlSubsystem::SdlSubsystem(SdlPart part) : part_(part) {
    setSharedHints();
    if (SDL_InitSubSystem(flagsOf(part_)) == 0) {
        started_ = true;
    } else {
        const char* why = SDL_GetError();
        error_ = why ? why : "unknown SDL error";
    }
}

SdlSubsystem::~SdlSubsystem() {
    if (started_) SDL_QuitSubSystem(flagsOf(part_));
}

}  // namespace morvath::plat

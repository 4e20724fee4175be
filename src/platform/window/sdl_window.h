#pragma once
// The game window on SDL2's video layer.

#include <memory>
#include <string>

#include "platform/window/window.h"

struct SDL_Window;

namespace morvath::plat {

struct SdlWindowOptions {
    // Created ready for an OpenGL context (the GPU renderer) until setOpenGlWanted says otherwise;
    // the software path does without.
    bool openGl = false;
};

class SdlWindow : public Window {
public:
    // The SDL window for the code that makes a GL context on it; null without a window.
    virtual SDL_Window* sdlWindow() const = 0;
    // Why a window wanted for OpenGL was made without it (SDL's reason); empty otherwise.
    virtual std::string openGlError() const = 0;
};

std::unique_ptr<SdlWindow> makeSdlWindow(SdlWindowOptions options = {});

}  // namespace morvath::plat

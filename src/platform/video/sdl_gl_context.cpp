/*
 * Wraps an SDL window and its OpenGL context in one object that draws, swaps and reports sizes
 * through SDL. Both factory functions set the context attributes, create the context and hand it
 * to the same class; they differ in who owns the window. SDL keeps the attributes globally, so
 * they must be set before the window and context that depend on them are made.
 */
#include <SDL.h>

#include "platform/video/gl_context.h"

namespace morvath::plat {
namespace {

class SdlGlContext final : public GlContext {
public:
    // With `ownsWindow` the context also destroys its window and stops the video subsystem.
    SdlGlContext(SDL_Window* window, SDL_GLContext context, bool ownsWindow)
        : window_(window), context_(context), ownsWindow_(ownsWindow) {}
    // The context goes first, while its window still exists. An owned window then goes before the
    // video subsystem it depends on.
    ~SdlGlContext() override {
        SDL_GL_DeleteContext(context_);
        if (ownsWindow_) {
            SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    void* procAddress(const char* name) const override { return SDL_GL_GetProcAddress(name); }
    bool makeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
    // Asked of SDL on each call, so a resize shows at once; these are pixels, which can outnumber
    // window units on a high-density display.
    PixelSize drawableSize() const override {
        PixelSize size;
        SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
        return size;
    }
    bool presentsToWindow() const override { return true; }
    void swapBuffers() override { SDL_GL_SwapWindow(window_); }
    bool setSwapInterval(int interval) override { return SDL_GL_SetSwapInterval(interval) == 0; }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    // False for a borrowed window: its owner destroys it, after this object.
    bool ownsWindow_;
};

// Call this before any cleanup, since later SDL calls may replace the message SDL_GetError
// returns.
void setError(std::string* error, const char* what) {
    if (error != nullptr) *error = std::string(what) + ": " + SDL_GetError();
}

}  // namespace

void prepareSdlGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The device draws into framebuffers of its own and only copies the picture to the window.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

std::unique_ptr<GlContext> createSdlGlContext(SDL_Window* window, std::string* error) {
    // Repeated here because another caller may have changed the global attributes since the window
    // was made.
    prepareSdlGlAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        setError(error, "SDL cannot make an OpenGL 3.3 core context");
        return nullptr;
    }
    return std::make_unique<SdlGlContext>(window, context, false);
}

std::unique_ptr<GlContext> createHiddenSdlGlWindow(PixelSize size, std::string* error) {
    // SDL counts these starts, so each failure below has to undo this one, as does the destructor
    // on success.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        setError(error, "SDL video cannot start");
        return nullptr;
    }
    prepareSdlGlAttributes();
    SDL_Window* window = SDL_CreateWindow("Morvath", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.width,
                                          size.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        setError(error, "SDL cannot make a hidden OpenGL window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        setError(error, "SDL cannot make an OpenGL 3.3 core context");
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // From here the returned object owns window, context and subsystem start, so no separate
    // cleanup is needed.
    return std::make_unique<SdlGlContext>(window, context, true);
}

}  // namespace morvath::plat

#pragma once
// The OpenGL 3.3 core context the GPU device draws through. Two ways to get one: the game
// window's context (SDL2), and a surfaceless context (EGL on Mesa) for tests and checks that run
// without a display. The context is current on the main thread only.

#include <memory>
#include <string>

struct SDL_Window;

namespace morvath::plat {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

class GlContext {
public:
    virtual ~GlContext() = default;
    // A GL entry point by name; null when the driver lacks it.
    virtual void* procAddress(const char* name) const = 0;
    // Makes the context current on the calling thread.
    virtual bool makeCurrent() = 0;
    // What the frames are shown on: the window's drawable size, or the size a surfaceless
    // context was given.
    virtual PixelSize drawableSize() const = 0;
    // True when a frame goes to the window's default framebuffer and swapBuffers shows it.
    virtual bool presentsToWindow() const = 0;
    virtual void swapBuffers() = 0;
    // 1 waits for the vertical blank, 0 does not; false when the system refuses.
    virtual bool setSwapInterval(int interval) = 0;
};

// A context with no window (EGL_MESA_platform_surfaceless): everything is drawn into the
// device's own framebuffers. Tests pick Mesa's software rasteriser with LIBGL_ALWAYS_SOFTWARE=1.
class SurfacelessGlContext final : public GlContext {
public:
    // Null, with the reason in `error`, when EGL or the driver cannot make a 3.3 core context.
    static std::unique_ptr<SurfacelessGlContext> create(PixelSize size, std::string* error = nullptr);
    ~SurfacelessGlContext() override;

    void* procAddress(const char* name) const override;
    bool makeCurrent() override;
    PixelSize drawableSize() const override { return size_; }
    bool presentsToWindow() const override { return false; }
    void swapBuffers() override {}
    bool setSwapInterval(int) override { return true; }
    // Stands in for a window being resized.
    void setDrawableSize(PixelSize size) { size_ = size; }

private:
    SurfacelessGlContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    PixelSize size_;
};

// Asks SDL for 3.3 core contexts; call before creating a window with SDL_WINDOW_OPENGL.
void prepareSdlGlAttributes();

// The context of an SDL window made with SDL_WINDOW_OPENGL; the window must outlive it. Null,
// with SDL's reason in `error`, when SDL cannot make a 3.3 core context for it.
std::unique_ptr<GlContext> createSdlGlContext(SDL_Window* window, std::string* error = nullptr);

// A hidden window of its own with a GL context, for checks that draw on the GPU without showing
// anything (and the backend's smoke test). It starts and stops SDL's video subsystem itself.
std::unique_ptr<GlContext> createHiddenSdlGlWindow(PixelSize size, std::string* error = nullptr);

}  // namespace morvath::plat

/*
 * Runs the game's single SDL window: it opens the window with or without OpenGL, converts between
 * outer frames and SDL's client coordinates, and turns SDL events into the program's own. create()
 * must succeed before most calls have an effect, and destroy() returns the object to a state where
 * create() can run again. pumpEvents() takes events off SDL's queue and passes each through
 * translate(), which filters by window id and calls the sink directly. Placement, size limits and
 * the reported rectangle all share the frame widths that currentFrame() remembers.
 */
#include "platform/window/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/system/sdl_subsystem.h"
#include "platform/system/utf8.h"
#include "platform/video/gl_context.h"
#include "platform/window/sdl_key_map.h"
#include "platform/window/virtual_keys.h"

namespace morvath::plat {
namespace {

// The wheel's one notch, as the game's wheel handling counts it.
constexpr std::int32_t kWheelNotch = 120;

// Buttons outside these three give 0, which translate() drops.
std::uint32_t buttonCode(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return vk::kLeftButton;
        case SDL_BUTTON_RIGHT: return vk::kRightButton;
        case SDL_BUTTON_MIDDLE: return vk::kMiddleButton;
        default: return 0;
    }
}

// Windows' rule for the system path: F10, Alt itself and any key while Alt is held, unless
// Control is held too (Control+Alt is how some layouts type characters).
bool isSystemKey(std::uint32_t code, Uint16 modifiers) {
    // Control is tested first, so Control+F10 is no system key either. Alt needs its own code test
    // because SDL has already cleared the modifier when Alt's release is reported.
    if ((modifiers & KMOD_CTRL) != 0) return false;
    return code == vk::function(10) || code == vk::kAlt || (modifiers & KMOD_ALT) != 0;
}

// Drivers that show nothing draw no frame or title bar either, whatever the border flag says
// (they never change it).
bool driverDrawsFrames() {
    // The driver name is null while SDL's video part is not running.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

class SdlWindowImpl final : public SdlWindow {
public:
    explicit SdlWindowImpl(SdlWindowOptions options) : openGlWanted_(options.openGl) {}
    ~SdlWindowImpl() override { destroy(); }

    SDL_Window* sdlWindow() const override { return window_; }
    std::string openGlError() const override { return openGlError_; }
    void setOpenGlWanted(bool wanted) override { openGlWanted_ = wanted; }
    bool openGl() const override { return window_ != nullptr && openGl_; }

    bool create(std::wstring_view title, std::int32_t clientWidth, std::int32_t clientHeight, bool hidden) override {
        // A second create() replaces the old window, and a failed one leaves no window at all.
        destroy();
        video_.emplace(SdlPart::Video);
        if (!video_->started()) {
            // The message is copied out before reset() destroys the object that holds it.
            error_ = video_->error();
            video_.reset();
            return false;
        }
        const Uint32 flags = SDL_WINDOW_RESIZABLE | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        title_ = title;
        // Kept in a local so that the pointer from c_str() stays valid for both possible calls of
        // createWindow.
        const std::string utf8Title = toUtf8(title);
        const auto createWindow = [&](Uint32 windowFlags) {
            return SDL_CreateWindow(utf8Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                    clientHeight, windowFlags);
        };
        openGlError_.clear();
        openGl_ = false;
        if (openGlWanted_) {
            // SDL reads the GL attributes while it creates an OpenGL window, so they have to be
            // set before this attempt.
            prepareSdlGlAttributes();
            window_ = createWindow(flags | SDL_WINDOW_OPENGL);
            openGl_ = window_ != nullptr;
            // A driver without OpenGL (the dummy one, a broken install) still gets a window; the
            // game then draws in software.
            if (window_ == nullptr) {
                const char* why = SDL_GetError();
                openGlError_ = why != nullptr && *why != 0 ? why : "SDL_CreateWindow failed";
            }
        }
        // Serves both the software-only case and the retry after a failed OpenGL attempt. In the
        // retry openGl_ is already false and openGlError_ keeps the first reason.
        if (window_ == nullptr) window_ = createWindow(flags);
        if (window_ == nullptr) {
            const char* why = SDL_GetError();
            error_ = why ? why : "SDL_CreateWindow failed";
            video_.reset();
            return false;
        }
        id_ = SDL_GetWindowID(window_);
        // The creation flags ask for no borderless window, so a Popup style left from an earlier
        // window must not carry over.
        style_ = WindowStyle::Framed;
        return true;
    }

    // The window goes before the video handle it depends on. Relative mouse mode belongs to SDL as
    // a whole, not to the window, so it is switched off here or it would outlast the window. The
    // title, style and error texts are kept.
    void destroy() override {
        if (window_ != nullptr) {
            if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
            SDL_DestroyWindow(window_);
        }
        window_ = nullptr;
        id_ = 0;
        captured_ = false;
        exclusive_ = false;
        video_.reset();
    }

    bool exists() const override { return window_ != nullptr; }
    std::string error() const override { return error_; }

    void show() override {
        if (window_) SDL_ShowWindow(window_);
    }
    void raise() override {
        if (window_) SDL_RaiseWindow(window_);
    }
    void setTitle(std::wstring_view title) override {
        title_ = title;
        if (window_) SDL_SetWindowTitle(window_, toUtf8(title).c_str());
    }
    std::wstring title() const override { return title_; }

    ScreenSize clientSize() const override {
        // SDL can still report the restored size of a minimised window, so that case is answered
        // first with 0 x 0.
        if (!window_ || isMinimized()) return {};
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return {w, h};
    }

    ScreenRect windowRect() const override {
        if (!window_) return {};
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        // SDL's position and size describe the client area, so the frame is added outside it. A
        // client area of 800 x 600 at (100, 130) with a frame of 8 left, 31 top, 8 right and 8
        // bottom gives (92, 99, 908, 738).
        const FrameExtents frame = style() == WindowStyle::Framed ? currentFrame() : FrameExtents{};
        return {x - frame.left, y - frame.top, x + w + frame.right, y + h + frame.bottom};
    }

    bool visible() const override { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }
    bool isForeground() const override {
        return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }
    bool isMinimized() const override {
        return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
    }
    void minimize() override {
        if (window_) SDL_MinimizeWindow(window_);
    }
    void restore() override {
        if (window_) SDL_RestoreWindow(window_);
    }

    // The style last asked for: drivers without frames (the dummy one) keep no border flag.
    WindowStyle style() const override { return style_; }

    bool hasCaption() const override {
        return window_ && driverDrawsFrames() &&
               (SDL_GetWindowFlags(window_) & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN)) == 0;
    }
    bool topmost() const override { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_ALWAYS_ON_TOP) != 0; }

    FrameExtents frameExtents() const override { return currentFrame(); }

    // The reverse of windowRect(): the outer rectangle (92, 99, 908, 738) with a frame of 8, 31,
    // 8, 8 becomes a client area of 816 - 16 = 800 by 639 - 39 = 600 at (100, 130).
    void place(WindowStyle style, ScreenRect outer) override {
        if (!window_) return;
        const bool framed = style == WindowStyle::Framed;
        // Set before currentFrame() is called below, because that measures only while style_ is
        // Framed. The border is switched on first for the same reason.
        style_ = style;
        SDL_SetWindowBordered(window_, framed ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowResizable(window_, framed ? SDL_TRUE : SDL_FALSE);
        // A switched display is filled by the window whatever its place; the place holds once the
        // display is given back.
        if (exclusive_) return;
        const FrameExtents frame = framed ? currentFrame() : FrameExtents{};
        // SDL rejects sizes below 1, which a small outer rectangle would reach once the frame is
        // taken off.
        const int width = std::max(1, outer.width() - frame.left - frame.right);
        const int height = std::max(1, outer.height() - frame.top - frame.bottom);
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, outer.left + frame.left, outer.top + frame.top);
    }

    void setSizeLimits(ScreenSize minimum, ScreenSize maximum) override {
        if (!window_) return;
        // The limits are outer sizes; SDL limits the client area.
        const FrameExtents frame = style() == WindowStyle::Framed ? currentFrame() : FrameExtents{};
        // The frame is the one for the style in force at this call. With 16 across and 39 down, an
        // outer minimum of 640 x 480 becomes a client minimum of 624 x 441.
        const int dx = frame.left + frame.right;
        const int dy = frame.top + frame.bottom;
        SDL_SetWindowMinimumSize(window_, std::max(1, minimum.width - dx), std::max(1, minimum.height - dy));
        SDL_SetWindowMaximumSize(window_, std::max(1, maximum.width - dx), std::max(1, maximum.height - dy));
    }

    bool enterExclusive(std::int32_t display, std::int32_t width, std::int32_t height) override {
        // If SDL cannot count the displays it returns a negative number, and the last test then
        // refuses every index.
        if (!window_ || display < 0 || display >= SDL_GetNumVideoDisplays()) return false;
        SDL_DisplayMode wanted{};
        wanted.w = width;
        wanted.h = height;
        // SDL may answer with a larger mode than the one wanted: a request for 1000 x 700 could
        // yield 1024 x 768, and the comparison below refuses it.
        SDL_DisplayMode mode{};
        // Only the size is asked for; a display without a mode of exactly that size refuses.
        if (SDL_GetClosestDisplayMode(display, &wanted, &mode) == nullptr || mode.w != width || mode.h != height) {
            return false;
        }
        SDL_Rect bounds{};
        // SDL switches the display the window is on, so the window is moved to the chosen one
        // first.
        if (SDL_GetDisplayBounds(display, &bounds) == 0) SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        // The mode must be set before going fullscreen, which is when SDL applies it. If either
        // step fails, the window is put back to windowed.
        if (SDL_SetWindowDisplayMode(window_, &mode) != 0 || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
            SDL_SetWindowFullscreen(window_, 0);
            return false;
        }
        // Set only after success. From here place() records the style but leaves size and position
        // alone.
        exclusive_ = true;
        return true;
    }

    void leaveExclusive() override {
        if (window_ && exclusive_) SDL_SetWindowFullscreen(window_, 0);
        exclusive_ = false;
    }

    void setMouseCaptured(bool captured) override {
        if (!window_) return;
        // Remembered so that destroy() knows relative mode has to be undone.
        captured_ = captured;
        // Relative mode hides the cursor, keeps it in the window and reports raw counts; the grab
        // and the hidden cursor hold even where a driver has no relative mode.
        SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowGrab(window_, captured ? SDL_TRUE : SDL_FALSE);
        SDL_ShowCursor(captured ? SDL_DISABLE : SDL_ENABLE);
    }

    void beginPointerDrag() override { SDL_CaptureMouse(SDL_TRUE); }
    void endPointerDrag() override { SDL_CaptureMouse(SDL_FALSE); }
    bool altDown() const override { return (SDL_GetModState() & KMOD_ALT) != 0; }

    void pumpEvents(EventSink& sink) override {
        SDL_Event event;
        // A sink that closes the window ends the pump; what is left belongs to no window.
        while (window_ != nullptr && SDL_PollEvent(&event) != 0) translate(event, sink);
    }

    void waitForInputOrTimeout(double seconds) override {
        // Written as a negation so that NaN returns here too, along with zero and negative times.
        if (!(seconds > 0.0)) return;
        // The cap keeps the millisecond count at 1,000,000 at most, well inside an int.
        seconds = std::min(seconds, 1000.0);
        // Fixed before the wait, so the final sleep covers only what is left: 0.0167 s waits up to
        // 16 ms in SDL and sleeps out the remaining 0.7 ms or so.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // SDL waits in whole milliseconds; the rest is slept so a frame is not started early.
        const int ms = static_cast<int>(std::floor(seconds * 1000.0));
        // With a null event SDL leaves the event in the queue, where pumpEvents() finds it.
        if (SDL_WaitEventTimeout(nullptr, ms) != 0) return;  // input arrived
        std::this_thread::sleep_until(deadline);
    }

    void presentSoftware(const SoftwareFrame& frame, ScreenRect target) override {
        if (!window_) return;
        // Fetched anew for every frame because SDL invalidates the surface when the window is
        // resized. SDL owns it, so it is not freed here.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) return;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        // The last row needs only its width, not a full stride: width 8, stride 10 and height 3
        // need 10 * 2 + 8 = 28 words. A frame that fails the test is skipped, and the window is
        // still updated with plain black.
        if (frame.width > 0 && frame.height > 0 && !target.empty() &&
            frame.pixels.size() >= static_cast<std::size_t>(frame.stride) * (frame.height - 1) + frame.width) {
            // The surface borrows the frame's pixels without copying them, so freeing it leaves
            // them alone. The const_cast only satisfies SDL's signature, as the blit reads from
            // this surface. SDL counts the pitch in bytes, hence stride * 4.
            SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint32_t*>(frame.pixels.data()), frame.width, frame.height, 32, frame.stride * 4,
                SDL_PIXELFORMAT_ARGB8888);
            if (source != nullptr) {
                // A plain copy: the frame's alpha byte means nothing on screen.
                SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
                // A local copy, because SDL_BlitScaled writes the clipped rectangle back into it.
                SDL_Rect destination{target.left, target.top, target.width(), target.height()};
                SDL_BlitScaled(source, nullptr, surface, &destination);
                SDL_FreeSurface(source);
            }
        }
        SDL_UpdateWindowSurface(window_);
    }

private:
    // Measures the frame when it can and remembers it. An all-zero answer counts as not measured
    // and does not replace the last real one. Until a first real measurement the result is all
    // zeros.
    FrameExtents currentFrame() const {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (window_ && style_ == WindowStyle::Framed && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
            (top | left | bottom | right) != 0) {
            // SDL reports top, left, bottom, right, while FrameExtents is ordered left, top,
            // right, bottom.
            lastFrame_ = {left, top, right, bottom};
        }
        // A borderless window has no frame to measure; the last one seen stands for it.
        return lastFrame_;
    }

    bool ours(Uint32 windowId) const { return windowId == id_; }

    // Sends zero, one or several program events for one SDL event. The sink runs inside this call,
    // before the next event is polled.
    void translate(const SDL_Event& event, EventSink& sink) {
        switch (event.type) {
            case SDL_QUIT:
                // SDL also raises a quit when its last window is asked to close, so one click on
                // the close box can bring Close from here and from translateWindowEvent().
                sink.handle(Event::simple(EventKind::Close));
                break;
            case SDL_WINDOWEVENT:
                if (ours(event.window.windowID)) translateWindowEvent(event.window, sink);
                break;
            case SDL_DISPLAYEVENT:
                sink.handle(Event::simple(EventKind::DisplayChange));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // SDL gives window id 0 to key events that arrive while no window has the keyboard
                // focus; those are accepted too.
                if (!ours(event.key.windowID) && event.key.windowID != 0) break;
                const std::uint32_t code = virtualKeyOf(event.key.keysym.sym, event.key.keysym.scancode);
                if (code == 0) break;
                const bool system = isSystemKey(code, event.key.keysym.mod);
                sink.handle(event.type == SDL_KEYDOWN ? Event::keyDown(code, event.key.repeat != 0, system)
                                                      : Event::keyUp(code, system));
                break;
            }
            case SDL_TEXTINPUT:
                // One SDL event can carry several characters. Each UTF-16 unit is sent separately,
                // so U+1F600 arrives as 0xD83D followed by 0xDE00.
                for (const char16_t unit : toUtf16(event.text.text)) sink.handle(Event::character(unit));
                break;
            case SDL_MOUSEMOTION:
                if (!ours(event.motion.windowID)) break;
                sink.handle(Event::mouseMove(event.motion.x, event.motion.y));
                // The position and the relative motion go out as two events, and the second is
                // left out when nothing moved.
                if (event.motion.xrel != 0 || event.motion.yrel != 0) {
                    sink.handle(Event::rawMotion(event.motion.xrel, event.motion.yrel));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (!ours(event.button.windowID)) break;
                const std::uint32_t code = buttonCode(event.button.button);
                if (code == 0) break;
                sink.handle(event.type == SDL_MOUSEBUTTONDOWN ? Event::buttonDown(code, event.button.x, event.button.y)
                                                              : Event::buttonUp(code, event.button.x, event.button.y));
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (!ours(event.wheel.windowID)) break;
                std::int32_t notches = event.wheel.y;
                // A flipped direction means that the system has reversed the sign, so it is turned
                // back: y = -1 becomes 1 notch and is sent as 120. Purely horizontal scrolling has
                // y = 0 and sends nothing.
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                if (notches != 0) sink.handle(Event::wheel(notches * kWheelNotch));
                break;
            }
            default:
                break;  // pads, touch and the rest belong to no one here
        }
    }

    void translateWindowEvent(const SDL_WindowEvent& window, EventSink& sink) {
        switch (window.event) {
            case SDL_WINDOWEVENT_MOVED:
                sink.handle(Event::simple(EventKind::Move));
                break;
            // SDL sends this for every size change, whether the player or the program made it. Its
            // RESIZED event, which follows only for outside changes, falls to the default so that
            // a resize is not reported twice.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                sink.handle(Event::resized(window.data1, window.data2));
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                // Matches clientSize(), which also gives 0 x 0 while minimised.
                sink.handle(Event::resized(0, 0));
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: {
                // These two events carry no size of their own, so the window is asked for it.
                const ScreenSize size = clientSize();
                sink.handle(Event::resized(size.width, size.height));
                break;
            }
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                // With one window, the program turns active exactly when it gains the focus.
                sink.handle(Event::activated(true));
                sink.handle(Event::simple(EventKind::FocusGained));
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // The order mirrors the gain: the activation change comes first, then the focus
                // event.
                sink.handle(Event::activated(false));
                sink.handle(Event::simple(EventKind::FocusLost));
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                sink.handle(Event::simple(EventKind::Paint));
                break;
            case SDL_WINDOWEVENT_CLOSE:
                sink.handle(Event::simple(EventKind::Close));
                break;
            // The window has moved to another display, whose DPI may differ.
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                sink.handle(Event::dpiChange());
                break;
            default:
                break;
        }
    }

    // Read only by create(), so a change takes effect with the next window.
    bool openGlWanted_ = false;
    bool openGl_ = false;
    std::string openGlError_;
    // Holds SDL's video part from create() until destroy(), or until create() fails.
    std::optional<SdlSubsystem> video_;
    SDL_Window* window_ = nullptr;
    Uint32 id_ = 0;
    std::string error_;
    std::wstring title_;
    bool captured_ = false;
    // True only between a successful enterExclusive() and the next leaveExclusive() or destroy().
    bool exclusive_ = false;
    WindowStyle style_ = WindowStyle::Framed;
    // Mutable because currentFrame() is const and refreshes it. It outlives destroy(), so a later
    // window starts with the last known frame.
    mutable FrameExtents lastFrame_;
};

}  // namespace

// Only builds the object; no SDL call is made until create().
std::unique_ptr<SdlWindow> makeSdlWindow(SdlWindowOptions options) { return std::make_unique<SdlWindowImpl>(options); }

}  // namespace morvath::plat

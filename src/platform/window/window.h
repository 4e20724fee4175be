#pragma once
// The game's one desktop window: its frame and placement, exclusive display modes, the mouse
// capture, the event pump and the software picture. The window system's events reach the game
// only through pumpEvents, which is the one consumer of them: nothing else may drain the queue,
// or keys and mouse input would be lost.
//
// Rectangles of the window itself are outer frames in desktop coordinates; sizes of the client
// area are the drawable pixels inside the frame.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/window/screen_rect.h"
#include "platform/window/window_event.h"

namespace morvath::plat {

// A framed window has a title bar and borders and can be resized; a popup has neither.
enum class WindowStyle { Framed, Popup };

// Widths of the frame around the client area of a framed window.
struct FrameExtents {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// Pixels of a finished software frame: 0xAARRGGBB words, rows top first.
struct SoftwareFrame {
    std::span<const std::uint32_t> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;  // words from one row to the next
};

class Window {
public:
    virtual ~Window() = default;

    // Opens a framed, resizable window with a client area of the given size, shown unless
    // `hidden`. False when the window system refuses; error() says why.
    virtual bool create(std::wstring_view title, std::int32_t clientWidth, std::int32_t clientHeight,
                        bool hidden) = 0;
    // Whether the next create() makes the window ready for an OpenGL context (the GPU renderer
    // draws on it) or for software frames only. A window system without OpenGL makes a software
    // window all the same; openGl() says which one was made.
    virtual void setOpenGlWanted(bool wanted) = 0;
    virtual bool openGl() const = 0;
    // Closes the window; safe to repeat. Every other call does nothing without a window.
    virtual void destroy() = 0;
    virtual bool exists() const = 0;
    virtual std::string error() const = 0;

    virtual void show() = 0;
    virtual void raise() = 0;
    virtual void setTitle(std::wstring_view title) = 0;
    virtual std::wstring title() const = 0;

    // The drawable client area; 0 x 0 while minimised.
    virtual ScreenSize clientSize() const = 0;
    // The outer frame on the desktop.
    virtual ScreenRect windowRect() const = 0;
    virtual bool visible() const = 0;
    // The window has the keyboard focus.
    virtual bool isForeground() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;

    virtual WindowStyle style() const = 0;
    // What the window system itself reports: the window has a title bar, and it is kept above
    // other windows. (style() is the style last asked for.)
    virtual bool hasCaption() const = 0;
    virtual bool topmost() const = 0;
    // The frame a framed window has around its client area on this desktop.
    virtual FrameExtents frameExtents() const = 0;
    // Gives the window a style and moves and sizes its outer frame to `outer`, without
    // activating it.
    virtual void place(WindowStyle style, ScreenRect outer) = 0;
    // The smallest and largest outer sizes the player can drag the window to.
    virtual void setSizeLimits(ScreenSize minimum, ScreenSize maximum) = 0;

    // Switches display `display` to a mode of width x height and fills it with the window; false
    // when the display has no such mode or refuses it, and the desktop is left as it was.
    virtual bool enterExclusive(std::int32_t display, std::int32_t width, std::int32_t height) = 0;
    // Gives the display back its desktop mode; nothing when none was switched.
    virtual void leaveExclusive() = 0;

    // Captured: the cursor is hidden and kept inside the client area, and mouse motion arrives as
    // raw counts. Calling it again with true confines the cursor to the window's current place.
    virtual void setMouseCaptured(bool captured) = 0;
    // Keeps delivering the pointer to this window while a button drags outside it.
    virtual void beginPointerDrag() = 0;
    virtual void endPointerDrag() = 0;
    // An Alt key is down now.
    virtual bool altDown() const = 0;

    // Hands every waiting event to `sink`, in order, and returns when none is left.
    virtual void pumpEvents(EventSink& sink) = 0;
    // Sleeps until an event arrives or `seconds` pass, without taking the event.
    virtual void waitForInputOrTimeout(double seconds) = 0;

    // Shows a software frame: the client area is cleared to black and the frame stretched to
    // `target` (client coordinates), each target pixel the nearest source pixel.
    virtual void presentSoftware(const SoftwareFrame& frame, ScreenRect target) = 0;
};

}  // namespace morvath::plat

#pragma once
// What a window backend reports to the game's window procedure, one event at a time, in the
// order the window system produced them. Keys come as program key codes (virtual_keys.h) with
// the flags the game tells apart: auto-repeat, and "system" keys (Alt held, Alt itself, F10),
// which the window procedure handles on their own path, so that each reaches exactly one
// handler.

#include <cstdint>

#include "platform/window/screen_rect.h"

namespace morvath::plat {

enum class EventKind {
    Move,           // the window moved
    Size,           // the client area changed size: width, height
    FocusGained,    // keyboard focus arrived
    FocusLost,      // keyboard focus went to another window
    Activate,       // the program became the active one (active) or another did
    Paint,          // the window must be drawn again
    DisplayChange,  // a monitor came, went or changed mode
    DpiChange,      // the window moved to a monitor of another scale; `suggested` when known
    KeyDown,        // vk, repeat, system
    KeyUp,          // vk, system
    Char,           // unit: one UTF-16 code unit of typed text
    MouseMove,      // x, y in the client area
    ButtonDown,     // button (1 left, 2 right, 4 middle), x, y
    ButtonUp,
    Wheel,          // delta: positive away from the player
    RawMotion,      // dx, dy: the device's own counts
    Close,          // the player asked to close the window
};

struct Event {
    EventKind kind = EventKind::Paint;
    std::uint32_t vk = 0;
    bool repeat = false;
    bool system = false;
    bool active = false;
    char16_t unit = 0;
    std::uint32_t button = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t delta = 0;
    ScreenSize size;
    bool hasSuggested = false;
    ScreenRect suggested;

    static Event simple(EventKind kind) {
        Event e;
        e.kind = kind;
        return e;
    }
    static Event resized(std::int32_t width, std::int32_t height) {
        Event e = simple(EventKind::Size);
        e.size = {width, height};
        return e;
    }
    static Event activated(bool active) {
        Event e = simple(EventKind::Activate);
        e.active = active;
        return e;
    }
    static Event keyDown(std::uint32_t vk, bool repeat = false, bool system = false) {
        Event e = simple(EventKind::KeyDown);
        e.vk = vk;
        e.repeat = repeat;
        e.system = system;
        return e;
    }
    static Event keyUp(std::uint32_t vk, bool system = false) {
        Event e = simple(EventKind::KeyUp);
        e.vk = vk;
        e.system = system;
        return e;
    }
    static Event character(char16_t unit) {
        Event e = simple(EventKind::Char);
        e.unit = unit;
        return e;
    }
    static Event mouseMove(std::int32_t x, std::int32_t y) { return at(EventKind::MouseMove, x, y); }
    static Event buttonDown(std::uint32_t button, std::int32_t x = 0, std::int32_t y = 0) {
        Event e = at(EventKind::ButtonDown, x, y);
        e.button = button;
        return e;
    }
    static Event buttonUp(std::uint32_t button, std::int32_t x = 0, std::int32_t y = 0) {
        Event e = at(EventKind::ButtonUp, x, y);
        e.button = button;
        return e;
    }
    static Event wheel(std::int32_t delta) {
        Event e = simple(EventKind::Wheel);
        e.delta = delta;
        return e;
    }
    static Event rawMotion(std::int32_t dx, std::int32_t dy) { return at(EventKind::RawMotion, dx, dy); }
    static Event dpiChange() { return simple(EventKind::DpiChange); }
    static Event dpiChange(ScreenRect suggested) {
        Event e = simple(EventKind::DpiChange);
        e.hasSuggested = true;
        e.suggested = suggested;
        return e;
    }

private:
    static Event at(EventKind kind, std::int32_t x, std::int32_t y) {
        Event e = simple(kind);
        e.x = x;
        e.y = y;
        return e;
    }
};

// Receives the events of one pump, in order.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void handle(const Event& event) = 0;
};

}  // namespace morvath::plat

#pragma once
// The desktop's clipboard, as text in 16-bit units (what the co-op invitation is copied and pasted
// through). One seam: SDL2's clipboard in the program, a fake in tests.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace morvath::plat {

// What a read of the clipboard found.
struct ClipboardText {
    bool busy = false;                   // the clipboard could not be read
    std::optional<std::u16string> text;  // nothing when it holds no text
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's contents with `text`; false when the clipboard did not take it.
    virtual bool writeText(std::u16string_view text) = 0;
    virtual ClipboardText readText() = 0;
    // Leaves the clipboard without text; false when that failed.
    virtual bool clear() = 0;
};

// SDL2's clipboard (the X11 selection, or the driver's own); it holds SDL's video part while it
// lives. Without a video driver every call reports the clipboard busy.
std::unique_ptr<Clipboard> makeSdlClipboard();

}  // namespace morvath::plat

#pragma once
// The pointer on the menu: which row lies under it, with the same row geometry the painter draws
// by, hovering that selects a row and clicks that act on it. Coordinates are client-area pixels
// of the window; width and height are its client size.

#include <cstdint>

#include "scene/menu.h"
#include "scene/menu_command.h"

namespace morvath {

struct MenuRows {
    std::int32_t top = 0;        // the first row's top
    std::int32_t rowHeight = 0;  // at least 1
    friend bool operator==(const MenuRows&, const MenuRows&) = default;
};

// Where a list of `entryCount` rows sits on `screen` in a window `height` pixels high: row i is
// drawn at top + i * rowHeight (below the arena preview's band on "survival").
MenuRows menuLayout(const ScreenId& screen, std::int32_t height, std::uint32_t entryCount);

// The height of the arena preview band below the first row of "survival".
std::int32_t survivalPreviewBand(std::int32_t height);

// The row under the pointer, -1 for none.
std::int32_t rowAt(const Menu& menu, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// Selects the row under the pointer (with the move sound); true when the selection changed.
// Nothing while a binding waits or a co-op field is typed, on "results" and "credits", and for a
// co-op guest on the pages only the host moves on.
bool hover(Menu& menu, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// A left click: selects the row under the pointer and presses Enter on it; on the field-of-view
// row of "graphics" it sets the field of view from the pointer's place on a slider across the
// middle third of the window. While a key binding waits it binds the left mouse button. A click
// on no row does nothing.
MenuCommand click(Menu& menu, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// True on "graphics" when `y` lies on the field-of-view row: a drag with the left button held
// there goes to click, so the field of view follows the pointer.
bool onFieldOfViewSlider(const Menu& menu, std::int32_t y, std::int32_t height);

}  // namespace morvath

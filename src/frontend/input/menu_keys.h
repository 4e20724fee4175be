#pragma once
// The menu's answer to keys, typed characters and pad buttons. A key changes the menu and yields
// the command the program then carries out; settings changed here are stored at once. Three
// modal states come first, in this order: a pad binding waiting for its button, a co-op field
// being typed, a key binding waiting for its key.

#include <array>
#include <cstdint>

#include "scene/menu.h"
#include "scene/menu_command.h"

namespace morvath {

// Windows virtual-key codes as the window hands them to the menu; the mouse buttons only matter
// while a key is being rebound.
struct MenuKey {
    enum : std::uint32_t {
        LeftMouse = 1,
        RightMouse = 2,
        MiddleMouse = 4,
        Backspace = 8,
        Enter = 13,
        Escape = 27,
        Left = 37,
        Up = 38,
        Right = 39,
        Down = 40,
        F1 = 112,
    };
};

// The menu sound a key asks for (`menuSound`), played after the command.
struct MenuSound {
    enum : std::int32_t { None = -1, Move = 0, Select = 1 };
};

// The pad codes Left and Right step a pad binding through, in order (the guide button and the
// rarely present buttons 21..25 are left out).
inline constexpr std::array<std::uint32_t, 22> kPadBindingCycle = {0,  1,  2,  3,  4,  6,  7,  8,  9,  10, 11,
                                                                   12, 13, 14, 15, 16, 17, 18, 19, 20, 32, 33};
// The frame-rate caps the graphics screen steps through, cyclic; 0 is unlimited.
inline constexpr std::array<std::uint32_t, 6> kFrameRateSteps = {30, 60, 120, 144, 175, 0};

// One key for the current screen: moves the selection (rows wrap), changes values, rebinds,
// opens and leaves screens; sets `menuSound`. Lets the settings writer's and the slot readers'
// errors through.
MenuCommand handleKey(Menu& menu, std::uint32_t key);

// A typed character: fills the password (letters, digits and '?', upper-cased, at most 32) and
// the co-op address (digits and '.', at most 15) and port (digits, at most 5) while they are
// being typed. Anything else is ignored.
void typeChar(Menu& menu, std::uint16_t character);

// The pad button for the pad binding waiting for one: another action holding that button takes
// the old one, so no button is bound twice. Ignored without a binding waiting or for a code that
// names no button (26 and above other than the triggers).
void assignPadButton(Menu& menu, std::uint32_t code);

// Re-reads the monitor list through the menu's services (kept as it was without them).
void refreshMonitors(Menu& menu);

}  // namespace morvath

#pragma once
// Gamepad buttons as the menus and hints name them. A button code is a gamepad button number
// 0..25 (SDL's order: 0 south, 1 east, 2 west, 3 north, ...), kLeftTrigger or kRightTrigger; in a
// hint row kDirectionPad stands for the whole direction pad. A pad family picks the names.

#include <cstdint>
#include <string>

#include "render/canvas.h"

namespace morvath {

struct PadButtonCode {
    enum : std::uint32_t {
        South = 0,
        East = 1,
        West = 2,
        North = 3,
        LeftTrigger = 32,
        RightTrigger = 33,
        DirectionPad = 100,  // hints only
    };
};

// The button naming family of the connected pad.
struct PadFamily {
    enum : std::uint8_t { Xbox = 0, PlayStation = 1 };
};

// One hint of a hint row: a button and what it does.
struct ControllerHint {
    std::uint32_t code = 0;
    std::wstring label;
};

// "A" / "Cross", "LB" / "L1", "LT" / "L2", ...; a code without a name is "Button " and code + 1.
// Any family other than PlayStation names the Xbox way.
std::wstring gamepadButtonName(std::uint32_t code, std::uint8_t family);

// The pen colour of a button's glyph: the family's colour of the four face buttons, a pale green
// for every other code.
Rgb gamepadButtonColour(std::uint32_t code, std::uint8_t family);

}  // namespace morvath

#pragma once
// The name a key or mouse binding shows on the controls screen. Bindings hold Windows
// virtual-key codes, so the names are those of a US keyboard's keys by virtual-key code.

#include <cstdint>
#include <string>

namespace morvath {

// "Left mouse", "W", "Space", "Shift", "Up", "F5", ...; a code without a name shows as its
// decimal number.
std::wstring keyName(std::uint32_t code);

}  // namespace morvath

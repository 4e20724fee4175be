#pragma once
// The fixed table from SDL's key identities to the program's key codes (virtual_keys.h). Letters
// and digits follow the key's meaning in the player's layout (SDL's keycode), as Windows'
// codes do; punctuation keys whose meaning the layout moves fall back to their place on a US
// keyboard (SDL's scancode). Keys outside the table give 0 and are not reported.

#include <cstdint>

namespace morvath::plat {

// `keycode` is an SDL_Keycode, `scancode` an SDL_Scancode.
std::uint32_t virtualKeyOf(std::int32_t keycode, std::int32_t scancode);

}  // namespace morvath::plat

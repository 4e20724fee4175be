/*
 * Turns an SDL key into the program's virtual-key number in two passes: first by what the key
 * means in the current layout, then by where it sits on the keyboard. Both passes work out
 * letters, digits and F1 to F12 by offset and search one shared table for the rest. The result 0
 * means no match in either pass.
 */
#include "platform/window/sdl_key_map.h"

#include <SDL.h>

#include "platform/window/virtual_keys.h"

namespace morvath::plat {
namespace {

// One row serves both lookups. Left and right modifiers have separate rows with the same vk, so
// the side is lost.
struct KeyEntry {
    SDL_Keycode keycode;
    SDL_Scancode scancode;
    std::uint32_t vk;
};

// Keys whose code does not follow from a range.
constexpr KeyEntry kNamedKeys[] = {
    {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, vk::kBackspace},
    {SDLK_TAB, SDL_SCANCODE_TAB, vk::kTab},
    {SDLK_RETURN, SDL_SCANCODE_RETURN, vk::kEnter},
    {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, vk::kEnter},
    {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, vk::kShift},
    {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, vk::kShift},
    {SDLK_LCTRL, SDL_SCANCODE_LCTRL, vk::kControl},
    {SDLK_RCTRL, SDL_SCANCODE_RCTRL, vk::kControl},
    {SDLK_LALT, SDL_SCANCODE_LALT, vk::kAlt},
    {SDLK_RALT, SDL_SCANCODE_RALT, vk::kAlt},
    {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, vk::kEscape},
    {SDLK_SPACE, SDL_SCANCODE_SPACE, vk::kSpace},
    {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, vk::kPageUp},
    {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, vk::kPageDown},
    {SDLK_LEFT, SDL_SCANCODE_LEFT, vk::kLeft},
    {SDLK_UP, SDL_SCANCODE_UP, vk::kUp},
    {SDLK_RIGHT, SDL_SCANCODE_RIGHT, vk::kRight},
    {SDLK_DOWN, SDL_SCANCODE_DOWN, vk::kDown},
    {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, vk::kPrintScreen},
    {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, vk::kSemicolon},
    {SDLK_EQUALS, SDL_SCANCODE_EQUALS, vk::kEquals},
    {SDLK_COMMA, SDL_SCANCODE_COMMA, vk::kComma},
    {SDLK_MINUS, SDL_SCANCODE_MINUS, vk::kMinus},
    {SDLK_PERIOD, SDL_SCANCODE_PERIOD, vk::kPeriod},
    {SDLK_SLASH, SDL_SCANCODE_SLASH, vk::kSlash},
    {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, vk::kBackquote},
    {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, vk::kLeftBracket},
    {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, vk::kBackslash},
    {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, vk::kRightBracket},
    {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, vk::kQuote},
};

// SDL's letter and digit keycodes are their ASCII values, so offsets carry over: SDLK_c is 2 past
// SDLK_a and gives 65 + 2 = 67.
std::uint32_t byKeycode(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return vk::kA + static_cast<std::uint32_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return vk::k0 + static_cast<std::uint32_t>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return vk::kF1 + static_cast<std::uint32_t>(key - SDLK_F1);
    for (const KeyEntry& entry : kNamedKeys) {
        if (entry.keycode == key) return entry.vk;
    }
    return 0;
}

std::uint32_t byScancode(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return vk::kA + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_A);
    }
    // SDL orders the digit row 1 to 9 and then 0, so 0 cannot share this offset and is tested on
    // its own below. Scancode 3 gives 49 + 2 = 51.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return vk::digit(1) + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_1);
    }
    if (scancode == SDL_SCANCODE_0) return vk::k0;
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return vk::kF1 + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_F1);
    }
    for (const KeyEntry& entry : kNamedKeys) {
        if (entry.scancode == scancode) return entry.vk;
    }
    return 0;
}

}  // namespace

// The order matters: a key that types 'a' gives 65 wherever it sits. A top-row key whose keycode
// is '&' misses the first pass, and its scancode for 1 then gives 49.
std::uint32_t virtualKeyOf(std::int32_t keycode, std::int32_t scancode) {
    const std::uint32_t code = byKeycode(static_cast<SDL_Keycode>(keycode));
    return code != 0 ? code : byScancode(static_cast<SDL_Scancode>(scancode));
}

}  // namespace morvath::plat

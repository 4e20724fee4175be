#pragma once
// The keyboard and mouse state the window procedure keeps for the main loop: which keys are held
// and which went down since the loop last looked, both by key code (the mouse buttons at 1, 2
// and 4), and the little the input handlers remember between events.

#include <array>
#include <cstdint>

namespace morvath::app {

struct KeyState {
    std::array<std::uint8_t, 256> heldKeys{};     // 1 while the key is down
    std::array<std::uint8_t, 256> pressedKeys{};  // 1 once it went down for the first time; the loop clears it
    std::uint32_t lastMouseMove = 0;   // the last pointer position word: x low 16 bits, y high
    bool syntheticKeyInput = false;    // the keys being handled come from the gamepad
    bool leftButtonDown = false;       // the left button as the window last saw it

    bool held(std::uint32_t code) const { return code < 256 && heldKeys[code] != 0; }
    bool pressed(std::uint32_t code) const { return code < 256 && pressedKeys[code] != 0; }
    // Both tables at once, as every reset of the keys does.
    void clear() {
        heldKeys.fill(0);
        pressedKeys.fill(0);
    }
};

}  // namespace morvath::app

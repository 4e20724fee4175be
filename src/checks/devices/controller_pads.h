#pragma once
// What the controller checks share: virtual pads attached through the program's own pad layer
// (SDL2's game controllers), the pad families by their SDL3 gamepad type numbers, a family set
// through the pad's mapping text, the vibration counter of the rumble pad, and the faults the
// damage rows of the self-check tests plant here.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "frontend/input/gamepad.h"
#include "platform/input/pad_source.h"
#include "scene/menu.h"

namespace morvath::checks {

// A pad family the game tells apart, by its SDL3 gamepad type number (platform/input/pad_types.h)
// and the name of its virtual pad.
struct PadFamily {
    int type;
    std::string_view padName;
};
inline constexpr PadFamily kPadFamilies[] = {
    {3, "Test Xbox One/Series"},
    {5, "Test DualShock 4"},
    {6, "Test DualSense"},
};

// The mapping text with any "type:" field taken out (from "type:" up to and including the next
// comma, or to the end) and "type:<typeName>," appended.
std::string withFamilyType(std::string mapping, std::string_view typeName);

// The rumble pad's motors: how many requests came and the strengths of the last one.
struct RumbleCounter {
    std::uint32_t requests = 0;
    std::uint16_t lastLow = 0;
    std::uint16_t lastHigh = 0;
};
// The rumble pad's vibration handler: counts the request, keeps its strengths, succeeds.
bool countRumbleRequest(RumbleCounter& counter, std::uint16_t low, std::uint16_t high);

// The pad layer the controller checks attach their virtual pads to: SDL2's game controllers.
// Under the planted fault "rumble-never-stops" (harness/planted_faults.h) every request to stop
// the motors is answered as done but never reaches the pad; under "pad-family-ignored" every pad
// is reported as an Xbox pad.
std::unique_ptr<plat::PadSource> makeControllerPadSource();

// Shuts a gamepad down when the scope ends, also while a failed fact's exception passes.
class GamepadShutdown {
public:
    explicit GamepadShutdown(Gamepad& pad) : pad_(pad) {}
    ~GamepadShutdown() { pad_.shutdown(); }
    GamepadShutdown(const GamepadShutdown&) = delete;
    GamepadShutdown& operator=(const GamepadShutdown&) = delete;

private:
    Gamepad& pad_;
};

// The capture's assignment of a pad button, as the check calls it: the menu's own, or under the
// planted fault "remap-swaps-wrong-buttons" one that gives the capturing action's old button to
// the action after the one that held the new button.
void assignCapturedButton(Menu& menu, std::uint32_t code);

// Menu::playStationGlyphs as the check sets it (the pad family byte of our Menu). Under the
// planted fault "prompts-wrong-family" each family is shown in the other's glyphs.
void setPlayStationGlyphs(Menu& menu, bool playStation);

}  // namespace morvath::checks

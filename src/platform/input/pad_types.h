#pragma once
// The gamepad families and buttons in the numbers the game's tables and self-checks use (SDL3's
// gamepad numbering), beside what SDL2's game controllers, which the pad source runs on, call
// them. SDL3 numbers and names the families differently from SDL2 (its PS4 is 5, SDL2's 4; its
// PS5 is 6, SDL2's 7) and has 26 buttons where SDL2 has 21; this is the one place that says how
// they meet.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input/pad_source.h"

namespace morvath::plat {

struct PadTypeRow {
    int number;             // SDL3's gamepad type number; -1 for a family only SDL2 has
    std::string_view name;  // SDL3's name for it, as the "type:" field of a mapping writes it
    int sdl2;               // SDL2's game controller type number; -1 for a family SDL2 lacks
    PadType type;           // what the pad source reports
};

inline constexpr std::array<PadTypeRow, 15> kPadTypes = {{
    {0, "unknown", 0, PadType::Unknown},
    {1, "standard", -1, PadType::Other},
    {2, "xbox360", 1, PadType::Xbox360},
    {3, "xboxone", 2, PadType::XboxOne},
    {4, "ps3", 3, PadType::PS3},
    {5, "ps4", 4, PadType::PS4},
    {6, "ps5", 7, PadType::PS5},
    {7, "switchpro", 5, PadType::SwitchPro},
    {8, "joyconleft", 11, PadType::Other},
    {9, "joyconright", 12, PadType::Other},
    {10, "joyconpair", 13, PadType::Other},
    {-1, "", 6, PadType::Virtual},
    {-1, "", 8, PadType::Other},   // Amazon Luna
    {-1, "", 9, PadType::Other},   // Google Stadia
    {-1, "", 10, PadType::Other},  // NVIDIA Shield
}};

// SDL3's name of a gamepad type number ("xboxone", "ps4", "ps5", ...); none for a number it does
// not have.
std::optional<std::string_view> padTypeName(int number);
// The family a mapping's "type:" field names; Unknown for a name SDL3 does not know.
PadType padTypeNamed(std::string_view name);
// The family of an SDL2 game controller type number; Other for a number the table lacks.
PadType padTypeOfSdl2(int sdl2);

// A mapping text ("<guid>,<name>,<field>:<value>,...") split for SDL2, whose mappings have no
// "type:" field: the guid, the text without that field, and the family it named, if any.
struct MappingParts {
    std::string guid;
    std::string withoutType;
    std::optional<PadType> type;
};
MappingParts splitMapping(std::string_view mapping);

// Buttons: the game's codes 0..25 are SDL3's gamepad buttons. SDL2 numbers 0..20 alike (south,
// east, west, north, back, guide, start, the stick presses, the shoulders, the D-pad, misc,
// four paddles, touchpad); SDL3's 21..25 (misc 2 to 6) have no SDL2 button and read as up.
inline constexpr int kGamepadButtonCodes = 26;
inline constexpr std::array<std::int8_t, kGamepadButtonCodes> kSdl2ButtonOf = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, -1, -1, -1, -1, -1,
};

// SDL2's button for a game code; none for 21..25 and for codes outside 0..25.
std::optional<int> sdl2Button(int code);

}  // namespace morvath::plat

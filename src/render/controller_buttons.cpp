/*
 * Turns a button code and pad family into the text and colour that stand for it. Names come from a
 * linear search of one table holding both wordings side by side, colours from two arrays indexed
 * directly by the code. An unlisted code still gets a result: a numbered name or the shared
 * colour.
 */
#include "render/controller_buttons.h"

#include <array>

namespace morvath {

namespace {

struct ButtonName {
    std::uint32_t code;
    const wchar_t* xbox;
    const wchar_t* playStation;
};

// Searched by code rather than indexed, because the codes have gaps: 15 is followed by 20.
constexpr std::array<ButtonName, 19> kButtonNames = {{
    {0, L"A", L"Cross"},
    {1, L"B", L"Circle"},
    {2, L"X", L"Square"},
    {3, L"Y", L"Triangle"},
    {4, L"View", L"Share"},
    {5, L"Guide", L"PS"},
    {6, L"Menu", L"Options"},
    {7, L"Left stick", L"L3"},
    {8, L"Right stick", L"R3"},
    {9, L"LB", L"L1"},
    {10, L"RB", L"R1"},
    {11, L"D-pad up", L"D-pad up"},
    {12, L"D-pad down", L"D-pad down"},
    {13, L"D-pad left", L"D-pad left"},
    {14, L"D-pad right", L"D-pad right"},
    {15, L"Share", L"Mic"},
    {20, L"Touchpad", L"Touchpad"},
    {PadButtonCode::LeftTrigger, L"LT", L"L2"},
    {PadButtonCode::RightTrigger, L"RT", L"R2"},
}};

// Face buttons 0..3: Xbox's green, red, blue and yellow letters; PlayStation's symbol colours.
constexpr std::array<Rgb, 4> kXboxFaceColours = {{{90, 240, 100}, {255, 100, 100}, {100, 170, 255}, {255, 220, 70}}};
constexpr std::array<Rgb, 4> kPlayStationFaceColours = {
    {{130, 185, 255}, {255, 120, 135}, {245, 150, 210}, {110, 240, 180}}};
constexpr Rgb kOtherButtonColour{220, 240, 225};

}  // namespace

std::wstring gamepadButtonName(std::uint32_t code, std::uint8_t family) {
    for (const ButtonName& name : kButtonNames) {
        if (name.code == code) return family == PadFamily::PlayStation ? name.playStation : name.xbox;
    }
    // Widened to 64 bits before the addition, so code 4294967295 cannot wrap to 0. Code 16 reads
    // "Button 17".
    return L"Button " + std::to_wstring(static_cast<std::uint64_t>(code) + 1);
}

Rgb gamepadButtonColour(std::uint32_t code, std::uint8_t family) {
    // Also guards the indexing below: only codes 0 to 3 get past it.
    if (code >= kXboxFaceColours.size()) return kOtherButtonColour;
    return family == PadFamily::PlayStation ? kPlayStationFaceColours[code] : kXboxFaceColours[code];
}

}  // namespace morvath

/*
 * Checks the name and colour that a gamepad button code gets for a pad family. Both tests walk a
 * table with one column per family, and codes past the named ones must fall back to a numbered
 * name or a shared colour.
 */
#include "render/controller_buttons.h"

#include <gtest/gtest.h>

namespace morvath {
namespace {

TEST(ControllerButtons, NamesFollowThePadFamily) {
    // The last row needs the code plus one in more than 32 bits: 4294967295 + 1 would wrap to 0
    // there, while the name must read 4294967296.
    struct Case {
        std::uint32_t code;
        const wchar_t* xbox;
        const wchar_t* playStation;
    } cases[] = {
        {0, L"A", L"Cross"},          {1, L"B", L"Circle"},          {3, L"Y", L"Triangle"},
        {4, L"View", L"Share"},       {5, L"Guide", L"PS"},          {6, L"Menu", L"Options"},
        {7, L"Left stick", L"L3"},    {10, L"RB", L"R1"},            {14, L"D-pad right", L"D-pad right"},
        {15, L"Share", L"Mic"},       {20, L"Touchpad", L"Touchpad"}, {32, L"LT", L"L2"},
        {33, L"RT", L"R2"},
        // Codes without a name: "Button " and the code counted from 1.
        {16, L"Button 17", L"Button 17"}, {21, L"Button 22", L"Button 22"}, {34, L"Button 35", L"Button 35"},
        {100, L"Button 101", L"Button 101"}, {4294967295u, L"Button 4294967296", L"Button 4294967296"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gamepadButtonName(c.code, PadFamily::Xbox), c.xbox) << c.code;
        EXPECT_EQ(gamepadButtonName(c.code, PadFamily::PlayStation), c.playStation) << c.code;
        EXPECT_EQ(gamepadButtonName(c.code, 7), c.xbox) << "any other family names the Xbox way, code " << c.code;
    }
}

TEST(ControllerButtons, FaceButtonsHaveTheFamilyColoursAndTheRestAPaleGreen) {
    // Codes 0 to 3 differ between the families; 4 and 100 stand for the codes without a colour of
    // their own and expect {220, 240, 225} in both.
    struct Case {
        std::uint32_t code;
        Rgb xbox;
        Rgb playStation;
    } cases[] = {
        {0, {90, 240, 100}, {130, 185, 255}},   {1, {255, 100, 100}, {255, 120, 135}},
        {2, {100, 170, 255}, {245, 150, 210}},  {3, {255, 220, 70}, {110, 240, 180}},
        {4, {220, 240, 225}, {220, 240, 225}},  {100, {220, 240, 225}, {220, 240, 225}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gamepadButtonColour(c.code, PadFamily::Xbox), c.xbox) << c.code;
        EXPECT_EQ(gamepadButtonColour(c.code, PadFamily::PlayStation), c.playStation) << c.code;
    }
}

}  // namespace
}  // namespace morvath

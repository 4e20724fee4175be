// The one table between SDL3's gamepad numbers and SDL2's, and mapping texts split for SDL2.

#include <gtest/gtest.h>

#include "platform/input/pad_types.h"

namespace morvath::plat {
namespace {

// Checks each family in three directions at once: number to name, name to type, SDL2 number to
// type. The two numberings are not a fixed distance apart: ps4 is 5 against 4, but ps5 is 6
// against 7 and switchpro 7 against 5, so a conversion has to go through the table and not through
// arithmetic.
TEST(PadTypes, FamiliesMeetByNumberNameAndSdl2Number) {
    struct Case {
        int number;
        const char* name;
        int sdl2;
        PadType type;
    };
    const Case cases[] = {
        {2, "xbox360", 1, PadType::Xbox360}, {3, "xboxone", 2, PadType::XboxOne}, {4, "ps3", 3, PadType::PS3},
        {5, "ps4", 4, PadType::PS4},         {6, "ps5", 7, PadType::PS5},         {7, "switchpro", 5, PadType::SwitchPro},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(padTypeName(c.number), c.name) << c.number;
        EXPECT_EQ(padTypeNamed(c.name), c.type) << c.name;
        EXPECT_EQ(padTypeOfSdl2(c.sdl2), c.type) << c.sdl2;
    }
    EXPECT_EQ(padTypeOfSdl2(6), PadType::Virtual) << "SDL2's virtual pads have no SDL3 number";
    EXPECT_EQ(padTypeOfSdl2(99), PadType::Other);
    EXPECT_FALSE(padTypeName(-1));
    // A number outside the table gives an empty result, so a caller has to test the name before
    // using it.
    EXPECT_FALSE(padTypeName(11));
    EXPECT_EQ(padTypeNamed(""), PadType::Unknown) << "the SDL2-only rows have no name to match";
    EXPECT_EQ(padTypeNamed("dualsense"), PadType::Unknown);
}

TEST(PadTypes, TheTwentySixButtonsMeetSdl2sTwentyOne) {
    for (int code = 0; code <= 20; ++code) EXPECT_EQ(sdl2Button(code), code);
    for (const int code : {-1, 21, 25, 26, 32, 33}) EXPECT_FALSE(sdl2Button(code)) << code;
}

TEST(PadTypes, AMappingLosesOnlyItsTypeField) {
    struct Case {
        const char* text;
        const char* guid;
        const char* withoutType;
        std::optional<PadType> type;
    };
    // The field goes together with its comma, and it may also end the text without one. An unknown
    // family name gives Unknown, while a text with no field gives nullopt. The key must match
    // whole, so "subtype:" stays, and the first field is the guid even when it looks like a type.
    const Case cases[] = {
        {"g1,Pad,a:b0,b:b1,", "g1", "g1,Pad,a:b0,b:b1,", std::nullopt},
        {"g1,Pad,a:b0,type:ps5,b:b1,", "g1", "g1,Pad,a:b0,b:b1,", PadType::PS5},
        {"g1,Pad,a:b0,type:xboxone", "g1", "g1,Pad,a:b0,", PadType::XboxOne},
        {"g1,Pad,type:nonsense,", "g1", "g1,Pad,", PadType::Unknown},
        {"g1,subtype:ps5,", "g1", "g1,subtype:ps5,", std::nullopt},
        {"type:ps4,Pad,", "type:ps4", "type:ps4,Pad,", std::nullopt},
    };
    for (const Case& c : cases) {
        const MappingParts parts = splitMapping(c.text);
        EXPECT_EQ(parts.guid, c.guid) << c.text;
        EXPECT_EQ(parts.withoutType, c.withoutType) << c.text;
        EXPECT_EQ(parts.type, c.type) << c.text;
    }
}

}  // namespace
}  // namespace morvath::plat

/*
 * Checks the colour a face is drawn with, from its light record, its depth, the lamp, night vision
 * and the level lights. A face's extra word selects a 28-byte record in the image's light table;
 * the depth factor scales that colour, the lamp adds to it, and the result is packed into one
 * word. Night vision, certain texture sets and active level lights replace the record. A record
 * outside the image counts as zero bytes and is reported once per light until the fault log is
 * cleared, while an unreadable table address throws.
 */
#include "render/geometry/face_lighting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/error_of.h"
#include "original/level/level_header.h"

namespace morvath {
namespace {

using original::LevelHeaderLayout;
using testing::errorOf;

constexpr std::uint32_t kLightTable = 0x200000;

struct Rgb3 {
    int r, g, b;
    bool operator==(const Rgb3&) const = default;
};

Rgb3 unpack(std::uint32_t packed) {
    // Red is the lowest byte, then green, then blue.
    return {static_cast<int>(packed & 0xFF), static_cast<int>(packed >> 8 & 0xFF), static_cast<int>(packed >> 16 & 0xFF)};
}

std::ostream& operator<<(std::ostream& out, const Rgb3& c) { return out << c.r << "," << c.g << "," << c.b; }

// An image with a light table whose record k holds the first colour (k, 50 + k, 100 + k).
struct LitImage {
    // mem is initialised from data, so data has to be declared before it.
    original::MappedGameData data;
    original::PlayerControlMemory mem = data.view();
    std::vector<std::string> reports;
    FaceLightFaults faults;

    LitImage() {
        original::LevelHeaderView(mem).setU32(LevelHeaderLayout::kLightTable, kLightTable);
        for (std::uint8_t k = 0; k < 16; ++k) {
            mem.write8(kLightTable + 28 * k, k);
            mem.write8(kLightTable + 28 * k + 1, 50 + k);
            mem.write8(kLightTable + 28 * k + 2, 100 + k);
        }
        // The callback keeps the address of this object, so a copied LitImage would still report
        // into the original's list.
        faults.report = [this](std::string_view text) { reports.emplace_back(text); };
    }

    Rgb3 colour(const DisplayFace& face, double depth, bool lamp = false, bool night = false,
                const LevelLights* lights = nullptr) {
        const FaceLighting lighting{mem, &face, lights, lamp, night, &faults};
        return unpack(depthLightFactor(lighting, depth));
    }
};

DisplayFace face(std::int32_t extraWord, std::int32_t textureSet = 0, std::uint8_t alternative = 0) {
    DisplayFace f;
    // Without active level lights this selects the record: face(2) is lit by the bytes 2, 52 and
    // 102.
    f.extraWord = extraWord;
    f.textureSet = textureSet;
    f.alternativeOrientation = alternative;
    f.lightRecord = 0;
    return f;
}

// The factor is 2400 / (1200 + depth), held between 0.15 and 1: depth 2400 gives 2/3, and 14800
// gives 2400 / 16000 = 0.15. The lamp adds 120 × (1 - depth / 3584) with the fraction cut off, so
// depth 1200 gives 79.8, hence 79. Below depth -1200 the division turns negative and the factor
// falls to its floor.
TEST(FaceLighting, DepthFactorAndLampBoostFollowTheDepth) {
    struct Case {
        double depth;
        double factor;
        int lamp;
    } cases[] = {
        {0, 1.0, 120},         {1200, 1.0, 79},      {1792, 2400.0 / 2992.0, 60},
        {2400, 2.0 / 3.0, 39}, {3583, 2400.0 / 4783.0, 0}, {3584, 2400.0 / 4784.0, 0},
        {14800, 0.15, 0},      {100000, 0.15, 0},
        // In front of the eye the lamp keeps growing past 120 (the factor's pole makes c the floor).
        {-1792, 0.15, 180},    {-3584, 0.15, 240},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(depthFactor(c.depth), c.factor) << "depth " << c.depth;
        EXPECT_EQ(lampBoost(true, c.depth), c.lamp) << "depth " << c.depth;
        EXPECT_EQ(lampBoost(false, c.depth), 0) << "depth " << c.depth;
    }
    // Any gain from 255 on fills every channel; a far-negative depth stops there.
    EXPECT_EQ(lampBoost(true, -1e12), 255);
}

// A record byte b gives (2b + 70) × c + 12, cut to a whole number and held between 24 and 210
// before any lamp gain. At depth 2400 record 2 gives 74 × 2/3 + 12 = 61.3, hence 61. Set 2 with
// the alternative byte starts from 128 instead, so 128 × 2/3 gives 85. Night vision is tested with
// the lamp on as well, to show that it wins.
TEST(FaceLighting, ColourOfTheFaceByItsKindDepthAndLamp) {
    LitImage image;
    LevelLights lights;
    lights.active = 1;
    LightRecord warm;
    warm.colours[0] = {200, 100, 0};
    lights.lights = {warm};
    lights.faceLights = {0};
    // Copied after the lights are filled in, so the two sets differ in the active flag alone.
    LevelLights inactive = lights;
    inactive.active = 0;

    struct Case {
        const char* name;
        DisplayFace face;
        double depth;
        bool lamp, night;
        const LevelLights* lights;
        Rgb3 expected;
    } cases[] = {
        {"record 2 near: (2b + 70) + 12, blue capped at 210", face(2), 0, false, false, nullptr, {86, 186, 210}},
        {"record 0 far: the floor of 24", face(0), 14800, false, false, nullptr, {24, 37, 52}},
        {"record 2 at depth 2400", face(2), 2400, false, false, nullptr, {61, 128, 194}},
        {"lamp at depth 0 adds 120, capped at 255", face(0), 0, true, false, nullptr, {202, 255, 255}},
        {"lamp gives nothing from 3584 on", face(0), 3584, true, false, nullptr, {47, 97, 147}},
        {"night vision whatever the depth and lamp", face(2), 9000, true, true, nullptr, {170, 235, 170}},
        {"texture set 4 is never shaded", face(2, 4), 9000, true, false, nullptr, {128, 128, 128}},
        {"set 2 with the alternative byte: depth only", face(2, 2, 1), 2400, false, false, nullptr, {85, 85, 85}},
        {"set 2 with the alternative byte and the lamp", face(2, 2, 1), 0, true, false, nullptr, {248, 248, 248}},
        {"set 2 without the alternative byte uses the record", face(2, 2, 0), 0, false, false, nullptr, {86, 186, 210}},
        {"level lights on: colour × 1.25 × c + 4", face(2), 0, false, false, &lights, {254, 129, 4}},
        {"level lights on, far", face(2), 14800, false, false, &lights, {41, 22, 4}},
        {"level lights present but off: the record", face(2), 0, false, false, &inactive, {86, 186, 210}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(image.colour(c.face, c.depth, c.lamp, c.night, c.lights), c.expected) << c.name;
    }
    // The records used above lie wholly inside the image, so a report here would be a false alarm.
    EXPECT_TRUE(image.reports.empty());
}

// The single-channel function takes the factor and the lamp gain ready-made, while the packed one
// derives both from the depth. At depth 1000 the factor is 1 and the gain 86, so red is 2 × 3 + 70
// + 12 + 86 = 174 by either route.
TEST(FaceLighting, ChannelsMatchThePackedColour) {
    LitImage image;
    const DisplayFace f = face(3);
    const FaceLighting lighting{image.mem, &f, nullptr, true, false, nullptr};
    const std::uint32_t packed = depthLightFactor(lighting, 1000);
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(lightingBankChannel(lighting, depthFactor(1000), lampBoost(true, 1000), channel),
                  packed >> (8 * channel) & 0xFF)
            << "channel " << channel;
    }
}

TEST(FaceLighting, FaceWhoseRecordLiesOutsideTheImageIsDrawnDarkAndReportedOnce) {
    LitImage image;
    // Light 100's record starts 28 × 100 bytes past a table placed 100 bytes before the end.
    const std::uint32_t table = original::kMappedImageSize - 100;
    original::LevelHeaderView(image.mem).setU32(LevelHeaderLayout::kLightTable, table);
    // Zero bytes do not mean black: 70 + 12 still gives 82 up close. At depth 14800, 70 × 0.15 +
    // 12 is 22.5, which the floor raises to 24.
    EXPECT_EQ(image.colour(face(100), 0), (Rgb3{82, 82, 82})) << "as a record of zero bytes";
    EXPECT_EQ(image.colour(face(100), 14800), (Rgb3{24, 24, 24}));
    EXPECT_EQ(image.colour(face(101), 0), (Rgb3{82, 82, 82}));
    // Light 100 was drawn twice but appears once.
    EXPECT_EQ(image.reports, (std::vector<std::string>{"Face light record outside mapped image: light 100",
                                                       "Face light record outside mapped image: light 101"}));
    EXPECT_EQ(image.colour(face(0), 0), (Rgb3{82, 82, 82})) << "light 0 lies inside, in the image's zero bytes";
    EXPECT_EQ(image.reports.size(), 2u);

    image.faults.clear();
    image.colour(face(100), 0);
    EXPECT_EQ(image.reports.size(), 3u) << "a new level reports again";

    // A record cut by the end of the image: the bytes inside count, the one outside is zero.
    const std::uint32_t end = original::kMappedImageSize;
    original::LevelHeaderView(image.mem).setU32(LevelHeaderLayout::kLightTable, end - 2);
    image.mem.write8(end - 2, 10);
    image.mem.write8(end - 1, 20);
    // 2 × 10 + 82 is 102 and 2 × 20 + 82 is 122; the missing blue byte leaves 82.
    EXPECT_EQ(image.colour(face(0), 0), (Rgb3{102, 122, 82}));
    EXPECT_EQ(image.reports.back(), "Face light record outside mapped image: light 0");

    const DisplayFace bad = face(100);
    const FaceLighting unreported{image.mem, &bad, nullptr, false, false, nullptr};
    EXPECT_EQ(depthLightFactor(unreported, 0), 0x525252u) << "without a fault log the face is still drawn";
}

TEST(FaceLighting, ImageWithoutALightTableAddressThrows) {
    // The image ends two bytes into the table address. Without an address there is no record to
    // treat as zero, so this case throws instead of drawing the face dark.
    std::vector<std::uint8_t> bytes(LevelHeaderLayout::kImageOffset + LevelHeaderLayout::kLightTable + 2);
    const original::PlayerControlMemory shortImage{bytes.data(), bytes.size()};
    const DisplayFace f = face(0);
    const FaceLighting lighting{shortImage, &f, nullptr, false, false, nullptr};
    EXPECT_EQ(errorOf([&] { depthLightFactor(lighting, 0); }), "out_of_range");
}

}  // namespace
}  // namespace morvath

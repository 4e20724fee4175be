/*
 * Checks how flame sprites and projectile trails are read from object records in the mapped image.
 * A record supplies the type and life and the addresses of a position and a velocity; the enable
 * byte, difficulty, light count and colour scales come from elsewhere in the same image. Type 3
 * gives a flame and types 0, 2, 4 and 5 give a trail; other tested types yield an invalid result.
 * Colours are fixed until the level has enough light records, then come from the first two.
 * Addresses outside the image throw, unlike in face lighting, where a record outside is drawn
 * dark.
 */
#include "render/geometry/projectile_render_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/error_of.h"
#include "original/image/image_layout.h"
#include "original/level/level_header.h"
#include "original/projectiles/projectile_record.h"

namespace morvath {
namespace {

using original::LevelHeaderLayout;
using original::ProjectileRecordView;
using original::ProjectileVectorView;
using testing::errorOf;
using L = ProjectileRenderLayout;

constexpr std::uint32_t kObject = 0x350000;
// The record stores these as addresses, so a test can move a vector by changing the address alone.
// Three 16-bit coordinates take 6 bytes, so the two vectors do not overlap.
constexpr std::uint32_t kPosition = 0x351000;
constexpr std::uint32_t kVelocity = 0x351008;
constexpr std::uint32_t kLightTable = 0x200000;

// An image with objects drawn, difficulty 1, colour scales that keep a byte as it is (3072),
// light record 0 lending (10, 20, 30) and record 1 (40, 50, 60), and one object record.
struct EffectImage {
    original::MappedGameData data;
    original::PlayerControlMemory mem = data.view();

    EffectImage() {
        // Objects are drawn only while this byte is exactly 1.
        mem.write8(original::layout::kRenderGate, 1);
        mem.write16(original::layout::kDifficulty, 1);
        for (const std::uint32_t scale : {L::kRedScale, L::kGreenScale, L::kBlueScale}) mem.write32(scale, 3072);
        original::LevelHeaderView header(mem);
        header.setU32(LevelHeaderLayout::kLightTable, kLightTable);
        const std::uint8_t lent[2][3] = {{10, 20, 30}, {40, 50, 60}};
        for (std::uint32_t k = 0; k < 2; ++k) {
            // The colour that effects borrow lies at bytes 4 to 6 of a 28-byte record, after the
            // record's first colour.
            for (std::uint32_t c = 0; c < 3; ++c) mem.write8(kLightTable + 28 * k + 4 + c, lent[k][c]);
        }
        // Two is the smallest count at which flames and trails are both lit.
        lights(2);
        const ProjectileRecordView record(mem, kObject);
        record.setPositionAddress(kPosition);
        record.setVelocityAddress(kVelocity);
    }

    void lights(std::uint16_t count) { original::LevelHeaderView(mem).setU16(LevelHeaderLayout::kLightCount, count); }
    // Sets both fields at each call, so leaving out the life puts it back to 1. Returning the
    // image lets a test chain the setup and the read.
    EffectImage& object(std::uint8_t type, std::uint8_t life = 1) {
        ProjectileRecordView(mem, kObject).setType(type);
        ProjectileRecordView(mem, kObject).setLife(life);
        return *this;
    }
    EffectImage& moving(std::int16_t x, std::int16_t y, std::int16_t z, std::int16_t vx, std::int16_t vy,
                        std::int16_t vz) {
        const ProjectileVectorView p(mem, kPosition), v(mem, kVelocity);
        p.setX(x), p.setY(y), p.setZ(z);
        v.setX(vx), v.setY(vy), v.setZ(vz);
        return *this;
    }
    FlameSprite flame(std::uint32_t seed = 0) { return readFlameSprite(mem, kObject, seed); }
    ProjectileTrail trail() { return readProjectileTrail(mem, kObject); }
};

// Up to age 3 the size is 160 - 10 × age, and from age 4 it is 6 × (16 - age), so it drops from
// 130 to 72 between the two. At age 16 the second formula reaches 0, which is where drawing stops.
TEST(FlameSprite, SizeShrinksWithAgeAndOnlyAges1To15AreDrawn) {
    struct Case {
        std::uint8_t age;
        bool valid;
        double size;
    } cases[] = {{0, false, 0},  {1, true, 150}, {2, true, 140},  {3, true, 130},  {4, true, 72},
                 {5, true, 66},  {10, true, 36}, {14, true, 12},  {15, true, 6},   {16, false, 0},
                 {200, false, 0}};
    EffectImage image;
    for (const auto& c : cases) {
        const FlameSprite flame = image.object(3, c.age).flame();
        EXPECT_EQ(flame.valid, c.valid) << "age " << int(c.age);
        if (c.valid) {
            EXPECT_EQ(flame.size, c.size) << "age " << int(c.age);
        }
    }
}

TEST(FlameSprite, FrameIsTheSeedsLowThreeBits) {
    EffectImage image;
    image.object(3, 5);
    for (const auto& [seed, frame] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {8, 0}, {16, 0}, {13, 5}, {7, 7}, {0xFFFFFFFF, 7}}) {
        // 13 is 1101 in binary, and its low three bits 101 give frame 5.
        EXPECT_EQ(image.flame(seed).frame, frame) << "seed " << seed;
    }
}

// Red stays at 250. Green and blue switch from 160 to record 0's 20 and 30, and a second record
// does not change that.
TEST(FlameSprite, ColourIsLitFromTheFirstLightRecordOnceTheLevelHasOne) {
    struct Case {
        const char* name;
        std::uint16_t lights;
        std::uint8_t g, b;
    } cases[] = {{"no light records", 0, 160, 160}, {"one", 1, 20, 30}, {"two", 2, 20, 30}};
    for (const auto& c : cases) {
        EffectImage image;
        image.lights(c.lights);
        const FlameSprite flame = image.object(3, 2).flame();
        EXPECT_EQ(flame.red, 250) << c.name;
        EXPECT_EQ(flame.green, c.g) << c.name;
        EXPECT_EQ(flame.blue, c.b) << c.name;
    }
}

TEST(FlameSprite, OnlyFlameParticlesWhileObjectsAreDrawn) {
    EffectImage image;
    for (const std::uint8_t type : {0, 1, 2, 4, 5, 11}) EXPECT_FALSE(image.object(type, 2).flame().valid) << int(type);
    image.object(3, 2);
    image.mem.write16(original::layout::kDifficulty, 2);
    // Trails differ here: they disappear at this difficulty.
    EXPECT_TRUE(image.flame().valid) << "the hardest difficulty keeps flames";
    image.mem.write8(original::layout::kRenderGate, 3);
    EXPECT_FALSE(image.flame().valid) << "any enable byte other than 1 hides flames";
    image.mem.write8(original::layout::kRenderGate, 0);
    EXPECT_FALSE(image.flame().valid);
}

// Halving rounds down rather than toward zero, so -3 gives -2, 3 gives 1 and -1 gives -1. The sum
// wraps as a signed 16-bit value: 32767 + 10 = 32777, less 65536, is -32759.
TEST(ProjectileTrail, EndIsOneTickAheadAndHalfATickForThePistol) {
    struct Case {
        const char* name;
        std::uint8_t type;
        std::int16_t x, vx, vy, vz;
        std::int16_t endX, endY, endZ;
    } cases[] = {
        {"pistol", 0, 0, 0, 0, 256, 0, 0, 128},
        {"carbine", 2, 0, 0, 0, 256, 0, 0, 256},
        {"autogun", 4, 0, 0, 0, 256, 0, 0, 256},
        {"enemy shot", 5, 0, 0, 0, 256, 0, 0, 256},
        {"pistol -3 contributes -2", 0, 0, -3, 3, -1, -2, 1, -1},
        {"end kept in 16 bits", 2, 32767, 10, 0, 0, -32759, 0, 0},
    };
    for (const auto& c : cases) {
        EffectImage image;
        const ProjectileTrail trail = image.object(c.type).moving(c.x, 0, 0, c.vx, c.vy, c.vz).trail();
        ASSERT_TRUE(trail.valid) << c.name;
        EXPECT_EQ(trail.startX, c.x) << c.name;
        EXPECT_EQ(trail.endX, c.endX) << c.name;
        EXPECT_EQ(trail.endY, c.endY) << c.name;
        EXPECT_EQ(trail.endZ, c.endZ) << c.name;
    }
    EffectImage image;
    const ProjectileTrail trail = image.object(4).moving(-5, 7, 9, 1, 1, 1).trail();
    EXPECT_EQ((std::vector<int>{trail.startX, trail.startY, trail.startZ}), (std::vector<int>{-5, 7, 9}));
}

// Lighting replaces the fixed start values channel by channel: 255 becomes record 1's value, 160
// becomes record 0's, and 0 stays 0. The carbine's (0, 160, 255) therefore turns into (0, 20, 60).
// The white end takes the whole of record 1, which is why one light record is not enough.
TEST(ProjectileTrail, ColoursAndWidthByKind) {
    struct Case {
        const char* name;
        std::uint8_t type;
        std::uint16_t lights;
        Rgb start, end;
        std::uint32_t width;
    } cases[] = {
        {"pistol unlit", 0, 0, {255, 255, 0}, {255, 255, 255}, 1},
        {"carbine unlit", 2, 0, {0, 160, 255}, {255, 255, 255}, 1},
        {"autogun unlit, a double line", 4, 0, {0, 255, 255}, {255, 255, 255}, 2},
        {"enemy shot unlit", 5, 0, {160, 0, 0}, {255, 255, 255}, 1},
        {"one light record leaves trails unlit", 2, 1, {0, 160, 255}, {255, 255, 255}, 1},
        {"pistol lit", 0, 2, {40, 50, 0}, {40, 50, 60}, 1},
        {"carbine lit", 2, 2, {0, 20, 60}, {40, 50, 60}, 1},
        {"autogun lit", 4, 2, {0, 50, 60}, {40, 50, 60}, 2},
        {"enemy shot lit", 5, 2, {10, 0, 0}, {40, 50, 60}, 1},
    };
    for (const auto& c : cases) {
        EffectImage image;
        image.lights(c.lights);
        const ProjectileTrail trail = image.object(c.type).trail();
        ASSERT_TRUE(trail.valid) << c.name;
        EXPECT_EQ(trail.startColour, c.start) << c.name;
        EXPECT_EQ(trail.endColour, c.end) << c.name;
        EXPECT_EQ(trail.width, c.width) << c.name;
        // Each kind leaves at least one start channel at zero, lit or unlit, so the start keeps
        // its tint.
        EXPECT_TRUE(trail.startColour.r == 0 || trail.startColour.g == 0 || trail.startColour.b == 0) << c.name;
    }
}

TEST(ProjectileTrail, NoTrailForOtherKindsOnTheHardestDifficultyOrWhileObjectsAreHidden) {
    EffectImage image;
    for (const std::uint8_t type : {1, 3, 6, 11, 13, 19}) EXPECT_FALSE(image.object(type).trail().valid) << int(type);
    image.object(0);
    image.mem.write16(original::layout::kDifficulty, 2);
    EXPECT_FALSE(image.trail().valid) << "no trails at all on the hardest difficulty";
    // Brings trails back first, so that the enable byte alone accounts for the last result.
    image.mem.write16(original::layout::kDifficulty, 0);
    EXPECT_TRUE(image.trail().valid);
    image.mem.write8(original::layout::kRenderGate, 3);
    EXPECT_FALSE(image.trail().valid);
}

// The result is scale × byte / 3072 with the fraction cut off: 1000 × 100 / 3072 is 32.55 and
// gives 32, and 6144 doubles 200 to 400, which stops at 255.
TEST(ProjectileRenderRecords, LitChannelSaturatesInsteadOfWrapping) {
    struct Case {
        const char* name;
        std::uint32_t scale;
        std::uint8_t byte;
        std::uint8_t expected;
    } cases[] = {
        {"3072 keeps the byte", 3072, 200, 200},
        {"truncates", 1000, 100, 32},
        {"capped at 255", 6144, 200, 255},
        {"zero scale", 0, 255, 0},
        // 0x02000000 × 200 is past 32 bits; wrapped it would give 0 (a black flame).
        {"a product past 32 bits stays bright", 0x02000000, 200, 255},
        {"the largest scale", 0xFFFFFFFF, 255, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(litChannel(c.scale, c.byte), c.expected) << c.name;
}

TEST(ProjectileRenderRecords, ReadsOutsideTheImageThrow) {
    EffectImage image;
    image.object(0);
    // x and y fill the last four bytes of the image, so z is the coordinate that falls outside.
    ProjectileRecordView(image.mem, kObject).setPositionAddress(original::kMappedImageSize - 4);
    EXPECT_EQ(errorOf([&] { image.trail(); }), "out_of_range") << "a position triple across the end";
    EXPECT_EQ(errorOf([&] { readFlameSprite(image.mem, original::kMappedImageSize - 8, 0); }), "out_of_range")
        << "a record across the end";

    EffectImage lit;
    lit.object(3, 2);
    // Of the borrowed colour at bytes 4 to 6, only red still fits in the image; the flame needs
    // green and blue, which lie past the end.
    original::LevelHeaderView(lit.mem).setU32(LevelHeaderLayout::kLightTable, original::kMappedImageSize - 5);
    EXPECT_EQ(errorOf([&] { lit.flame(); }), "out_of_range") << "a light colour byte outside";

    // The buffer ends just before the enable byte, so reading that byte fails for both functions
    // even though the object address 0 is inside.
    std::vector<std::uint8_t> bytes(original::layout::kRenderGate);
    const original::PlayerControlMemory shortImage{bytes.data(), bytes.size()};
    EXPECT_EQ(errorOf([&] { readFlameSprite(shortImage, 0, 0); }), "out_of_range");
    EXPECT_EQ(errorOf([&] { readProjectileTrail(shortImage, 0); }), "out_of_range");
}

}  // namespace
}  // namespace morvath

/*
 * Checks the block of carried items that passes from one level to the next, where a mask decides
 * which words and flag bits survive. One operation returns a masked copy and leaves the image
 * alone, the other masks the image in place, and both must agree word for word. The tests fill the
 * block with known values, run the operations and compare the copy with the image. An image too
 * short for the block must make both throw before anything is written.
 */
#include "original/player/carried_loot.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvath::original {
namespace {

using L = CarriedLootLayout;

class CarriedLootTest : public ::testing::Test {
protected:
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    CarriedLoot loot{mem};

    // Every u16 of the block set to a distinct value, the flag word to all ones.
    void fillBlock() {
        // Starts at 2 because the flag word is at 0. A word's value names its place, so offset 4
        // holds 0x104 and a word kept at the wrong offset would show.
        for (std::uint32_t field = 2; field < L::kSize; field += 2) loot.setWord(field, static_cast<std::uint16_t>(0x100 + field));
        loot.setFlags(0xFFFF);
    }
};

TEST_F(CarriedLootTest, MaskedCopyAndResetKeepOnlyWhatLastsBetweenLevels) {
    struct Field { const char* name; std::uint32_t offset; bool kept; } fields[] = {
        {"unused word", L::kUnused, true},          {"health", L::kHealth, true},
        {"armour", L::kArmour, true},               {"boots timer", L::kBootsTimer, false},
        {"pistol rounds", L::kPistolRounds, true},  {"pistol clips", L::kPistolClips, true},
        {"shotgun shells", L::kShotgunShells, true}, {"carbine rounds", L::kCarbineRounds, true},
        {"carbine clips", L::kCarbineClips, true},  {"grenades", L::kGrenades, true},
        {"fuel", L::kFlamethrowerFuel, true},       {"autogun rounds", L::kAutogunRounds, true},
        {"autogun clips", L::kAutogunClips, true},  {"seismic charges", L::kSeismicCharges, true},
        {"batteries", L::kBatteries, false},        {"shoulder lamps", L::kShoulderLamps, false},
        {"lamp timer", L::kShoulderLampTimer, false}, {"goggles", L::kNightVisionGoggles, false},
        {"night vision timer", L::kNightVisionTimer, false}, {"noise", L::kNoise, true},
        {"view kick strength", L::kViewKickStrength, true}, {"view kick direction", L::kViewKickDirection, true},
        {"identity tags", L::kIdentityTags, false}, {"hypo timer", L::kHypoTimer, false},
    };
    fillBlock();
    const CarriedLootBlock copy = loot.maskedCopy();
    // The copy leaves the image alone.
    EXPECT_EQ(loot.flags(), 0xFFFF);
    EXPECT_EQ(loot.word(L::kBatteries), 0x100 + L::kBatteries);

    loot.reset();
    // The block is stored low byte first, so the bytes are 0x7F and 0xBC. From 0xFFFF the mask
    // clears bits 7, 8, 9 and 14.
    EXPECT_EQ(copy[0] | copy[1] << 8, 0xBC7F);
    EXPECT_EQ(loot.flags(), 0xBC7F);  // the weapon bits 2 to 6 survive
    for (const auto& f : fields) {
        // A dropped word becomes 0; a kept one must still hold the value fillBlock gave it.
        const std::uint16_t expected = f.kept ? static_cast<std::uint16_t>(0x100 + f.offset) : 0;
        EXPECT_EQ(copy[f.offset] | copy[f.offset + 1] << 8, expected) << "copy: " << f.name;
        EXPECT_EQ(loot.word(f.offset), expected) << "image: " << f.name;
    }
}

TEST_F(CarriedLootTest, ApplyingAMaskedCopyAndCopyingAgainIsIdempotent) {
    fillBlock();
    const CarriedLootBlock kept = loot.maskedCopy();
    // A new level starts with other values; the kept block is written back and reset.
    for (std::uint32_t field = 0; field < L::kSize; field += 2) loot.setWord(field, 0x5A5A);
    loot.assign(kept);
    // The block is already masked, so this second masking must change nothing.
    loot.reset();
    EXPECT_EQ(loot.maskedCopy(), kept);
    CarriedLootBlock inImage;
    // Reads the raw bytes, so the result does not rest on maskedCopy, which would hide a word that
    // reset had failed to clear.
    mem.readBytes(L::kImageOffset, inImage);
    EXPECT_EQ(inImage, kept);
}

TEST(CarriedLootShortImageTest, BothOperationsThrowAndChangeNothing) {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    mem.write16(L::kImageOffset + L::kFlags, 0xFFFF);
    // The flag word at the start is still in range and just the end is cut off. A reset that
    // masked the flags before checking the full length would leave 0xBC7F there.
    mem.size = L::kImageOffset + L::kSize - 1;  // one byte of the block missing
    const CarriedLoot loot(mem);
    EXPECT_THROW(loot.maskedCopy(), std::out_of_range);
    EXPECT_THROW(loot.reset(), std::out_of_range);
    EXPECT_EQ(loot.flags(), 0xFFFF);
}

}  // namespace
}  // namespace morvath::original

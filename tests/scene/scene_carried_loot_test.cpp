/*
 * Checks that carried loot leaves a level with its level-only parts removed: taking the copy masks
 * the block but not the image, and a reset writes the same masked block into the image.
 */
#include <gtest/gtest.h>

#include "original/player/carried_loot.h"
#include "scene/scene.h"

namespace morvath {
namespace {

using L = original::CarriedLootLayout;

TEST(SceneCarriedLoot, CopyMasksAndResetClearsTheLevelOnlyFields) {
    Scene scene;
    const original::CarriedLoot loot(scene.image());
    loot.setFlags(0xFFFF);
    loot.setHealth(77);
    loot.setWord(L::kGrenades, 12);
    loot.setWord(L::kBatteries, 3);
    loot.setWord(L::kHypoTimer, 900);

    const original::CarriedLootBlock copy = scene.carriedLoot();
    // The flags are stored low byte first. 0xFFFF becomes 0xBC7F, so bits 7, 8, 9 and 14 are the
    // ones cleared.
    EXPECT_EQ(copy[0] | copy[1] << 8, 0xBC7F);
    EXPECT_EQ(copy[L::kHealth], 77);
    EXPECT_EQ(copy[L::kGrenades], 12);
    EXPECT_EQ(copy[L::kBatteries], 0);
    EXPECT_EQ(copy[L::kHypoTimer] | copy[L::kHypoTimer + 1] << 8, 0);
    EXPECT_EQ(loot.flags(), 0xFFFF) << "the copy leaves the image alone";
    EXPECT_EQ(loot.word(L::kBatteries), 3);

    scene.resetCarriedLoot();
    // Masking an already masked block changes nothing more.
    EXPECT_EQ(scene.carriedLoot(), copy);
    original::CarriedLootBlock inImage;
    scene.image().readBytes(L::kImageOffset, inImage);
    EXPECT_EQ(inImage, copy);
}

}  // namespace
}  // namespace morvath

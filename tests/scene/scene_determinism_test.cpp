/*
 * Runs two separate scenes on the same scripted input for 2000 ticks and demands identical
 * results: the whole game image byte by byte, then the player, counters and grid cells kept
 * outside it. Any hidden input, such as uninitialized memory or a clock, could make the two drift
 * apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "fixtures/game_data_installation.h"
#include "fixtures/replay_yard.h"
#include "scene/scene.h"

namespace morvath {
namespace {

TEST(SceneDeterminism, TwoScenesFedTheSameInputStayByteIdentical) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root);
    fixtures::ScriptedRun a(root);
    fixtures::ScriptedRun b(root);
    fixtures::InputScript script;
    std::int32_t moved = 0;
    for (int t = 0; t < 2000; ++t) {
        // Drawn once per tick and given to both scenes; calling next() for each scene would feed
        // them different steps of the script.
        const fixtures::ScriptedInput in = script.next();
        const std::int16_t x = a.scene->player.x;
        a.step(in);
        b.step(in);
        if (a.scene->player.x != x) ++moved;
    }
    // These checks keep the comparison meaningful: two scenes where nobody moves, fires or fights
    // would match without proving much.
    EXPECT_GT(moved, 100) << "the script walks the player about";
    EXPECT_GT(a.scene->enemies->shotCounter, 10u) << "the player fires";
    EXPECT_FALSE(a.scene->enemies->activeEnemyList().empty()) << "enemies take part";
    EXPECT_EQ(a.scene->enemies->shotCounter, b.scene->enemies->shotCounter);
    EXPECT_EQ(a.scene->enemies->enemyHits, b.scene->enemies->enemyHits);
    const auto imageA = a.scene->mappedGameData.bytes();
    const auto imageB = b.scene->mappedGameData.bytes();
    // Reports the first differing offset, which points to the field that drifted. This form of
    // mismatch needs the second image to be at least as long as the first.
    const auto mismatch = std::mismatch(imageA.begin(), imageA.end(), imageB.begin());
    EXPECT_EQ(mismatch.first, imageA.end()) << "images differ at offset " << (mismatch.first - imageA.begin());

    const original::WorldPlayerState& pa = a.scene->player;
    const original::WorldPlayerState& pb = b.scene->player;
    EXPECT_EQ(std::tie(pa.x, pa.y, pa.z, pa.angleB, pa.vx, pa.vz, pa.cellIndex, pa.statusFlags, pa.health, pa.zone),
              std::tie(pb.x, pb.y, pb.z, pb.angleB, pb.vx, pb.vz, pb.cellIndex, pb.statusFlags, pb.health, pb.zone));
    EXPECT_EQ(a.scene->playerSpeed.speed, b.scene->playerSpeed.speed);
    EXPECT_EQ(a.scene->playerYaw, b.scene->playerYaw);
    EXPECT_EQ(a.scene->worldTickCounter, b.scene->worldTickCounter);
    EXPECT_EQ(a.scene->gridCells.size(), b.scene->gridCells.size());
    EXPECT_TRUE(std::equal(a.scene->gridCells.begin(), a.scene->gridCells.end(), b.scene->gridCells.begin(),
                           [](const original::GridCell& l, const original::GridCell& r) {
                               // Compares the cells as raw bytes, so any padding between fields
                               // has to match too.
                               return std::memcmp(&l, &r, sizeof l) == 0;
                           }));
}

}  // namespace
}  // namespace morvath

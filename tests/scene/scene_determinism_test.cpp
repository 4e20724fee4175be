#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <tuple>

#include "fixtures/enemy_ai_arena.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "original/enemies/enemy_pool.h"
#include "original/enemies/spawn_entry.h"
#include "scene/scene.h"

namespace morvath {
namespace {

// One player's input for a step, drawn from a fixed sequence.
struct Input {
    double move = 0.0, strafe = 0.0;
    bool run = false;
    std::int32_t turn = 0;
    bool use = false, fire = false, throwing = false;
};

class InputScript {
public:
    Input next() {
        // Hold each choice for a while, as a player would.
        if (hold_ == 0) {
            constexpr double kAxes[] = {-1.0, -0.5, 0.0, 0.0, 0.5, 1.0, 1.0};
            current_.move = kAxes[draw() % 7];
            current_.strafe = kAxes[draw() % 7];
            current_.run = draw() % 3 == 0;
            current_.turn = static_cast<std::int32_t>(draw() % 65) - 32;
            hold_ = 5 + draw() % 40;
        }
        --hold_;
        Input in = current_;
        in.use = draw() % 50 == 0;
        in.fire = draw() % 4 == 0;
        in.throwing = draw() % 200 == 0;
        return in;
    }

private:
    std::uint32_t draw() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ >> 8;
    }
    std::uint32_t seed_ = 7;
    std::uint32_t hold_ = 0;
    Input current_;
};

struct PlayedScene {
    explicit PlayedScene(const fixtures::TempRoot& root) {
        SceneServices services;
        services.menuScreens = &menus;
        services.gameModes = &modes;
        scene = std::make_unique<Scene>(ScenePlatform{}, services);
        scene->root = root.path();
        scene->levelPath = fixtures::gameLevelPath(root, "111");
        scene->load(false);
        scene->mission.briefShowing = 0;
        // Every placement's enemy comes in at once, on animation programs of the fixtures (the
        // installation's executable has filler there), so the enemies move, fight and die.
        const fixtures::EnemyPrograms programs(scene->image());
        const std::uint32_t placements = scene->image().read16(original::EnemyPoolLayout::kSpawnCount);
        const std::uint32_t table = scene->image().read32(original::EnemyPoolLayout::kSpawnTable);
        for (std::uint32_t e = 0; e < placements; ++e) {
            // LEAPERs stay out: their grip on the player plays sequences these programs lack.
            if (original::SpawnEntry(scene->image(), table + 20 * e).kind() != 2) scene->enemies->spawnEnemy(e);
        }
    }
    void step(const Input& in) {
        scene->playerYaw = (scene->playerYaw + in.turn) & 4095;
        scene->useRequest = scene->useRequest || in.use;
        scene->fireHeld = in.fire;
        scene->throwRequest = scene->throwRequest || in.throwing;
        scene->tick(in.move, in.strafe, in.run);
        scene->tickRules();
    }
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    std::unique_ptr<Scene> scene;
};

TEST(SceneDeterminism, TwoScenesFedTheSameInputStayByteIdentical) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root);
    PlayedScene a(root);
    PlayedScene b(root);
    InputScript script;
    std::int32_t moved = 0;
    for (int t = 0; t < 2000; ++t) {
        const Input in = script.next();
        const std::int16_t x = a.scene->player.x;
        a.step(in);
        b.step(in);
        if (a.scene->player.x != x) ++moved;
    }
    EXPECT_GT(moved, 100) << "the script walks the player about";
    EXPECT_GT(a.scene->enemies->shotCounter, 10u) << "the player fires";
    EXPECT_FALSE(a.scene->enemies->activeEnemyList().empty()) << "enemies take part";
    EXPECT_EQ(a.scene->enemies->shotCounter, b.scene->enemies->shotCounter);
    EXPECT_EQ(a.scene->enemies->enemyHits, b.scene->enemies->enemyHits);
    const auto imageA = a.scene->mappedGameData.bytes();
    const auto imageB = b.scene->mappedGameData.bytes();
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
                               return std::memcmp(&l, &r, sizeof l) == 0;
                           }));
}

}  // namespace
}  // namespace morvath

#pragma once
// A Scene on a small arena for the Survival rules: a 16 × 16 open level whose spawn table holds
// free entries, the pickup pool and the enemy component set up as a level load leaves them, a
// run active on a pack with four spawn groups of six cells behind four open doors, and
// ammunition, health, supply and reserve cells.
//
//   SurvivalArena arena;                         // run active, wave 0, 10 waves, no throne
//   arena.scene.startSurvivalWave(1);
//   arena.ownWeapons({0, 1});                    // pistol and shotgun
//   auto war = arena.placeEnemy(6, 7, 7, 0);     // a dead WAR in cell (7, 7)

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "fixtures/level_builder.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "original/enemies/enemy_record.h"
#include "original/level/level_grid.h"
#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"
#include "scene/scene.h"

namespace morvath::testing {

struct SurvivalArena {
    static constexpr int kSize = 16;
    static constexpr int kSpawnEntries = 6;

    static SceneServices servicesWith(GameModeServices* modes) {
        SceneServices services;
        services.gameModes = modes;
        return services;
    }

    explicit SurvivalArena(std::uint32_t totalWaves = 10, bool throne = false)
        : scene(ScenePlatform{}, servicesWith(&modes)) {
        fixtures::LevelBuilder level;
        level.size(kSize, kSize).start(8, 8);
        // Free entries for the ring: kind 0 makes nothing at the level's set-up.
        for (int i = 0; i < kSpawnEntries; ++i) level.spawn({.kind = 0, .column = 1, .row = 1});
        scene.levelPath = root.write("GameData/PS1/CD/SECT11/L111LEV.MAP", level.levelFile());
        scene.loadLevelMap();
        scene.placePlayerAtStart();
        scene.pickups.load(scene.image());
        scene.weapons.image = scene.image();
        scene.enemies = std::make_unique<KelvarinEnemies>(scene.image(), root.path());
        scene.enemies->setupLevelEnemies(0);

        SurvivalState& run = scene.survival;
        run.runActive = true;
        LevelPack& pack = run.pack;
        pack.mode = "survival";
        pack.waves = static_cast<std::int32_t>(totalWaves);
        pack.queen = throne;
        pack.size = {kSize, kSize};
        // Groups behind doors on the four sides: door (x, z), cells in a 2 × 3 block behind it.
        pack.doors = {
            {7, 1, 0, 1, {{6, 0}, {7, 0}, {8, 0}, {6, 1}, {8, 1}, {9, 1}}},
            {7, 14, 0, -1, {{6, 15}, {7, 15}, {8, 15}, {6, 14}, {8, 14}, {9, 14}}},
            {1, 7, 1, 0, {{0, 6}, {0, 7}, {0, 8}, {1, 6}, {1, 8}, {1, 9}}},
            {14, 7, -1, 0, {{15, 6}, {15, 7}, {15, 8}, {14, 6}, {14, 8}, {14, 9}}},
        };
        run.groupDoors = {0, 1, 2, 3};
        scene.doors.doors.resize(4);
        for (KelvarinDoor& door : scene.doors.doors) door.openness = 1.0f;
        pack.ammo = {{4, 4}, {5, 4}};
        pack.health = {{11, 4}};
        pack.supply = {{4, 11}, {5, 11}, {6, 11}, {7, 11}, {8, 11}, {9, 11}, {10, 11}, {11, 11}};
        pack.reserveAmmo = {{3, 12}, {4, 12}, {5, 12}, {6, 12}, {7, 12}};
    }
    SurvivalArena(const SurvivalArena&) = delete;
    SurvivalArena& operator=(const SurvivalArena&) = delete;

    // Sets the ownership bits of the weapons (0 pistol .. 4 flamethrower) and nothing else.
    void ownWeapons(std::initializer_list<std::uint32_t> weapons) {
        constexpr std::uint16_t kBits[] = {4, 8, 16, 64, 32};
        std::uint16_t flags = 0;
        for (std::uint32_t w : weapons) flags |= kBits[w];
        original::CarriedLoot(scene.image()).setFlags(flags);
    }

    // Spawns an enemy of `kind` through the Survival spawn and sets its health.
    std::uint32_t placeEnemy(std::uint32_t kind, int column, int row, std::int16_t health) {
        if (!scene.spawnSurvivalEnemy(kind, 10, column, row, 0)) return 0;
        const std::uint32_t address = scene.enemies->activeEnemyList().front();
        original::EnemyRecord enemy(scene.image(), address);
        enemy.setHealth(health);
        return address;
    }

    struct Placed {
        int column = 0, row = 0;
        std::uint8_t kind = 0, a = 0, b = 0;
        bool operator==(const Placed&) const = default;
    };
    // The pickups on the level, newest first, by cell.
    std::vector<Placed> pickups() {
        std::vector<Placed> out;
        const original::ImageGrid grid(scene.image());
        for (std::uint32_t address : scene.pickups.activePickups()) {
            const original::PickupRecordView p(scene.image(), address);
            out.push_back({static_cast<int>(grid.gridX(p.x()) >> 9), static_cast<int>(grid.gridZ(p.z()) >> 9), p.kind(),
                           p.amountA(), p.amountB()});
        }
        return out;
    }

    fixtures::TempRoot root;
    fixtures::RecordingGameModes modes;
    Scene scene;
};

}  // namespace morvath::testing

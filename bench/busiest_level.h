#pragma once
// The busiest synthetic level for the frame benchmarks: the full-size installation (a 127 × 127
// grid with a floor face on every inside cell, 128 enemy placements, 128 crates, 128 pickups, 16
// texture pages) loaded, the enemy of every placement brought in, and the projectile pool filled
// with flame particles of every age, each put where `place` says.

#include <cstdint>
#include <functional>
#include <memory>

#include "fixtures/game_data_installation.h"
#include "fixtures/started_scene.h"
#include "original/enemies/enemy_pool.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "scene/scene.h"

namespace morvath::bench {

struct BusiestLevel {
    fixtures::TempRoot root;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    std::unique_ptr<Scene> scene;

    explicit BusiestLevel(const std::function<void(std::uint32_t k, original::ProjectileVectorView position)>& place) {
        fixtures::writeGameData(root, fixtures::kFullSizeGameData);
        scene = fixtures::startScene(root, menus, modes);

        const original::PlayerControlMemory mem = scene->image();
        const std::uint32_t placements = mem.read16(original::EnemyPoolLayout::kSpawnCount);
        for (std::uint32_t e = 0; e < placements; ++e) scene->enemies->spawnEnemy(e);

        for (std::uint32_t k = 0;; ++k) {
            const std::uint32_t record = original::allocProjectileRecord(mem);
            if (record == 0) break;
            const original::ProjectileRecordView flame(mem, record);
            flame.setType(original::ProjectileType::kFlame);
            flame.setLife(static_cast<std::uint8_t>(1 + k % 15));
            place(k, flame.position());
            original::linkProjectileRecord(mem, record);
        }
        mem.write8(original::layout::kRenderGate, 1);
    }
};

}  // namespace morvath::bench

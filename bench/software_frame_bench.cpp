// One software frame of the busiest synthetic level, composed and rasterised: the full-size
// installation (a 127 × 127 grid with a floor face on every inside cell, 128 enemy placements all
// brought in, 128 crates, 128 pickups, 16 texture pages) with the projectile pool full of flame
// particles, seen from the player's start toward the level's centre. One item is one whole
// frame of FrameComposer::drawFrame into a canvas of the output size: the world gathered and
// projected, the draw items sorted and filled, the enemy sprites, the translucent pass, the
// weapon, and the world stretched with the sprite layer laid over it.
//
// Arguments: output width, height, the quality setting (1: full internal resolution, 0: half, the
// setting's default) and the rasteriser's threads (0: the machine's). The goal is 1920 × 1080 in
// under 4 ms with the machine's threads; the one-thread run shows the work itself. Allocations
// per frame are counted after warm-up.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/png_writer.h"
#include "frame/frame_composer.h"
#include "original/enemies/enemy_pool.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "scene/scene.h"

#include "counted_allocations.h"

namespace {

using namespace morvath;
using original::PlayerControlMemory;

struct BusiestLevel {
    BusiestLevel() {
        fixtures::writeGameData(root, fixtures::kFullSizeGameData);
        SceneServices services;
        services.menuScreens = &menus;
        services.gameModes = &modes;
        scene = std::make_unique<Scene>(ScenePlatform{}, services);
        scene->root = root.path();
        scene->levelPath = fixtures::gameLevelPath(root, "111");
        scene->load(false);

        const PlayerControlMemory mem = scene->image();
        const std::uint32_t placements = mem.read16(original::EnemyPoolLayout::kSpawnCount);
        for (std::uint32_t e = 0; e < placements; ++e) scene->enemies->spawnEnemy(e);
        scene->tick(0, 0, false);  // every enemy shows its first frame

        for (std::uint32_t k = 0;; ++k) {
            const std::uint32_t record = original::allocProjectileRecord(mem);
            if (record == 0) break;
            const original::ProjectileRecordView flame(mem, record);
            flame.setType(original::ProjectileType::kFlame);
            flame.setLife(static_cast<std::uint8_t>(1 + k % 15));
            flame.position().setX(static_cast<std::int16_t>(scene->player.x + 200 + 37 * (k % 11)));
            flame.position().setY(static_cast<std::int16_t>(scene->player.y + 500));
            flame.position().setZ(static_cast<std::int16_t>(scene->player.z + 600 + 41 * k));
            original::linkProjectileRecord(mem, record);
        }
        mem.write8(original::layout::kRenderGate, 1);

        // The eye at the player's start, looking at the level's centre (world 0, 0).
        const double dx = -scene->player.x, dz = -scene->player.z;
        scene->playerYaw = static_cast<std::int32_t>(std::lround(std::atan2(-dx, dz) * 4096 / (2 * std::numbers::pi))) & 0xFFF;
        scene->playerPitch = 0;
    }

    fixtures::TempRoot root;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    std::unique_ptr<Scene> scene;
};

BusiestLevel& busiestLevel() {
    static BusiestLevel level;
    return level;
}

void softwareFrameOfTheBusiestLevel(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Scene& scene = *busiestLevel().scene;
    scene.menu.quality = static_cast<std::uint32_t>(state.range(2));
    FrameComposer composer({}, static_cast<unsigned>(state.range(3)));
    Canvas target(width, height);
    composer.drawFrame(scene, target);  // warm-up: the lists and buffers take their sizes
    if (std::getenv("PIC")) fixtures::writePng(std::string("/tmp/i34_busy_") + std::to_string(width) + ".png", target.view());

    const std::uint64_t before = morvath::bench::heapAllocations.load();
    std::uint64_t frames = 0;
    FrameStatistics sum;
    for (auto _ : state) {
        composer.drawFrame(scene, target);
        const FrameStatistics& s = scene.frameStatistics;
        sum.gatherMs += s.gatherMs, sum.projectMs += s.projectMs, sum.fillMs += s.fillMs, sum.spritesMs += s.spritesMs;
        ++frames;
    }
    const double n = frames == 0 ? 1.0 : static_cast<double>(frames);
    state.counters["threads"] = composer.rasteriser().threads();
    state.counters["draw_items"] = static_cast<double>(composer.drawItems().size());
    state.counters["sprite_pixels"] = static_cast<double>(scene.frameStatistics.spritePixels);
    state.counters["additive"] = static_cast<double>(scene.frameStatistics.additivePixels);
    state.counters["gather_ms"] = sum.gatherMs / n;
    state.counters["project_ms"] = sum.projectMs / n;
    state.counters["fill_ms"] = sum.fillMs / n;
    state.counters["sprites_ms"] = sum.spritesMs / n;
    state.counters["allocations_per_frame"] =
        static_cast<double>(morvath::bench::heapAllocations.load() - before) / n;
}
BENCHMARK(softwareFrameOfTheBusiestLevel)
    ->ArgNames({"width", "height", "quality", "threads"})
    ->Args({1280, 800, 1, 0})
    ->Args({1920, 1080, 1, 0})
    ->Args({1920, 1080, 0, 0})
    ->Args({3840, 2160, 1, 0})
    ->Args({1920, 1080, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

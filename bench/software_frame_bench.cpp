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
// under 4 ms with the machine's threads; the one-thread run shows the work itself and the four-
// and eight-thread runs how it spreads (on a machine busy with other work, the telling ones).
// The process's CPU time per frame, all threads together, stands beside the wall time: threads
// that wait for work must not burn it (the goal: 16 threads within 1.3 times one thread's).
// Allocations per frame are counted in the steady state, after frames of warm-up.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <cstdint>
#include <memory>
#include <numbers>

#include "frame/frame_composer.h"
#include "scene/scene.h"

#include "busiest_level.h"
#include "counted_allocations.h"

namespace {

using namespace morvath;

// Flames in a crowd just ahead of the player; the eye at the player's start, looking at the
// level's centre (world 0, 0), every enemy showing its first frame.
struct BusiestLevel : bench::BusiestLevel {
    BusiestLevel()
        : bench::BusiestLevel([this](std::uint32_t k, original::ProjectileVectorView at) {
              const original::WorldPlayerState& player = scene->player;
              at.setX(static_cast<std::int16_t>(player.x + 200 + 37 * (k % 11)));
              at.setY(static_cast<std::int16_t>(player.y + 500));
              at.setZ(static_cast<std::int16_t>(player.z + 600 + 41 * k));
          }) {
        scene->tick(0, 0, false);
        const double dx = -scene->player.x, dz = -scene->player.z;
        scene->playerYaw =
            static_cast<std::int32_t>(std::lround(std::atan2(-dx, dz) * 4096 / (2 * std::numbers::pi))) & 0xFFF;
        scene->playerPitch = 0;
    }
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
    // Warm-up: the lists and buffers take their sizes, and the band threads start.
    for (int i = 0; i < 3; ++i) composer.drawFrame(scene, target);

    const std::uint64_t before = morvath::bench::heapAllocations.load();
    const std::clock_t cpuBefore = std::clock();  // the whole process's, every thread's
    std::uint64_t frames = 0;
    FrameStatistics sum;
    for (auto _ : state) {
        composer.drawFrame(scene, target);
        const FrameStatistics& s = scene.frameStatistics;
        sum.gatherMs += s.gatherMs, sum.projectMs += s.projectMs, sum.fillMs += s.fillMs, sum.spritesMs += s.spritesMs;
        ++frames;
    }
    // Read before the counters below are set: each takes a node of the counters' map.
    const std::uint64_t allocations = morvath::bench::heapAllocations.load() - before;
    const std::clock_t cpuAfter = std::clock();
    const double n = frames == 0 ? 1.0 : static_cast<double>(frames);
    state.counters["cpu_ms_per_frame"] = 1000.0 * static_cast<double>(cpuAfter - cpuBefore) / CLOCKS_PER_SEC / n;
    state.counters["threads"] = composer.rasteriser().threads();
    state.counters["draw_items"] = static_cast<double>(composer.drawItems().size());
    state.counters["sprite_pixels"] = static_cast<double>(scene.frameStatistics.spritePixels);
    state.counters["gather_ms"] = sum.gatherMs / n;
    state.counters["project_ms"] = sum.projectMs / n;
    state.counters["fill_ms"] = sum.fillMs / n;
    state.counters["sprites_ms"] = sum.spritesMs / n;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / n;
}
BENCHMARK(softwareFrameOfTheBusiestLevel)
    ->ArgNames({"width", "height", "quality", "threads"})
    ->Args({1280, 800, 1, 0})
    ->Args({1920, 1080, 1, 0})
    ->Args({1920, 1080, 0, 0})
    ->Args({3840, 2160, 1, 0})
    ->Args({1920, 1080, 1, 1})
    ->Args({1920, 1080, 1, 4})
    ->Args({1920, 1080, 1, 8})
    ->Args({1920, 1080, 1, 16})
    ->Args({1920, 1080, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

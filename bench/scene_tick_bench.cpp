// Scene::tick on a busy level of the synthetic installation: a 32 × 32 level with a running
// lift, 60 enemy placements (all but the LEAPERs brought in at once, on the fixtures' animation programs, since
// the installation's executable has filler there), 60 pickups and 20 crates, the player walking
// a square and firing the autogun without pause (its ammunition and the player's health topped up
// every tick, so the level stays busy). One item is one tick; the enemies, their shots and the
// player's rounds stay in play throughout.
//
// Global allocations are counted over the timed ticks after a warm-up of 300 ticks: the goal is
// none in a steady-state tick.
// GCC 12 warns falsely (-Wrestrict) inside std::string in the test doubles at -O3.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "fixtures/enemy_ai_arena.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/started_scene.h"
#include "original/enemies/enemy_pool.h"
#include "original/enemies/spawn_entry.h"
#include "original/player/carried_loot.h"
#include "scene/scene.h"

#include "counted_allocations.h"
#include "counted_instructions.h"

namespace {

using namespace morvath;
using original::CarriedLoot;
using original::CarriedLootLayout;

constexpr std::uint8_t kLiftCycles = 0x40;  // keeps its return delay at both stops

struct BusyLevel {
    BusyLevel() {
        fixtures::GameDataOptions options;
        options.levelSide = 32;
        options.placements = 60;
        options.pickups = 60;
        options.objects = 20;
        fixtures::writeGameData(root, options);
        // A self-running lift that cycles between its stops for the whole run.
        fixtures::writeGameLevel(root, "111",
                                 fixtures::gameLevel("111", options)
                                     .lift({.column = 20, .row = 20, .width = 2, .depth = 2, .stop0 = 0, .stop1 = 16,
                                            .flags = kLiftCycles, .returnDelay = 1}));
        scene = fixtures::startScene(root, menus, modes);
        scene->mission.briefShowing = 0;

        const original::PlayerControlMemory mem = scene->image();
        const fixtures::EnemyPrograms programs(mem);
        const std::uint32_t placements = mem.read16(original::EnemyPoolLayout::kSpawnCount);
        const std::uint32_t table = mem.read32(original::EnemyPoolLayout::kSpawnTable);
        for (std::uint32_t e = 0; e < placements; ++e) {
            if (original::SpawnEntry(mem, table + 20 * e).kind() != 2) scene->enemies->spawnEnemy(e);
        }
        const CarriedLoot loot(mem);
        loot.setFlags(loot.flags() | CarriedLootLayout::kOwnsAutogun);
        topUp();
        scene->weapons.selectWeapon(3);
    }

    void topUp() {
        const CarriedLoot loot(scene->image());
        loot.setWord(CarriedLootLayout::kAutogunRounds, 100);
        loot.setWord(CarriedLootLayout::kAutogunClips, 9);
        loot.setHealth(100);
        scene->player.health = 100;
    }

    // A square walk: 40 ticks on each side.
    void step(std::uint64_t n) {
        topUp();
        scene->weapons.refreshRounds();
        if (n % 40 == 0) scene->playerYaw = (scene->playerYaw + 1024) & 4095;
        scene->fireHeld = true;
        scene->tick(1.0, 0.0, n % 80 < 40);
        scene->tickRules();
    }

    fixtures::TempRoot root;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    std::unique_ptr<Scene> scene;
};

void sceneTickBusyLevel(benchmark::State& state) {
    BusyLevel level;
    std::uint64_t n = 0;
    for (; n < 300; ++n) level.step(n);

    const std::uint64_t before = morvath::bench::heapAllocations.load();
    const std::uint64_t first = n;
    for (auto _ : state) {
        const bench::CountedInstructions counted;
        level.step(n++);
    }
    const std::uint64_t ticks = n - first;
    const double allocated = static_cast<double>(morvath::bench::heapAllocations.load() - before);

    state.SetItemsProcessed(static_cast<std::int64_t>(ticks));
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["allocations_per_tick"] = ticks == 0 ? 0.0 : allocated / static_cast<double>(ticks);
    state.counters["live_enemies"] = static_cast<double>(level.scene->enemies->activeEnemyList().size());
    state.counters["pickups"] = static_cast<double>(level.scene->pickups.activePickups().size());
    state.counters["shots"] = static_cast<double>(level.scene->enemies->shotCounter);
    state.counters["lifts"] = static_cast<double>(level.scene->logic.lifts.size());
}
BENCHMARK(sceneTickBusyLevel);
// A fixed count of ticks, for instruction counts under callgrind that compare between builds.
BENCHMARK(sceneTickBusyLevel)->Iterations(1000);

}  // namespace

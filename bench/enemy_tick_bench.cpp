// The enemy component's tick on a generated 64 × 64 level: the whole pool of 128 records live,
// mixed kinds (every creature kind, colonists and soldiers, a squad of four HANDLER allies and a
// few steam valves and flame jets), each with its task, through the component's real chains (the
// console state machines, movement, line tests and route searches, the grip). The player walks a
// circle through them so that they wake, hunt, pounce and lose him again; creatures that die are
// brought back now and then so that the pool stays full. One iteration is one tick.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "enemies/kelvarin_enemies.h"
#include "fixtures/enemy_ai_arena.h"
#include "fixtures/generated_level.h"
#include "fixtures/level_builder.h"
#include "fixtures/nme_bundle_writer.h"
#include "fixtures/temp_root.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/player/carried_loot.h"

namespace {

using morvath::KelvarinEnemies;
using morvath::PlayerPosition;
using morvath::fixtures::EnemyAiArena;
using morvath::fixtures::generatedLevel;
using namespace morvath::original;

constexpr int kSize = 64;
constexpr std::uint32_t kEnemies = EnemyRecordLayout::kPoolCount;
constexpr std::uint8_t kKinds[] = {1, 2, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19};
constexpr std::uint8_t kSoldier = 12;
constexpr int kAllies = 4;

// The grip overlays' frame groups and FINGERS.BND, so that a leaper may latch on.
void writeFingers(EnemyAiArena& arena, const morvath::fixtures::TempRoot& root) {
    using namespace morvath::fixtures;
    const std::vector<SpriteFramePixels> frames{{.width = 4, .height = 4, .indices = {}}};
    const SpriteSection a = rawSpriteSection(arena.mem, 0x2E5000, frames);
    const SpriteSection b = rawSpriteSection(arena.mem, 0x2E5100, frames);
    arena.mem.write32(morvath::EnemyComponentLayout::kFingersGroupA, a.group.group);
    arena.mem.write32(morvath::EnemyComponentLayout::kFingersGroupA + 4, a.group.program);
    arena.mem.write32(morvath::EnemyComponentLayout::kFingersGroupB, b.group.group);
    arena.mem.write32(morvath::EnemyComponentLayout::kFingersGroupB + 4, b.group.program);
    root.write("GameData/PS1/CD/NME/FINGERS.BND",
               NmeBundleWriter().palette(testPalette()).section(0, a.section).section(1, b.section).build());
}

void enemyTick(benchmark::State& state) {
    const bool arenaRules = state.range(0) != 0;
    morvath::fixtures::TempRoot root;
    EnemyAiArena arena(false, generatedLevel(kSize));
    const PlayerControlMemory mem = arena.mem;
    const std::vector<GridCell> cells = generatedLevel(kSize).cells();
    for (std::uint8_t kind = 1; kind <= 14; ++kind) arena.programs.walkThenStop(kind);
    writeFingers(arena, root);

    std::uint32_t seed = 4242;
    auto random = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    std::vector<std::uint8_t> taken(cells.size());
    std::vector<std::uint32_t> allies;
    while (arena.activeEnemies().size() < kEnemies) {
        const int column = static_cast<int>(random() % kSize), row = static_cast<int>(random() % kSize);
        const auto index = static_cast<std::size_t>(column + row * kSize);
        if (cells[index].type != cell_type::kOpen || taken[index]) continue;
        taken[index] = 1;
        const bool ally = allies.size() < kAllies;
        const std::uint8_t kind = ally ? kSoldier : kKinds[random() % std::size(kKinds)];
        const EnemyRecord e = arena.spawn({.kind = kind, .column = static_cast<std::uint8_t>(column),
                                           .row = static_cast<std::uint8_t>(row),
                                           .facing = static_cast<std::uint8_t>(random() % 8), .strength = 3,
                                           .hearing = 4000, .speed = static_cast<std::int16_t>(60 + random() % 60)});
        if (ally) allies.push_back(e.address());
        if (e.kind() >= 16) {  // hazards: a long cycle with a short pause
            e.setFarRange(90);
            e.setNearRange(30);
            e.setSpeed(10);
            e.setAiState(8);
        }
    }

    KelvarinEnemies enemies(mem, root.path());
    enemies.arenaRules = arenaRules;
    for (const std::uint32_t a : allies) enemies.makeHandler(a);
    const std::vector<std::uint32_t> roster = enemies.activeEnemyList();

    std::uint32_t ticks = 0;
    for (auto _ : state) {
        // The player walks a circle of radius 6000 round the level's centre (world 0, 0), a full
        // turn in 1024 ticks; every 256 ticks the dead creatures stand up again.
        const std::uint32_t angle = (ticks++ * 4) & 0xFFF;
        const std::int32_t sine = mem.readI16(layout::kSineTable + 2 * angle);
        const std::int32_t cosine = mem.readI16(layout::kSineTable + 2 * ((angle + 1024) & 0xFFF));
        const PlayerPosition p{static_cast<std::int16_t>(6000 * sine / 4096), 0, static_cast<std::int16_t>(6000 * cosine / 4096)};
        if (ticks % 256 == 0) {
            for (const std::uint32_t n : roster) {
                const EnemyRecord e(mem, n);
                if (e.health() <= 0 && e.kind() < 14) {
                    e.setHealth(40);
                    e.setAiState(EnemyAiState::Idle);
                    e.setRecoveryTimer(0);
                }
            }
            enemies.regenerateHandlers();
            for (const std::uint32_t a : allies) enemies.reviveHandler(a);
        }
        enemies.tickEnemies(p, 100);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEnemies);
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["enemy_steps_moved"] = static_cast<double>(enemies.enemiesMoved);
    state.counters["grips"] = static_cast<double>(enemies.gripLatches);
    state.counters["ally_shots"] = static_cast<double>(enemies.handlerShots);
    state.counters["hazard_shots"] = static_cast<double>(enemies.hazardShots);
}
BENCHMARK(enemyTick)->Arg(0)->Arg(1)->ArgName("arena_rules");

}  // namespace

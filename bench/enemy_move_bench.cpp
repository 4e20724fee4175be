// The enemy movement step on a generated 64 × 64 level: 128 live enemies (the whole pool) on
// open cells, each moved once per pass at walking speeds in random directions that change every
// 30 passes, so the walk keeps meeting walls, steps, ledges and other enemies. One item is one
// enemy's step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fixtures/enemy_room.h"
#include "fixtures/generated_level.h"
#include "original/enemies/enemy_movement.h"
#include "original/level/level_grid.h"

namespace {

using morvath::fixtures::EnemyRoom;
using morvath::fixtures::generatedLevel;
using namespace morvath::original;

constexpr int kSize = 64;
constexpr std::uint32_t kEnemies = EnemyRecordLayout::kPoolCount;

void moveEnemySteps(benchmark::State& state) {
    const bool crowd = state.range(0) != 0;
    EnemyRoom room(generatedLevel(kSize));
    const std::vector<GridCell> cells = generatedLevel(kSize).cells();
    const OriginalHook quiet = [](PlayerControlMemory&, std::uint32_t, std::uint32_t, std::uint32_t,
                                  std::uint32_t) -> PlayerControlResult { return 0; };

    std::uint32_t seed = 4242;
    auto random = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    std::vector<EnemyRecord> enemies;
    while (enemies.size() < kEnemies) {
        const int column = static_cast<int>(random() % kSize), row = static_cast<int>(random() % kSize);
        const GridCell& cell = cells[static_cast<std::size_t>(column + row * kSize)];
        if (cell.type != cell_type::kOpen || room.mem.read8(room.cell(column, row) + GridCellLayout::kOccupant) != 0) {
            continue;
        }
        const auto kind = static_cast<std::uint8_t>(2 + random() % 5);  // LEAPER .. WAR
        enemies.push_back(room.records.enemy({.kind = kind, .x = room.records.centreX(column),
                                              .y = static_cast<std::int16_t>(cell.floorHeight() + 32),
                                              .z = room.records.centreZ(row)}));
    }
    auto steer = [&] {
        for (const EnemyRecord& e : enemies) {
            e.setVelocityX(static_cast<std::int16_t>(static_cast<int>(random() % 241) - 120));
            e.setVelocityZ(static_cast<std::int16_t>(static_cast<int>(random() % 241) - 120));
        }
    };
    steer();

    std::vector<bool> visited(cells.size());
    const std::uint32_t table = room.cell(0, 0);
    std::uint32_t passes = 0;
    for (auto _ : state) {
        if (++passes % 30 == 0) {
            steer();
            for (const EnemyRecord& e : enemies) visited[(e.cell() - table) / GridCellLayout::kSize] = true;
        }
        for (const EnemyRecord& e : enemies) moveEnemy(room.mem, e.address(), quiet, crowd, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEnemies);
    // How much of the level the enemies covered (a check that they do not stand against walls).
    state.counters["cells_visited"] = static_cast<double>(std::count(visited.begin(), visited.end(), true));
}
BENCHMARK(moveEnemySteps)->Arg(0)->Arg(1)->ArgName("crowd");

}  // namespace

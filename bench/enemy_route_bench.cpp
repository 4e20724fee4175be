// Route searches across a 64 × 64 maze: corridors one cell wide between solid cells, every open
// cell reachable by exactly one path, so a search from one corner to the other visits most of the
// level. One item is one search (routeToPlayer with the start rule off and on, alternately).
// Global allocations are counted while the searches run: after the first search has grown the
// buffers, a search allocates nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "enemies/tick/enemy_routes.h"
#include "fixtures/enemy_ai_arena.h"
#include "fixtures/level_builder.h"
#include "original/image/image_layout.h"
#include "original/player/player_movement.h"

#include "counted_allocations.h"

namespace {

using morvath::EnemyRoutes;
using morvath::fixtures::EnemyAiArena;
using morvath::fixtures::LevelBuilder;
using namespace morvath::original;

constexpr int kSize = 64;

// A perfect maze on the odd columns and rows (1..61), carved depth first with a fixed seed.
std::vector<std::string> mazeRows() {
    std::vector<std::string> rows(kSize, std::string(kSize, 'X'));
    std::uint32_t seed = 2024;
    auto random = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    std::vector<std::pair<int, int>> stack{{1, 1}};
    rows[1][1] = '.';
    while (!stack.empty()) {
        const auto [x, z] = stack.back();
        std::pair<int, int> options[4];
        int count = 0;
        for (const auto& [dx, dz] : {std::pair{2, 0}, std::pair{-2, 0}, std::pair{0, 2}, std::pair{0, -2}}) {
            const int nx = x + dx, nz = z + dz;
            if (nx > 0 && nz > 0 && nx < kSize - 2 && nz < kSize - 2 && rows[nz][nx] == 'X') options[count++] = {nx, nz};
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const auto [nx, nz] = options[random() % count];
        rows[(z + nz) / 2][(x + nx) / 2] = '.';
        rows[nz][nx] = '.';
        stack.push_back({nx, nz});
    }
    return rows;
}

void routeAcrossMaze(benchmark::State& state) {
    EnemyAiArena arena(false, LevelBuilder().legend('X', {.type = 20}).grid(mazeRows()));
    const PlayerControlMemory mem = arena.mem;
    const SineTableCopy sine = imageSineTable(mem);
    EnemyRoutes routes(mem, sine);
    auto& records = arena.room.records;
    // Enemies in three corners, the player in the far corner and the middle in turn.
    const std::uint32_t enemies[] = {
        records.enemy({.x = records.centreX(1), .z = records.centreZ(1)}).address(),
        records.enemy({.x = records.centreX(61), .z = records.centreZ(1)}).address(),
        records.enemy({.x = records.centreX(1), .z = records.centreZ(61)}).address(),
    };
    const std::pair<int, int> players[] = {{61, 61}, {31, 31}, {61, 1}, {1, 61}};

    std::uint64_t searches = 0, routed = 0;
    const std::uint64_t before = morvath::bench::heapAllocations.load();
    for (auto _ : state) {
        const auto [column, row] = players[searches % std::size(players)];
        mem.write16(layout::kPlayerPosition, static_cast<std::uint16_t>(records.centreX(column)));
        mem.write16(layout::kPlayerPosition + 4, static_cast<std::uint16_t>(records.centreZ(row)));
        const bool ok = routes.routeToPlayer(enemies[searches % std::size(enemies)], searches % 2 == 1, false);
        routed += ok ? 1 : 0;
        ++searches;
        benchmark::DoNotOptimize(ok);
    }
    const std::uint64_t allocated = morvath::bench::heapAllocations.load() - before;
    state.SetItemsProcessed(static_cast<std::int64_t>(searches));
    state.counters["routes_per_second"] = benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate);
    state.counters["routed"] = static_cast<double>(routed);
    // The first search grows the three buffers; every later one must add nothing.
    state.counters["allocations_after_first"] = static_cast<double>(allocated > 3 ? allocated - 3 : 0);
    if (allocated > 3) state.SkipWithError("route searches allocated");
}
BENCHMARK(routeAcrossMaze);

}  // namespace

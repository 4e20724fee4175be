// The player's movement step on a generated 64 × 64 level: open floors at three heights, walls,
// ramps, half steps and a few slides and damaging floors, walked at running speed with a slowly
// turning yaw (so the walk keeps meeting walls, steps and ramps).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/generated_level.h"
#include "fixtures/level_builder.h"
#include "fixtures/sine_table.h"
#include "original/player/player_movement.h"

namespace {

using morvath::fixtures::LevelBuilder;
using namespace morvath::original;

LevelBuilder generatedLevel() {
    LevelBuilder level;
    level.legend('h', {.floor = 4}).legend('H', {.floor = 8, .ceiling = 56}).grid(morvath::fixtures::generatedLevelRows());
    return level;
}

void playerMoveWithWorldSteps(benchmark::State& state) {
    auto loaded = generatedLevel().load();
    LevelGrid grid = loaded.grid();
    const auto sine = morvath::fixtures::sineTableValues();

    WorldPlayerState player;
    player.offsetX = player.offsetZ = 64 * 256;
    player.x = player.z = 256;  // the centre of cell (32, 32)
    player.cellIndex = 32 + 32 * 64;
    player.angleC = 2048;
    player.vz = 144;
    std::uint64_t reports = 0;
    const WorldEventCallback callback = [&reports](std::uint32_t, std::uint32_t, std::uint32_t, WorldPlayerState&,
                                                   LevelGrid&) { ++reports; };

    std::vector<bool> visited(grid.cells.size());
    std::uint16_t yaw = 0;
    std::uint32_t turn = 37, steps = 0, seed = 99;
    for (auto _ : state) {
        // A new turning rate every 50 steps, so the walk wanders over the level.
        if (++steps % 50 == 0) {
            seed = seed * 1664525u + 1013904223u;
            turn = (seed >> 20) % 161;
        }
        yaw = static_cast<std::uint16_t>((yaw + turn - 80) & 4095);
        player.angleB = yaw;
        playerMoveWithWorld(player, grid, sine, callback);
        benchmark::DoNotOptimize(player);
        if (player.cellIndex < visited.size()) visited[player.cellIndex] = true;
    }
    benchmark::DoNotOptimize(reports);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    // How much of the level the walk covered (a check that it does not stand against one wall).
    state.counters["cells_visited"] = static_cast<double>(std::count(visited.begin(), visited.end(), true));
}
BENCHMARK(playerMoveWithWorldSteps);

}  // namespace

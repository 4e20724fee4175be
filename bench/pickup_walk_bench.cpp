// Speed of one pickup tick: a full pool of 128 pickups on a generated 64 × 64 level, every one
// launched and sliding, walked by updatePickups with the player out of reach (so each is moved,
// tested and drawn), as the pickup component runs it every tick.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "fixtures/generated_level.h"
#include "fixtures/pickup_yard.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/pickups/pickup_record.h"
#include "original/pickups/pickup_update.h"

namespace {

using namespace morvath;
using original::PlayerControlMemory;

void BM_UpdatePickups128(benchmark::State& state) {
    const fixtures::PickupYard yard(fixtures::generatedLevel(64));
    const PlayerControlMemory mem = yard.mem;

    std::uint32_t s = 12345;
    const auto next = [&](std::int32_t lo, std::int32_t hi) {
        s = s * 1664525u + 1013904223u;
        return static_cast<std::int16_t>(lo + static_cast<std::int32_t>((s >> 8) % static_cast<std::uint32_t>(hi - lo + 1)));
    };
    for (int n = 0; n < 128; ++n) {
        yard.place({.kind = static_cast<std::uint8_t>(n % 26),
                    .column = 1 + n % 62,
                    .row = 1 + (n * 7) % 62,
                    .vx = next(-31, 31),
                    .vy = next(8, 64),
                    .vz = next(-31, 31),
                    .bounce = 32});
    }
    yard.setPlayer(0x4000, 0, 0x4000);

    // What a tick changes, restored before every tick so each measures the same flight.
    const std::uint32_t pool = original::PickupPoolLayout::kPool;
    const std::vector<std::uint8_t> saved(mem.data + pool, mem.data + pool + 128 * 48);
    const original::OriginalHook nothing = [](PlayerControlMemory&, std::uint32_t, std::uint32_t, std::uint32_t,
                                              std::uint32_t) -> original::PlayerControlResult { return 0; };
    for (auto _ : state) {
        std::memcpy(mem.data + pool, saved.data(), saved.size());
        original::updatePickups(mem, yard.task, nothing);
        benchmark::DoNotOptimize(mem.data[pool]);
    }
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdatePickups128);

}  // namespace

// Speed of one autogun trigger pull followed by one projectile tick, against 128 enemies spread
// over the firing range in front of the player (the autogun measures and sorts every one of them),
// with shot attribution off (campaign) and on (the wave modes). The image is put back to the same
// state before every iteration, outside the timing.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "enemies/weapons/weapon_table.h"
#include "fixtures/firing_range.h"
#include "original/image/image_layout.h"

namespace {

using namespace morvath;
namespace layout = original::layout;

struct Range {
    std::uint32_t offset, size;
};
constexpr Range kTouched[] = {
    {layout::kProjectilePositions, 128 * 8}, {layout::kProjectileVelocities, 128 * 8},
    {layout::kProjectilePool, 128 * 44},     {layout::kProjectileActiveHead, 12},
    {layout::kEnemyPool, 128 * 208},         {layout::kRandomState, 24},
    {layout::kCarriedLoot, 50},              {layout::kEnemyActiveHead, 8},
};

void autogunAgainst128Enemies(benchmark::State& state) {
    fixtures::FiringRange range(fixtures::LevelBuilder().size(32, 32));
    range.enemies->arenaRules = state.range(0) != 0;
    for (int i = 0; i < 128; ++i) {
        const auto ahead = static_cast<std::int16_t>(600 + 300 * (i / 16));
        const auto side = static_cast<std::int16_t>(-1200 + 160 * (i % 16));
        range.enemyAhead(ahead, side, 20000);
    }
    range.setAmmunition(kWeaponTable[kAutogun].roundsWord, 500);
    std::vector<std::vector<std::uint8_t>> saved;
    for (const Range& r : kTouched) {
        saved.emplace_back(r.size);
        range.mem.readBytes(r.offset, saved.back());
    }
    std::uint64_t shots = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < std::size(kTouched); ++i) range.mem.writeBytes(kTouched[i].offset, saved[i]);
        range.enemies->shotIds.clear();
        range.enemies->hitShots.clear();
        state.ResumeTiming();
        shots += range.fire(kAutogun) ? 1 : 0;
        range.enemies->tickProjectiles();
    }
    state.counters["shots"] = static_cast<double>(shots);
    state.counters["enemy hits"] = range.enemies->enemyHits;
}
BENCHMARK(autogunAgainst128Enemies)->Arg(0)->Arg(1)->ArgName("attribution");

}  // namespace

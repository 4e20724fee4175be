// Speed of one projectile flight pass: 128 live projectiles of mixed types on a generated level
// with enemies on the active list, swept as the enemy component runs it each tick.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "fixtures/combat_records.h"
#include "fixtures/level_builder.h"
#include "fixtures/sine_table.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_flight.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_runtime.h"

namespace {

using namespace morvath;
using original::PlayerControlMemory;

// Image ranges one pass changes, restored before every pass so each measures the same 128.
struct Range {
    // Both in bytes; the offset counts from mem.data.
    std::uint32_t offset, size;
};
// The saved copies are matched to these entries by index. Record counts here must agree with the
// setup below: 128 projectiles and 16 enemies. A pass's writes outside these ranges would carry
// over into the next pass.
constexpr Range kTouched[] = {
    {original::layout::kProjectilePositions, 128 * 8},
    {original::layout::kProjectileVelocities, 128 * 8},
    {original::layout::kProjectilePool, 128 * 44},
    {original::layout::kProjectileActiveHead, 12},
    {original::layout::kEnemyPool, 16 * 208},
    {original::layout::kRandomState, 24},
    {original::layout::kCarriedLoot, 50},
};

// The fixed seed gives every run the same shots, so timings stay comparable.
struct Lcg {
    std::uint32_t s = 12345;
    std::int32_t next(std::int32_t lo, std::int32_t hi) {
        s = s * 1664525u + 1013904223u;
        // Both bounds are inclusive and lo must not exceed hi: next(-8, 8) takes a remainder of 0
        // to 16 and returns -8 to 8. The shift drops the low bits, which repeat after short cycles
        // in a generator that wraps at a power of two.
        return lo + static_cast<std::int32_t>((s >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    }
};

void BM_UpdateProjectiles128(benchmark::State& state) {
    // 32 × 32 cells with a pillar every few cells and a raised floor here and there.
    std::vector<std::string> rows(32, std::string(32, '.'));
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c) {
            // The wall test comes first, so a border cell such as row 0, column 11 stays a wall
            // although its sum is divisible by 11. Inner pillars stand at rows and columns 3, 10,
            // 17 and 24.
            if (r == 0 || c == 0 || r == 31 || c == 31 || (r % 7 == 3 && c % 7 == 3)) rows[r][c] = 'X';
            else if ((r + c) % 11 == 0) rows[r][c] = 'h';
        }
    }
    auto level = fixtures::LevelBuilder().legend('h', fixtures::CellSpec{.floor = 4}).grid(rows).load();
    const PlayerControlMemory mem = level.mem();
    fixtures::writeSineTable(mem);
    fixtures::CombatRecords records(mem);

    Lcg rng;
    for (int i = 0; i < 16; ++i) {
        // Rows and columns are 2, 9, 16 and 23, never a pillar or border cell; i = 5 lands on
        // column 9, row 9.
        records.enemy({.kind = 11,
                       .x = records.centreX(2 + (i % 4) * 7),
                       .z = records.centreZ(2 + (i / 4) * 7),
                       .health = 30000});
    }
    // type, count, speed range, life
    struct Mix {
        std::uint8_t type;
        int count;
        // Limit on each horizontal axis: vx and vz are drawn separately from -speed to speed.
        std::int16_t speed;
        // Goes to setBounce; the life fields are 200 for every shot.
        std::int16_t bounce;
    } mix[] = {{0, 10, 300, 0},  {1, 10, 300, 0}, {2, 10, 400, 0},  {4, 10, 400, 0}, {3, 8, 40, 0},
               {5, 16, 60, 0},   {13, 16, 30, 16}, {12, 8, 30, 16}, {19, 8, 30, 16}, {6, 8, 0, 40},
               {17, 4, 0, 0},    {18, 4, 0, 0},    {14, 4, 20, 0},  {16, 4, 20, 0},  {22, 8, 20, 0}};
    int made = 0;
    for (const auto& m : mix) {
        for (int k = 0; k < m.count; ++k, ++made) {
            // Braced initialisers run in order, so the draws go x, y, z, vx, vy, vz. Type 6 skips
            // the vy draw, so changing a row's type or count can shift the values of all later
            // shots.
            auto shot = records.projectile({.type = m.type,
                                            .x = static_cast<std::int16_t>(rng.next(-7000, 7000)),
                                            .y = static_cast<std::int16_t>(rng.next(200, 1200)),
                                            .z = static_cast<std::int16_t>(rng.next(-7000, 7000)),
                                            .vx = static_cast<std::int16_t>(rng.next(-m.speed, m.speed)),
                                            .vy = static_cast<std::int16_t>(m.type == 6 ? -10 : rng.next(-8, 8)),
                                            .vz = static_cast<std::int16_t>(rng.next(-m.speed, m.speed)),
                                            .damage = 16,
                                            .life = 200,
                                            .initialLife = 200});
            shot.setBounce(m.bounce);
            original::linkProjectileRecord(mem, shot.address());
        }
    }
    if (made != 128) state.SkipWithError("the mix must make 128 projectiles");
    mem.write8(original::ProjectileFlightLayout::kRenderGate, original::ProjectileFlightLayout::kObjectsMove);
    // 0x4000 is 16384, while shots start within 7000 of the origin on x and z.
    mem.write16(original::layout::kPlayerPosition, 0x4000);  // far from every shot

    std::vector<std::vector<std::uint8_t>> saved;
    // Taken only after every shot is linked, so a restore brings back the full population.
    for (const Range& r : kTouched) saved.emplace_back(mem.data + r.offset, mem.data + r.offset + r.size);

    const original::OriginalHook inner = [](PlayerControlMemory&, std::uint32_t, std::uint32_t, std::uint32_t,
                                            std::uint32_t) -> original::PlayerControlResult { return 0; };
    const original::OriginalHook chain = original::withProjectileRuntime(inner);
    constexpr std::uint32_t kDummyTask = 0x351900;

    for (auto _ : state) {
        for (std::size_t i = 0; i < std::size(kTouched); ++i) {
            // This copy of about 11 KB is inside the timed loop and counts towards the result.
            std::memcpy(mem.data + kTouched[i].offset, saved[i].data(), kTouched[i].size);
        }
        original::updateProjectiles(mem, kDummyTask, chain, true, {});
        benchmark::DoNotOptimize(mem.data[original::layout::kProjectileActiveHead]);
    }
    // One iteration is one pass, so the rate is passes per second.
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateProjectiles128);

}  // namespace

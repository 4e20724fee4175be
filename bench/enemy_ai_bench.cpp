// One AI tick of the whole enemy pool on a generated 64 × 64 level: 128 enemies of every kind
// with a task routine (the general kinds, eggs, Queens and colonists) on open cells, each task
// run once per pass through the component's chain, while the player walks a circle through them
// so that they wake, hunt, attack, lose him and find him again. A stand-in for the enemy
// component answers the moves with the real movement step and the lines and paths cheaply (a
// line within 6000 units is clear; a path leads straight at the player). Animations run programs
// that fire and stop after a few frames. One item is one enemy's tick.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "fixtures/enemy_ai_arena.h"
#include "fixtures/generated_level.h"
#include "original/combat/combat_routines.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_kinds.h"
#include "original/enemies/enemy_movement.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/runtime/native_routine_runner.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace {

using morvath::fixtures::EnemyAiArena;
using morvath::fixtures::generatedLevel;
using namespace morvath::original;

constexpr int kSize = 64;
constexpr std::uint32_t kEnemies = EnemyRecordLayout::kPoolCount;
constexpr std::uint8_t kKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

class BenchComponent final : public NativeRoutineRunner {
public:
    explicit BenchComponent(PlayerControlMemory mem) : mem_(mem) {}

    PlayerControlResult runNativeRoutine(std::uint32_t routine, std::uint32_t a0, std::uint32_t,
                                         std::uint32_t a2) override {
        switch (routine) {
            case kRoutineMoveEnemy: moveEnemy(mem_, a0, quiet_, false, false); return 0;
            case kRoutineLineOfSightFar:
            case kRoutineLineOfSightNear: return a2 < 6000 ? kResultTrue : 0;
            case kRoutineFindPathA:
            case kRoutineFindPathB:
            case kRoutineFindPathRegroup:
            case kRoutineFindPathC: return pathToPlayer(a0);
            case kRoutineReadDifficulty: return 1;
            default: return 0;
        }
    }

private:
    PlayerControlResult pathToPlayer(std::uint32_t record) {
        const EnemyRecord r(mem_, record);
        r.setTargetX(mem_.readI16(layout::kPlayerPosition));
        r.setTargetY(0);
        r.setTargetZ(mem_.readI16(layout::kPlayerPosition + 4));
        measureTargetRange(mem_, record);
        r.setTargetBearing(static_cast<std::uint16_t>(bearingBetween(mem_, record, record + EnemyRecordLayout::kTargetX)));
        return kResultTrue;
    }

    PlayerControlMemory mem_;
    OriginalHook quiet_ = [](PlayerControlMemory&, std::uint32_t, std::uint32_t, std::uint32_t,
                             std::uint32_t) -> PlayerControlResult { return 0; };
};

void enemyAiTick(benchmark::State& state) {
    const bool spawning = state.range(0) != 0;
    EnemyAiArena arena(spawning, generatedLevel(kSize));
    const PlayerControlMemory mem = arena.mem;
    const std::vector<GridCell> cells = generatedLevel(kSize).cells();
    for (std::uint8_t kind : kKinds) arena.programs.walkThenStop(kind);

    std::uint32_t seed = 4242;
    auto random = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    std::vector<std::uint8_t> taken(cells.size());
    while (arena.activeEnemies().size() < kEnemies) {
        const int column = static_cast<int>(random() % kSize), row = static_cast<int>(random() % kSize);
        const auto index = static_cast<std::size_t>(column + row * kSize);
        if (cells[index].type != cell_type::kOpen || taken[index]) continue;
        taken[index] = 1;
        const std::uint8_t kind = kKinds[random() % std::size(kKinds)];
        arena.spawn({.kind = kind, .column = static_cast<std::uint8_t>(column), .row = static_cast<std::uint8_t>(row),
                     .facing = static_cast<std::uint8_t>(random() % 8), .strength = 3,
                     .hearing = 4000, .speed = static_cast<std::int16_t>(60 + random() % 60)});
    }
    std::vector<std::uint32_t> tasks;
    for (std::uint32_t task : arena.activeTasks()) {
        if (TaskRecord(mem, task).owner() != 0) tasks.push_back(task);
    }

    BenchComponent component(mem);
    const OriginalHook chain = morvath::fixtures::enemyAiChain(innermostHook(component), spawning);
    std::uint32_t passes = 0;
    for (auto _ : state) {
        // The player walks a circle of radius 6000 round the level's centre (world 0, 0), a full
        // turn in 1024 passes; now and then an enemy is hurt.
        const std::uint32_t angle = (passes++ * 4) & 0xFFF;
        const std::int32_t sine = mem.readI16(layout::kSineTable + 2 * angle);
        const std::int32_t cosine = mem.readI16(layout::kSineTable + 2 * ((angle + 1024) & 0xFFF));
        mem.write16(layout::kPlayerPosition, static_cast<std::uint16_t>(6000 * sine / 4096));
        mem.write16(layout::kPlayerPosition + 4, static_cast<std::uint16_t>(6000 * cosine / 4096));
        if (passes % 32 == 0) enemyHurt(mem, TaskRecord(mem, tasks[random() % tasks.size()]).owner());
        for (std::uint32_t task : tasks) {
            PlayerControlMemory view = mem;
            chain(view, TaskRecord(mem, task).routine(), task, 0, 0);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(tasks.size()));
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
    std::uint32_t attacking = 0;
    for (std::uint32_t task : tasks) {
        attacking += EnemyRecord(mem, TaskRecord(mem, task).owner()).aiState() == 5 ? 1 : 0;
    }
    state.counters["attacking_at_end"] = attacking;
}
BENCHMARK(enemyAiTick)->Arg(0)->Arg(1)->ArgName("spawning");

}  // namespace

// Arbitrary bytes as a level definition (one the level file reader accepts) placed at 0x100000:
// after the level routines, the level's spawn table is installed into a fresh enemy pool and every
// enemy it created walks, turns and looks a few steps over the cells the level produced.
// Everything either finishes or throws "Mapped game data address outside buffer".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "fuzz_image.h"
#include "level_definition_input.h"
#include "original/enemies/enemy_kinds.h"
#include "original/enemies/enemy_movement.h"
#include "original/enemies/enemy_perception.h"
#include "original/enemies/enemy_pool.h"
#include "original/enemies/enemy_runtime.h"
#include "original/image/image_layout.h"
#include "original/level/level_loading.h"
#include "original/runtime/mapped_task_scheduler.h"
#include "original/runtime/routine_ids.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!morvath::fuzz::readerAccepts(data, size)) return 0;
    using namespace morvath::original;
    static morvath::fuzz::FuzzImage image;
    PlayerControlMemory mem = image.fresh();
    morvath::fuzz::placeLevelDefinition(mem, data, size);
    const OriginalHook innermost = morvath::fuzz::answerNothing();
    try {
        morvath::fuzz::runLevelRoutines(mem);

        // What the enemy component's level set-up writes first.
        mem.write32(layout::kEnemyPoolBase, layout::kEnemyPool);
        mem.write32(layout::kTaskPoolBase, layout::kTaskPool);
        for (std::uint32_t k = 0; k < 256; ++k) mem.write16(EnemyPoolLayout::kKindSubstitutionTable + 2 * k, static_cast<std::uint16_t>(k));
        for (const std::uint32_t slot : kEnemyKindSlots) mem.write32(slot, 0x31F000);
        mem.write16(layout::kVisibilityMask, 0xFFFF);
        mem.write16(layout::kDifficulty, 2);
        // The layers are fixed tables: one chain serves every input.
        static const OriginalHook chain = withEnemyRuntime(withMappedTaskScheduler(morvath::fuzz::answerNothing()));
        chain(mem, kRoutineTaskInit, 0, 0, 0);
        chain(mem, kRoutineSetupLevelSpawns, 0, 0, 0);

        const auto enemies = enemyList(mem, EnemyPoolLayout::kActiveHead);
        for (std::uint16_t step = 0; step < 8; ++step) {
            for (const std::uint32_t e : enemies) {
                const EnemyRecord r(mem, e);
                r.setVelocityX(static_cast<std::int16_t>((step * 97 + r.index() * 31) % 601 - 300));
                r.setVelocityZ(static_cast<std::int16_t>((step * 53 + r.index() * 17) % 601 - 300));
                moveEnemy(mem, e, innermost, (step & 1) != 0, (step & 2) != 0);
                chain(mem, kRoutineTurnEnemyToward, e, step * 700u, 0);
                chain(mem, kRoutineUpdateEnemyFacing, e, 0, 0);
                chain(mem, kRoutineTargetZoneWaypoint, e, 0, 0);
                chain(mem, kRoutineEnemySeesPlayer, e, 0, 0);
                chain(mem, kRoutineEnemyHearsPlayer, e, 0, 0);
            }
        }
    } catch (const std::out_of_range&) {
    }
    return 0;
}

// Arbitrary bytes as a level definition (one the level file reader accepts) placed at 0x100000:
// after the level routines, the level's pickups are populated into a fresh pool (campaign first,
// then again under the mode rules with their relocation), launched, walked by the player, dropped
// by enemies carrying every placement entry and drawn. Everything either finishes or throws
// std::out_of_range (the accessors, a full pool); in particular the relocation never draws for
// ever.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "fuzz_image.h"
#include "level_definition_input.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_loading.h"
#include "original/pickups/pickup_drawing.h"
#include "original/pickups/pickup_motion.h"
#include "original/pickups/pickup_pool.h"
#include "original/pickups/pickup_population.h"
#include "original/pickups/pickup_record.h"
#include "original/pickups/pickup_update.h"
#include "original/pickups/triggered_drop.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"

namespace {

using namespace morvath::original;

// Copies the addresses out of the linked list, so callers can change or unlink records while
// looping. A zero link ends the walk, and the cap of 128 ends it even when the links form a cycle.
std::vector<std::uint32_t> activeList(PlayerControlMemory mem) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t r = mem.read32(PickupPoolLayout::kActiveHead); r != 0 && out.size() < 128;
         r = PickupRecordView(mem, r).next()) {
        out.push_back(r);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!morvath::fuzz::readerAccepts(data, size)) return 0;
    static morvath::fuzz::FuzzImage image;
    PlayerControlMemory mem = image.fresh();
    morvath::fuzz::placeLevelDefinition(mem, data, size);
    const OriginalHook nothing = morvath::fuzz::answerNothing();
    // The pickup component's load handler: the two population routines run directly.
    const OriginalHook population = [](PlayerControlMemory& m, std::uint32_t routine, std::uint32_t a0,
                                       std::uint32_t a1, std::uint32_t) -> PlayerControlResult {
        // The pool reset reaches the population code only through this hook, so leaving a routine
        // out here would silently skip it. Other routine ids do nothing and answer 0.
        if (routine == kRoutinePopulateLevelPickups) populateLevelPickups(m, a0, static_cast<std::uint16_t>(a1));
        if (routine == kRoutineResetPickupPlacement) resetPickupPlacement(m);
        return 0;
    };
    const GeometryHook geometry = [](PlayerControlMemory&, std::uint32_t, std::span<const std::uint32_t>) {
        return std::uint32_t{0};
    };
    // A throw may leave the image half written; fresh() puts it back before the next input.
    // Exceptions other than std::out_of_range escape and count as findings.
    try {
        morvath::fuzz::runLevelRoutines(mem);
        // Set after the level routines, so these values stand whatever the routines wrote there.
        mem.write32(PickupPoolLayout::kPoolBase, PickupPoolLayout::kPool);
        mem.write8(layout::kRenderGate, 1);
        mem.write16(layout::kVisibilityMask, 0xFFFF);
        RandomState(mem).reset();
        resetPickupPool(mem, population);

        // The second reset runs with both mode bytes set. The first is cleared again afterwards,
        // so the ticks and drops below run without it.
        mem.write8(layout::kNonCampaignModeFlag, 1);
        mem.write8(layout::kNonCampaignModeCompanion, 1);
        resetPickupPool(mem, population);
        mem.write8(layout::kNonCampaignModeFlag, 0);

        std::uint16_t step = 0;
        for (const std::uint32_t r : activeList(mem)) {
            const PickupRecordView p(mem, r);
            // Spreads the speeds over -300 to 300 without randomness: step 0 gives -300 on both
            // axes, step 1 gives -203 here and -247 for z.
            p.setVelocityX(static_cast<std::int16_t>((step * 97) % 601 - 300));
            p.setVelocityZ(static_cast<std::int16_t>((step * 53) % 601 - 300));
            p.setVelocityY(64);
            p.setBounce(32);
            p.setGraphic(1);
            ++step;
        }
        for (int tick = 0; tick < 24; ++tick) {
            // Read again each tick, since an update can change which pickups are active.
            const std::vector<std::uint32_t> list = activeList(mem);
            if (!list.empty()) {
                // Takes the pickups in turn: with 5 active, tick 7 picks index 2. The player is
                // then put exactly on it, so the update that follows sees them at the same
                // position.
                const PickupRecordView p(mem, list[tick % list.size()]);
                mem.write16(layout::kPlayerPosition, static_cast<std::uint16_t>(p.x()));
                mem.write16(layout::kPlayerPosition + 2, static_cast<std::uint16_t>(p.y()));
                mem.write16(layout::kPlayerPosition + 4, static_cast<std::uint16_t>(p.z()));
                drawPickup(mem, p.address(), geometry);
            }
            updatePickups(mem, PickupPoolLayout::kPool + 0x3000, nothing);
        }

        const std::uint16_t entries = mem.read16(PickupPoolLayout::kPlacementCount);
        const EnemyRecord enemy(mem, layout::kEnemyPool);
        // The count comes from the image, so it is capped: at most 64 entries with three drops
        // each, 192 calls. One enemy record is reused for all of them.
        for (std::uint32_t n = 0; n < std::min<std::uint32_t>(entries, 64); ++n) {
            enemy.setDropEntry(static_cast<std::uint8_t>(n));
            // Runs through 0 to 8.
            enemy.setHeadingOctant(static_cast<std::uint8_t>(n % 9));
            enemy.setX(static_cast<std::int16_t>(n * 300));
            // The cast to signed comes before the negation, so entry 63 gives -12600, which still
            // fits 16 bits.
            enemy.setZ(static_cast<std::int16_t>(-static_cast<std::int32_t>(n) * 200));
            for (int death = 0; death < 3; ++death) dropTriggeredPickup(mem, enemy.address());
        }
        // Moves whatever is still active once more, including pickups the drops have just added.
        for (const std::uint32_t r : activeList(mem)) movePickup(mem, r, nothing);
    } catch (const std::out_of_range&) {
    }
    return 0;
}

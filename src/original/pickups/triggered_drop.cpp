/*
 * Counts an enemy's placement entry and, once the limit is met, turns a free pool record into a
 * launched pickup. The early exits all come before the record is taken, so none of them costs the
 * pool a record. The record is then filled from the entry, the enemy's position and the level
 * grid, given a random speed, and linked into the active list last, when its fields are in place.
 * The order of the random draws decides which one each axis gets.
 */
#include "original/pickups/triggered_drop.h"

#include <algorithm>
#include <stdexcept>

#include "original/enemies/enemy_record.h"
#include "original/level/level_grid.h"
#include "original/pickups/pickup_pool.h"
#include "original/pickups/pickup_record.h"
#include "original/runtime/random_state.h"

namespace morvath::original {
namespace {

using PL = PickupPoolLayout;

constexpr std::int16_t kDropHeight = 512;   // above the floor under the enemy
constexpr std::int16_t kLaunchSpeed = 64;   // upwards
constexpr std::int16_t kLaunchBounce = 32;

// A launch speed along a facing axis: 16..31 forwards, -31..-16 backwards, one draw each.
std::int16_t forwards(PlayerControlMemory mem) { return static_cast<std::int16_t>((nextRandom(mem) & 15) | 16); }
// A draw of 0 gives -16 and a draw of 15 gives -31.
std::int16_t backwards(PlayerControlMemory mem) {
    return static_cast<std::int16_t>(-static_cast<std::int32_t>(nextRandom(mem) & 15) - 16);
}
std::int16_t jitter(std::uint32_t random) { return static_cast<std::int16_t>(static_cast<std::int32_t>(random & 15) - 8); }

}  // namespace

void dropTriggeredPickup(PlayerControlMemory mem, std::uint32_t enemy) {
    if (mem.read16(PL::kPlacementCount) == 0) return;
    const EnemyRecord e(mem, enemy);
    const PickupPlacementView entry = PickupPlacementView::entry(mem, mem.read32(PL::kPlacementTable), e.dropEntry());
    // With a limit of 3, counts 0 and 1 become 1 and 2 and stop below; count 2 becomes 3 and
    // drops, and 3 stays 3 and drops again. A limit of 0 drops at the first call.
    const std::uint8_t count = std::min(entry.limit(), static_cast<std::uint8_t>(entry.counter() + 1));
    if (count != entry.limit()) {
        entry.setCounter(count);
        return;
    }
    // The console raises the count before it finds the pool empty; checked first here, so a
    // failed drop leaves the entry as it was.
    if (mem.read32(PL::kFreeHead) == 0) {
        throw std::out_of_range("Original triggered drop requires a nonempty pickup pool");
    }
    entry.setCounter(count);
    const PickupRecordView r(mem, takeFreePickupRecord(mem));

    const std::uint8_t kind = pickup_kind::placedKind(entry.kind());
    r.setKind(kind);
    r.setAmountA(entry.amountA());
    r.setAmountB(entry.amountB());
    r.setX(e.x());
    r.setZ(e.z());
    const ImageGrid g(mem);
    // Grid positions come from the record, so its x and z have to be set first; shifted down by
    // kCellShift they pick the cell.
    const std::uint32_t gx = g.gridX(r.x());
    const std::uint32_t gz = g.gridZ(r.z());
    r.setY(static_cast<std::int16_t>(pickupSurfaceHeight(mem, gx, gz, false) + kDropHeight));
    r.setCell(g.cellAddress(gx >> kCellShift, gz >> kCellShift));

    switch (e.headingOctant()) {  // x first, one draw per moving axis
        case 0: r.setVelocityX(0); r.setVelocityZ(backwards(mem)); break;
        case 1: r.setVelocityX(forwards(mem)); r.setVelocityZ(backwards(mem)); break;
        case 2: r.setVelocityX(forwards(mem)); r.setVelocityZ(0); break;
        case 3: r.setVelocityX(forwards(mem)); r.setVelocityZ(forwards(mem)); break;
        case 4: r.setVelocityX(0); r.setVelocityZ(forwards(mem)); break;
        case 5: r.setVelocityX(backwards(mem)); r.setVelocityZ(forwards(mem)); break;
        case 6: r.setVelocityX(backwards(mem)); r.setVelocityZ(0); break;
        case 7: r.setVelocityX(backwards(mem)); r.setVelocityZ(backwards(mem)); break;
        default: break;  // any other octant keeps what the record held
    }
    // Jitter is added to the facing speed: 16 to 31 becomes 8 to 38, and a still axis gets -8 to
    // 7. Octant 1 thus uses four draws in all, octant 0 three.
    r.setVelocityX(static_cast<std::int16_t>(r.velocityX() + jitter(nextRandom(mem))));
    const std::uint32_t zJitter = nextRandom(mem);
    r.setVelocityY(kLaunchSpeed);
    r.setBounce(kLaunchBounce);
    for (std::uint32_t axis = 0; axis < 3; ++axis) r.setAngle(axis, 0);
    r.setVelocityZ(static_cast<std::int16_t>(r.velocityZ() + jitter(zJitter)));
    r.setGraphic(pickupKindGraphic(mem, kind));
    linkActivePickup(mem, r.address());
}

}  // namespace morvath::original

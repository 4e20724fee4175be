/*
 * Turns the level's placement entries into active pickup records, then prepares the per-record
 * tables and, under the mode rules, scatters part of the active list over waypoints. Population
 * must come first, because the second step walks the list it builds. The random point table ties
 * the relocations together: each chosen waypoint is noted under the record's pool index, and later
 * draws avoid it.
 */
#include "original/pickups/pickup_population.h"

#include <optional>
#include <stdexcept>

#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"
#include "original/pickups/pickup_pool.h"
#include "original/pickups/pickup_record.h"
#include "original/runtime/random_state.h"

namespace morvath::original {
namespace {

using PL = PickupPoolLayout;

// The relocation spares the first eleven pickups of the active list.
constexpr std::uint32_t kFirstRelocated = 11;
// Seven bits of a random number name a point, so waypoints from 128 on are never chosen.
constexpr std::uint32_t kPointMask = 127;

// Waypoint (table 1) entries: column and row bytes of an 8-byte entry.
constexpr std::uint32_t kWaypointSize = 8;
constexpr std::uint32_t kWaypointColumn = 0;
constexpr std::uint32_t kWaypointRow = 1;

// Points asked about are at most 127, so an entry still holding 255 never matches.
bool pointUsed(PlayerControlMemory mem, std::uint32_t p) {
    for (std::uint32_t i = 0; i < PickupRecordLayout::kPoolCapacity; ++i) {
        if (mem.read8(PL::kRandomPoints + i) == p) return true;
    }
    return false;
}

// A count of zero or less gives false at once, which spares the caller a search that could not
// succeed.
bool unusedPointLeft(PlayerControlMemory mem, std::int32_t count) {
    for (std::int32_t p = 0; p < count && p <= static_cast<std::int32_t>(kPointMask); ++p) {
        if (!pointUsed(mem, static_cast<std::uint32_t>(p))) return true;
    }
    return false;
}

// Draws random numbers until one names an unused point below `count`, as the console does. The
// generator's next value depends only on its last one, so a value seen again means it cycles
// without ever naming such a point (some cycles miss whole residues): then there is none.
// Checked with Brent's method, which needs no memory beyond one saved value.
std::optional<std::uint32_t> drawUnusedPoint(PlayerControlMemory mem, std::int32_t count) {
    const auto usable = [&](std::uint32_t p) {
        return static_cast<std::int32_t>(p) < count && !pointUsed(mem, p);
    };
    std::uint32_t v = nextRandom(mem);
    if (usable(v & kPointMask)) return v & kPointMask;
    // The saved value moves forward at draws 1, 3, 7 and so on after the first, doubling the
    // stretch it is compared over. Once it lies on the cycle and the stretch is at least the
    // cycle's length, the value must come round again. Every draw advances the generator, even
    // when the search ends with nothing.
    std::uint32_t saved = v;
    std::uint64_t power = 1, steps = 1;
    for (;;) {
        v = nextRandom(mem);
        if (usable(v & kPointMask)) return v & kPointMask;
        if (v == saved) return std::nullopt;
        if (steps == power) {
            saved = v;
            power *= 2;
            steps = 0;
        }
        ++steps;
    }
}

void relocate(PlayerControlMemory mem, const PickupRecordView& r, const ImageGrid& g) {
    const LevelHeaderView header(mem);
    // Read as signed: a stored count of 32768 or more turns negative and leaves the pickup where
    // it is.
    const std::int32_t count = static_cast<std::int16_t>(header.waypointCount());
    if (!unusedPointLeft(mem, count)) return;
    const std::optional<std::uint32_t> p = drawUnusedPoint(mem, count);
    if (!p) return;
    // Noted before the next pickup is handled, so that no two share a waypoint.
    mem.write8(PL::kRandomPoints + pickupRecordIndex(mem, r.address()), static_cast<std::uint8_t>(*p));
    const std::uint32_t w = header.waypointTable() + kWaypointSize * *p;
    // World coordinates are grid coordinates minus the origin. The height is looked up last
    // because it reads back the x and z set here.
    r.setX(static_cast<std::int16_t>(mem.read8(w + kWaypointColumn) * kCellSize - g.originX));
    r.setZ(static_cast<std::int16_t>(mem.read8(w + kWaypointRow) * kCellSize - g.originZ));
    r.setY(placementFloorHeight(mem, g.gridX(r.x()), g.gridZ(r.z())));  // the cell's corner, no kind height
}

}  // namespace

void populateLevelPickups(PlayerControlMemory mem, std::uint32_t table, std::uint16_t count) {
    mem.write32(PL::kPlacementTable, table);
    mem.write16(PL::kPlacementCount, count);
    const ImageGrid g(mem);
    for (std::uint32_t n = 0; n < count; ++n) {
        const PickupPlacementView e = PickupPlacementView::entry(mem, table, n);
        e.setCounter(0);
        // Every identity tag of the level is counted, placed now or later.
        if (e.kind() == pickup_kind::kIdentityTag) {
            mem.write16(PL::kIdentityTagTotal, static_cast<std::uint16_t>(mem.read16(PL::kIdentityTagTotal) + 1));
        }
        // An entry with a limit takes no record here; its counter has just been cleared and it
        // waits to be placed later.
        if (e.limit() != 0) continue;
        const std::uint32_t record = takeFreePickupRecord(mem);
        if (record == 0) throw std::out_of_range("Original level pickup population requires free records");

        const PickupRecordView r(mem, record);
        // Converted before the lookups so that the stored kind, the height and the graphic agree;
        // a 24 is handled as 21 throughout.
        const std::uint8_t kind = pickup_kind::placedKind(e.kind());
        r.setKind(kind);
        r.setAmountA(e.amountA());
        r.setAmountB(e.amountB());
        // Column 3 gives three and a half cells from the grid's edge, less the origin.
        r.setX(static_cast<std::int16_t>(e.column() * kCellSize + kCellSize / 2 - g.originX));
        r.setZ(static_cast<std::int16_t>(e.row() * kCellSize + kCellSize / 2 - g.originZ));
        const std::uint32_t gx = g.gridX(r.x());
        const std::uint32_t gz = g.gridZ(r.z());
        r.setY(static_cast<std::int16_t>(placementFloorHeight(mem, gx, gz) + pickupKindHeight(mem, kind)));
        // Records come off the free list uncleared, so old motion and angles must be wiped. The
        // bounce speed can stay, as movePickup reads it only while the vertical speed is not 0.
        r.setVelocityX(0);
        r.setVelocityY(0);
        r.setVelocityZ(0);
        for (std::uint32_t axis = 0; axis < 3; ++axis) r.setAngle(axis, 0);
        r.setCell(g.cellAddress(gx >> kCellShift, gz >> kCellShift));
        r.setGraphic(pickupKindGraphic(mem, kind));
        // Each record enters at the head, so the active list runs in reverse table order.
        linkActivePickup(mem, record);
    }
}

void resetPickupPlacement(PlayerControlMemory mem) {
    // The tables are cleared under all rules; only the relocation below depends on the mode flags.
    for (std::uint32_t i = 0; i < PickupRecordLayout::kPoolCapacity; ++i) {
        mem.write8(PL::kTakenFlags + i, 0);
        mem.write8(PL::kTakenKinds + i, 0);
        mem.write8(PL::kRandomPoints + i, PL::kNoRandomPoint);
    }
    if (mem.read8(layout::kNonCampaignModeFlag) == 0 || mem.read8(layout::kNonCampaignModeCompanion) == 0) return;

    const ImageGrid g(mem);
    std::uint32_t position = 0;
    for (std::uint32_t record = mem.read32(PL::kActiveHead); record != 0;) {
        const PickupRecordView r(mem, record);
        // Positions count from the head, where the last entries placed stand. With 15 entries all
        // placed at level start, entries 14 down to 4 stay and entries 3 to 0 are moved.
        if (position >= kFirstRelocated) relocate(mem, r, g);
        if (r.kind() == pickup_kind::kBattery) {
            // Hiding has to follow the relocation, which writes new coordinates and would bring
            // the battery back into view. A relocated battery still uses up its waypoint.
            r.hide();
            mem.write8(PL::kBatteryFlag, 0);
        }
        ++position;
        record = r.next();
    }
}

std::int16_t placementFloorHeight(PlayerControlMemory mem, std::uint32_t gx, std::uint32_t gz) {
    return pickupSurfaceHeight(mem, gx, gz, false);
}

}  // namespace morvath::original

/*
 * Tests where an enemy can walk on the level grid and stores its next target point in its record.
 * A straight walk is sampled along its length against the cells beneath it, and a heading is
 * turned into an end point for that same test. The route search spreads from the enemy's cell
 * until it reaches the player's, then follows the parent links back to the first step. Its buffers
 * outlive a call, so the generation must advance before a search reads any stamp.
 */
#include "enemies/tick/enemy_routes.h"

#include <algorithm>
#include <cstdlib>

#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"

namespace morvath {

using namespace original;

namespace {

constexpr std::int32_t kStepShift = 6;         // a walk is tested every 64 units at most
constexpr std::int32_t kGridMargin = 200;      // tested points keep this far inside the grid
constexpr std::int32_t kProbeReach = 180;      // the body's probes around a step, with heights
constexpr std::int32_t kMaxStepUp = 256;
constexpr std::int32_t kMaxDrop = 1024;
constexpr std::int32_t kHeadroomMargin = 32;   // above the body height
constexpr std::uint32_t kHeadingReachWithHeights = 8192;
constexpr std::uint32_t kHeadingReachFlat = 5461;

// The route's step limits between neighbouring cells, in floor units of 32.
constexpr std::int32_t kRouteMaxRise = 8;
constexpr std::int32_t kRouteMaxDrop = 32;
// An enemy farther than this from its cell centre on either axis may first walk back to it.
constexpr std::int32_t kOffCentre = 128;
constexpr std::uint8_t kQueenOccupant = 7;

// The cell bytes a walk or a route reads.
struct CellBytes {
    PlayerControlMemory mem;
    std::uint32_t address;
    std::uint8_t type() const { return mem.read8(address + GridCellLayout::kType); }
    std::int32_t floor() const { return mem.read8(address + GridCellLayout::kFloor); }
    std::int32_t ceiling() const { return mem.read8(address + GridCellLayout::kCeiling); }
    std::uint8_t occupant() const { return mem.read8(address + GridCellLayout::kOccupant); }
    std::uint8_t occupantIndex() const { return mem.read8(address + GridCellLayout::kOccupantIndex); }
};

std::int32_t worldX(const ImageGrid& grid, std::int16_t x) { return x + static_cast<std::int32_t>(grid.originX); }
std::int32_t worldZ(const ImageGrid& grid, std::int16_t z) { return z + static_cast<std::int32_t>(grid.originZ); }
std::int32_t cellOf(std::int32_t world) { return world >> kCellShift; }
std::int32_t cellCentre(std::int32_t cell) { return cell * static_cast<std::int32_t>(kCellSize) + 256; }

}  // namespace

// The start point itself is not tested, only the points after it up to the end. Without heights
// the enemy's record has no influence on the result, so a caller may test a line that begins
// somewhere else.
bool EnemyRoutes::isPathClear(std::uint32_t enemy, std::int32_t x0, std::int32_t z0, std::int32_t x1, std::int32_t z1,
                              bool withHeights) const {
    const ImageGrid grid(image_);
    const EnemyRecord e(image_, enemy);
    const std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
    const std::int64_t dz = static_cast<std::int64_t>(z1) - z0;
    // The longer axis sets the step count, rounded down: 1000 units give 15 steps, and a walk
    // shorter than 128 gets one test, at its end point. The minimum of 1 prevents a division by
    // zero when both points are equal.
    const std::int64_t steps = std::max<std::int64_t>(std::max(std::llabs(dx), std::llabs(dz)) >> kStepShift, 1);
    const std::int64_t xLimit = static_cast<std::int64_t>(grid.width) * kCellSize - kGridMargin;
    const std::int64_t zLimit = static_cast<std::int64_t>(grid.height) * kCellSize - kGridMargin;
    const std::int32_t headroom = static_cast<std::int16_t>(e.bodyHeight()) + kHeadroomMargin;
    std::int32_t floorBefore = e.floorHeight();

    const auto passes = [&](std::int64_t x, std::int64_t z) {
        // This must come before the cell lookup, where a negative coordinate would turn into a
        // huge unsigned column or row.
        if (x < kGridMargin || z < kGridMargin || x >= xLimit || z >= zLimit) return false;
        const CellBytes cell{image_, grid.cellAddress(static_cast<std::uint32_t>(x >> kCellShift),
                                                      static_cast<std::uint32_t>(z >> kCellShift))};
        if (cell_type::isSolidShape(cell.type())) return false;
        if (!withHeights) return true;
        const std::int32_t floor = cell.floor() * kHeightUnit;
        if (floor - floorBefore > kMaxStepUp || floorBefore - floor > kMaxDrop) return false;
        if ((cell.ceiling() - cell.floor()) * kHeightUnit < headroom) return false;
        // Stored once a point has passed, so the tests form a chain: each probe is compared with
        // the point tested just before it, and the next step's centre with the last probe of this
        // one.
        floorBefore = floor;
        return true;
    };

    for (std::int64_t i = 1; i <= steps; ++i) {
        const std::int64_t x = x0 + i * dx / steps;
        const std::int64_t z = z0 + i * dz / steps;
        if (!passes(x, z)) return false;
        if (withHeights && !(passes(x + kProbeReach, z) && passes(x - kProbeReach, z) && passes(x, z + kProbeReach) &&
                             passes(x, z - kProbeReach))) {
            return false;
        }
    }
    return true;
}

bool EnemyRoutes::isHeadingClear(std::uint32_t enemy, std::int32_t heading, std::uint32_t distance,
                                 bool withHeights) const {
    if (distance > (withHeights ? kHeadingReachWithHeights : kHeadingReachFlat)) return false;
    const ImageGrid grid(image_);
    const EnemyRecord e(image_, enemy);
    // A turn has 4096 units, so flipping bit 11 reverses the direction: 0x100 becomes 0x900, and
    // 0x900 becomes 0x100.
    const auto angle = static_cast<std::int16_t>((static_cast<std::uint32_t>(heading) & 0xFFF) ^ 0x800);
    const Vector3 offset = rotateVector(sine_, {0, angle, 0}, {0, 0, static_cast<std::int16_t>(distance)});
    const std::int32_t wx = worldX(grid, e.x());
    const std::int32_t wz = worldZ(grid, e.z());
    return isPathClear(enemy, wx, wz, wx + offset[0], wz + offset[2], withHeights);
}

// The three buffers grow together, so the size of stamp_ speaks for all of them. New stamps are 0,
// a value no search uses as its generation.
void EnemyRoutes::growBuffers(std::uint32_t cells) {
    if (stamp_.size() >= cells) return;
    parent_.resize(cells);
    stamp_.resize(cells, 0);
    queue_.resize(cells);
}

bool EnemyRoutes::routeToPlayer(std::uint32_t enemy, bool fromStartRule, bool queenRule) {
    const ImageGrid grid(image_);
    const EnemyRecord e(image_, enemy);
    const auto width = static_cast<std::int32_t>(grid.width);
    const auto height = static_cast<std::int32_t>(grid.height);
    const std::int32_t ex = worldX(grid, e.x());
    const std::int32_t ez = worldZ(grid, e.z());
    // The goal is whatever position the image holds as the player's; while tickEnemies puts an
    // ally in the player's place, that is the ally's.
    const std::int32_t px = worldX(grid, image_.readI16(layout::kPlayerPosition));
    const std::int32_t pz = worldZ(grid, image_.readI16(layout::kPlayerPosition + 4));
    const std::int32_t sx = cellOf(ex), sz = cellOf(ez), gx = cellOf(px), gz = cellOf(pz);
    const auto interior = [&](std::int32_t column, std::int32_t row) {
        return column > 0 && column < width - 1 && row > 0 && row < height - 1;
    };
    if (!interior(sx, sz) || !interior(gx, gz)) return false;

    const auto cellCount = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height);
    growBuffers(cellCount);
    if (++generation_ == 0) {  // wrapped: old stamps could equal the new generation
        std::fill(stamp_.begin(), stamp_.end(), 0);
        generation_ = 1;
    }

    const auto start = static_cast<std::uint32_t>(sx + sz * width);
    const auto goal = static_cast<std::uint32_t>(gx + gz * width);
    const std::uint8_t ownIndex = e.index();
    // The body height plus a margin of 32, rounded up to whole floor units: with units of 32, a
    // height of 100 gives 163 / 32 = 5.
    const std::int32_t neededHeadroom = (static_cast<std::int16_t>(e.bodyHeight()) + 63) / kHeightUnit;
    // The start is its own parent. If the player stands in the same cell, this stamp also marks
    // the goal, and the loop below does not run.
    stamp_[start] = generation_;
    parent_[start] = start;
    queue_[0] = start;
    std::uint32_t queued = 1;

    for (std::uint32_t k = 0; k < queued && stamp_[goal] != generation_; ++k) {
        const std::uint32_t c = queue_[k];
        const auto column = static_cast<std::int32_t>(c % static_cast<std::uint32_t>(width));
        const auto row = static_cast<std::int32_t>(c / static_cast<std::uint32_t>(width));
        const CellBytes from{image_, grid.cellAddress(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row))};
        const std::int32_t fromFloor = from.floor();
        // Neighbours in the order +x, -x, +z, -z: the order decides which of equal routes wins.
        static constexpr std::int32_t kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : kSteps) {
            const std::int32_t mColumn = column + step[0], mRow = row + step[1];
            if (!interior(mColumn, mRow)) continue;
            const auto m = static_cast<std::uint32_t>(mColumn + mRow * width);
            if (stamp_[m] == generation_) continue;
            const CellBytes to{image_, grid.cellAddress(static_cast<std::uint32_t>(mColumn), static_cast<std::uint32_t>(mRow))};
            // Applies to the first step alone. The player's cell stays open even when occupied,
            // and so does a cell that carries this enemy's own index.
            if (fromStartRule && c == start && m != goal && to.occupant() != 0 && to.occupantIndex() != ownIndex &&
                !(to.occupant() == kQueenOccupant && queenRule)) {
                continue;
            }
            if (cell_type::isSolidShape(to.type())) continue;
            const std::int32_t rise = to.floor() - fromFloor;
            if (rise < -kRouteMaxDrop || rise > kRouteMaxRise) continue;
            if (to.ceiling() - to.floor() < neededHeadroom) continue;
            // Stamped when queued, not when taken out, so a cell cannot enter the queue twice and
            // queue_ needs no more than one entry per cell.
            stamp_[m] = generation_;
            parent_[m] = c;
            queue_[queued++] = m;
        }
    }
    if (stamp_[goal] != generation_) return false;

    std::int32_t tx = px, tz = pz;
    if (goal != start) {
        // For a route start, A, B, goal this goes from the goal to B and then to A, whose parent
        // is the start. If the goal is next to the start, the target is the centre of the player's
        // cell, not the player's exact position.
        std::uint32_t first = goal;
        while (parent_[first] != start) first = parent_[first];
        tx = cellCentre(static_cast<std::int32_t>(first % static_cast<std::uint32_t>(width)));
        tz = cellCentre(static_cast<std::int32_t>(first / static_cast<std::uint32_t>(width)));
    }
    if (fromStartRule) {
        const std::int32_t cx = (ex & ~static_cast<std::int32_t>(kInCellMask)) + 256;
        const std::int32_t cz = (ez & ~static_cast<std::int32_t>(kInCellMask)) + 256;
        // The cell centre replaces the target only if the direct line is blocked and the way back
        // to the centre is open; if both are blocked, the route's target stays.
        if ((std::abs(ex - cx) > kOffCentre || std::abs(ez - cz) > kOffCentre) &&
            !isPathClear(enemy, ex, ez, tx, tz, true) && isPathClear(enemy, ex, ez, cx, cz, true)) {
            tx = cx;
            tz = cz;
        }
    }

    // The target words go back to origin-relative form, and must be stored before the bearing is
    // taken, because bearingBetween is given their address inside the record.
    e.setTargetX(static_cast<std::int16_t>(tx - static_cast<std::int32_t>(grid.originX)));
    e.setTargetY(0);
    e.setTargetZ(static_cast<std::int16_t>(tz - static_cast<std::int32_t>(grid.originZ)));
    measureTargetRange(image_, enemy);
    e.setTargetBearing(static_cast<std::uint16_t>(bearingBetween(image_, enemy, enemy + EnemyRecordLayout::kTargetX) & 0xFFF));
    return true;
}

}  // namespace morvath

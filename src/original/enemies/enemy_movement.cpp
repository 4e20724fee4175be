#include "original/enemies/enemy_movement.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "original/enemies/enemy_pool.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

constexpr std::int32_t kReach = 200;            // the test points lie this far ahead and to the sides
constexpr std::int32_t kStandHeight = 32;       // feet above the floor, or below the ceiling when clinging
constexpr std::int32_t kGravity = 12;           // per step
constexpr std::int32_t kStepLimit = 256;        // highest step; also the deepest drop walked down
constexpr std::int32_t kCeilingStepLimit = 512; // the same for enemies on the ceiling
constexpr std::int16_t kLedgeHop = 60;          // vertical speed on stepping off a ledge
constexpr std::int32_t kLedgeClearForward = 200;  // in-cell coordinate after a drop, moving +
constexpr std::int32_t kLedgeClearBackward = 312; // moving −
constexpr std::int32_t kRetreatForward = 201;     // a blocked move stops this short of the cell
constexpr std::int32_t kRetreatBackward = 712;    // cell base + 512 + 200
constexpr std::uint8_t kLastMarkingState = 6;     // AI states up to this one mark their cell
constexpr std::uint8_t kSilentState = 8;          // reports no cell change

// Cell types that block an enemy outright.
constexpr std::uint8_t kBlockingTypeFirst = 20;
constexpr std::uint8_t kBlockingTypeLast = 44;
// Occupants another enemy never shares a cell with, even in a crowd.
constexpr std::uint8_t kOccupantEggs = 1;
constexpr std::uint8_t kOccupantColonist = 10;
constexpr std::uint8_t kFirstObjectOccupant = 15;
// Kind numbers that the mode rules keep off the cells.
constexpr std::uint16_t kModeUnmarkedA = 10;
constexpr std::uint16_t kModeUnmarkedB = 11;

std::int32_t cellBase(std::int32_t coordinate) { return coordinate & ~static_cast<std::int32_t>(kInCellMask); }

// The grid as moveEnemy addresses it: the level header's origin, size and cell table, read once;
// grid coordinates as signed 32-bit values.
struct EnemyGrid {
    ImageGrid image;

    explicit EnemyGrid(PlayerControlMemory mem) : image(mem) {}

    bool inside(std::int32_t x, std::int32_t z) const {
        return x >= 0 && z >= 0 && (static_cast<std::uint32_t>(x) >> kCellShift) < image.width &&
               (static_cast<std::uint32_t>(z) >> kCellShift) < image.height;
    }
    std::uint32_t cellAddress(std::int32_t x, std::int32_t z) const {
        return image.cellAddress(static_cast<std::uint32_t>(x) >> kCellShift, static_cast<std::uint32_t>(z) >> kCellShift);
    }
};

// Heights read straight from the image's cell table, with the table's bound checked once: the
// same answers as a copy of the table, without copying it for every step.
class ImageCellHeights {
public:
    ImageCellHeights(PlayerControlMemory mem, const EnemyGrid& grid) : mem_(mem), grid_(grid) {
        const std::uint64_t bytes = std::uint64_t{grid.image.width} * grid.image.height * GridCellLayout::kSize;
        mem.check(grid.image.cellTable, bytes);
    }
    std::int16_t floorHeight(std::uint32_t x, std::uint32_t z) const {
        if (!grid_.inside(static_cast<std::int32_t>(x), static_cast<std::int32_t>(z))) return 0;
        return cellFloorHeight(cellAt(x, z), x & kInCellMask, z & kInCellMask);
    }
    std::int16_t ceilingHeight(std::uint32_t x, std::uint32_t z) const {
        if (!grid_.inside(static_cast<std::int32_t>(x), static_cast<std::int32_t>(z))) return 0;
        return static_cast<std::int16_t>(cellAt(x, z).ceilingHeight());
    }

private:
    GridCell cellAt(std::uint32_t x, std::uint32_t z) const {
        return readGridCell(mem_, grid_.cellAddress(static_cast<std::int32_t>(x), static_cast<std::int32_t>(z)));
    }

    PlayerControlMemory mem_;
    const EnemyGrid& grid_;
};

struct Point {
    std::int32_t x, z;
};
Point onAxis(int axis, std::int32_t along, std::int32_t across) {
    return axis == 0 ? Point{along, across} : Point{across, along};
}

// True when another live enemy stands so close that this step would bring the enemy nearer
// to it than their mean radius.
bool crowdStopsStep(PlayerControlMemory mem, const EnemyRecord& r, const EnemyGrid& grid, Point from,
                    std::int32_t y, Point step, bool skipSeven) {
    std::uint32_t visited = 0;
    for (std::uint32_t a = mem.read32(EnemyPoolLayout::kActiveHead); a != 0;) {
        if (++visited > EnemyRecordLayout::kPoolCount) throw std::runtime_error("Cyclic enemy list");
        const EnemyRecord other(mem, a);
        a = other.next();
        if (other.address() == r.address()) continue;
        const std::uint8_t kind = other.kind();
        if (kind < static_cast<std::uint8_t>(EnemyKind::Leaper) || kind > static_cast<std::uint8_t>(EnemyKind::Handler) ||
            kind == static_cast<std::uint8_t>(EnemyKind::Colonist)) {
            continue;
        }
        if (skipSeven && kind == static_cast<std::uint8_t>(EnemyKind::Queen)) continue;
        if (other.health() <= 0) continue;
        const std::int32_t tallest = std::max(r.bodyHeight(), other.bodyHeight());
        if (std::abs(other.y() - y) >= tallest) continue;
        const std::int64_t q = from.x - (other.x() + static_cast<std::int32_t>(grid.image.originX));
        const std::int64_t s = from.z - (other.z() + static_cast<std::int32_t>(grid.image.originZ));
        const std::int64_t d2 = (q + step.x) * (q + step.x) + (s + step.z) * (s + step.z);
        const std::int64_t meanRadius = (std::int64_t{r.halfWidthX()} + other.halfWidthX()) / 2;
        if (d2 < meanRadius * meanRadius && d2 < q * q + s * s) return true;
    }
    return false;
}

// Step 7 of the axis move: short of the cell the reach point h entered, never past the target g.
std::int32_t retreatLimit(std::int32_t g, std::int32_t h, std::int32_t t) {
    return t >= 0 ? std::min(cellBase(h) - kRetreatForward, g) : std::max(cellBase(h) + kRetreatBackward, g);
}

template <typename Heights>
std::int32_t axisMove(PlayerControlMemory mem, const EnemyRecord& r, const EnemyGrid& grid, std::int32_t x,
                      std::int32_t z, std::int32_t y, int axis, const Heights& heights, bool crowd, bool skipSeven) {
    const std::int32_t f = axis == 0 ? x : z;
    const std::int32_t o = axis == 0 ? z : x;
    const std::int32_t t = axis == 0 ? r.velocityX() : r.velocityZ();
    const bool clinging = (r.flags() & kEnemyFlagCeiling) != 0;
    const std::int32_t g = f + t;
    const std::int32_t h = t >= 0 ? g + kReach : g - kReach;
    const std::array<Point, 3> tests = {onAxis(axis, h, o - kReach), onAxis(axis, h, o), onAxis(axis, h, o + kReach)};

    auto blockedCell = [&](Point p) {
        // Outside the grid counts as a wall, as it does for every other mover.
        if (!grid.inside(p.x, p.z)) return true;
        const std::uint32_t cell = grid.cellAddress(p.x, p.z);
        const std::uint8_t type = mem.read8(cell + GridCellLayout::kType);
        if (type >= kBlockingTypeFirst && type <= kBlockingTypeLast) return true;
        const std::uint8_t occupant = mem.read8(cell + GridCellLayout::kOccupant);
        const bool shared = crowd && occupant != kOccupantEggs && occupant != kOccupantColonist &&
                            occupant < kFirstObjectOccupant;
        return occupant != 0 && !shared;
    };
    auto blockedHeights = [&] {
        std::array<std::int32_t, 3> p{};
        for (std::size_t k = 0; k < tests.size(); ++k) {
            const auto px = static_cast<std::uint32_t>(tests[k].x), pz = static_cast<std::uint32_t>(tests[k].z);
            p[k] = clinging ? heights.ceilingHeight(px, pz) : heights.floorHeight(px, pz);
        }
        const std::int32_t higher = std::max(p[0], p[1]);
        if (clinging) return std::abs(p[2] - higher) > kCeilingStepLimit;
        if (p[0] - y > kStepLimit || p[1] - y > kStepLimit) return true;
        if (p[2] - y > kStepLimit || std::abs(p[2] - higher) > kStepLimit) return true;
        return std::any_of(tests.begin(), tests.end(), [&](Point q) {
            return heights.ceilingHeight(static_cast<std::uint32_t>(q.x), static_cast<std::uint32_t>(q.z)) <
                   y + r.bodyHeight();
        });
    };

    const bool blocked = std::any_of(tests.begin(), tests.end(), blockedCell);
    if (!blocked) {
        if (crowd && r.aiState() <= kLastMarkingState &&
            crowdStopsStep(mem, r, grid, {x, z}, y, onAxis(axis, t, 0), skipSeven)) {
            return f;
        }
    }
    if (!blocked && !blockedHeights()) {
        const Point target = onAxis(axis, g, o);
        const std::int32_t below = heights.floorHeight(static_cast<std::uint32_t>(target.x), static_cast<std::uint32_t>(target.z));
        const std::int32_t floor = r.floorHeight();
        if (below >= floor || floor - below <= (clinging ? kCeilingStepLimit : kStepLimit)) return g;
        // A drop deeper than a step: hop off and land clear of the edge.
        if (r.velocityY() == 0) r.setVelocityY(kLedgeHop);
        const std::int32_t clear = cellBase(g) + (t >= 0 ? kLedgeClearForward : kLedgeClearBackward);
        return t >= 0 ? std::max(g, clear) : std::min(g, clear);
    }
    std::int32_t result = retreatLimit(g, h, t);
    if (crowd) result = std::clamp(result, std::min(f, g), std::max(f, g));
    // A retreat never ends in another cell that would stop the enemy: a move blocked by a side
    // test point inside its own cell retreats into the cell behind it, which may be a wall; and
    // a step longer than a cell at the grid's edge would leave the grid. Within its own cell the
    // enemy retreats whatever the cell holds.
    const bool ownCell = (result >> kCellShift) == (f >> kCellShift);
    if (result != f && !ownCell && blockedCell(onAxis(axis, result, o))) return f;
    return result;
}

PlayerControlResult moveEnemyNative(const HookCall& call) {
    moveEnemy(call.mem, call.a0, call.chain, false, false);
    return 0;
}

// withEnemyMovement answers this id.
constexpr HookEntry kEnemyMovementTable[] = {
    {kRoutineMoveEnemy, moveEnemyNative},
};

Point gridPosition(const EnemyRecord& r, const EnemyGrid& grid) {
    return {r.x() + static_cast<std::int32_t>(grid.image.originX), r.z() + static_cast<std::int32_t>(grid.image.originZ)};
}

std::int32_t moveAlong(PlayerControlMemory mem, std::uint32_t enemy, int axis) {
    const EnemyRecord r(mem, enemy);
    LevelGridCopy copy = copyLevelGrid(mem);
    const Point p = gridPosition(r, EnemyGrid(mem));
    return moveEnemyAxis(mem, enemy, p.x, p.z, r.y(), axis, copy.grid(), false, false);
}

std::int32_t stepLimit(PlayerControlMemory mem, std::uint32_t enemy, int axis) {
    const EnemyRecord r(mem, enemy);
    const Point p = gridPosition(r, EnemyGrid(mem));
    const std::int32_t t = axis == 0 ? r.velocityX() : r.velocityZ();
    const std::int32_t g = (axis == 0 ? p.x : p.z) + t;
    return retreatLimit(g, t >= 0 ? g + kReach : g - kReach, t);
}

}  // namespace

LevelGridCopy copyLevelGrid(PlayerControlMemory mem) {
    LevelGridCopy copy;
    copyLevelGrid(mem, copy);
    return copy;
}

void copyLevelGrid(PlayerControlMemory mem, LevelGridCopy& copy) {
    copy.width = mem.read16(layout::kGridWidth);
    copy.height = mem.read16(layout::kGridHeight);
    if (copy.width == 0 || copy.height == 0) {
        copy.cells.clear();
        return;
    }
    copy.cells.resize(std::size_t{copy.width} * copy.height);
    readGridCells(mem, mem.read32(layout::kGridCellTable), copy.cells);
}

std::int32_t moveEnemyAxis(PlayerControlMemory mem, std::uint32_t enemy, std::int32_t x, std::int32_t z,
                           std::int32_t y, int axis, const LevelGrid& grid, bool crowd, bool skipSeven) {
    return axisMove(mem, EnemyRecord(mem, enemy), EnemyGrid(mem), x, z, y, axis, grid, crowd, skipSeven);
}

std::int32_t moveEnemyAlongX(PlayerControlMemory mem, std::uint32_t enemy) { return moveAlong(mem, enemy, 0); }
std::int32_t moveEnemyAlongZ(PlayerControlMemory mem, std::uint32_t enemy) { return moveAlong(mem, enemy, 1); }
std::int32_t enemyStepLimitX(PlayerControlMemory mem, std::uint32_t enemy) { return stepLimit(mem, enemy, 0); }
std::int32_t enemyStepLimitZ(PlayerControlMemory mem, std::uint32_t enemy) { return stepLimit(mem, enemy, 1); }

void moveEnemy(PlayerControlMemory mem, std::uint32_t enemy, const OriginalHook& hooks, bool crowd, bool skipSeven) {
    const EnemyRecord r(mem, enemy);
    const EnemyGrid grid(mem);
    Point p = gridPosition(r, grid);
    // Only a position inside the grid moves: the cells it marks must lie in the cell table.
    if (!grid.inside(p.x, p.z)) return;
    const ImageCellHeights heights(mem, grid);
    const auto gx = static_cast<std::uint32_t>(p.x), gz = static_cast<std::uint32_t>(p.z);
    const std::int32_t floor = heights.floorHeight(gx, gz);
    const std::int32_t ceiling = heights.ceilingHeight(gx, gz);
    r.setFloorHeight(static_cast<std::int16_t>(floor));
    r.setCeilingHeight(static_cast<std::int16_t>(ceiling));

    // Height: held at the floor or the ceiling, or falling.
    std::int32_t v = r.velocityY();
    std::int32_t y = (r.flags() & kEnemyFlagCeiling) ? ceiling - kStandHeight : floor + kStandHeight;
    if (v != 0) {
        y = r.y() + v;
        if (y > ceiling - r.bodyHeight()) {
            v = 0;
            y = ceiling - r.bodyHeight();
        } else if (y < floor + kStandHeight) {
            v = 0;
            y = floor + kStandHeight;
        } else {
            v -= kGravity;
            if (v == 0) v = -kGravity;  // never hangs in the air for a step
        }
        r.setVelocityY(static_cast<std::int16_t>(v));
    }

    const std::uint8_t state = r.aiState();
    if (state <= kLastMarkingState) {
        const std::uint32_t left = r.cell();
        if (!crowd || mem.read8(left + GridCellLayout::kOccupantIndex) == r.index()) {
            mem.write8(left + GridCellLayout::kOccupant, 0);
        }
    }
    if (r.velocityX() != 0) p.x = axisMove(mem, r, grid, p.x, p.z, y, 0, heights, crowd, skipSeven);
    if (r.velocityZ() != 0) p.z = axisMove(mem, r, grid, p.x, p.z, y, 1, heights, crowd, skipSeven);
    r.setX(static_cast<std::int16_t>(p.x - static_cast<std::int32_t>(grid.image.originX)));
    r.setZ(static_cast<std::int16_t>(p.z - static_cast<std::int32_t>(grid.image.originZ)));
    r.setY(static_cast<std::int16_t>(y));

    const std::uint32_t cell = grid.cellAddress(p.x, p.z);
    if (cell != r.cell()) {
        r.setCell(cell);
        r.setZone(mem.read8(cell + GridCellLayout::kZone));
        if (state != kSilentState) HookCall{mem, hooks, 0, 0, 0}.call(kRoutineEnemyCellChanged, enemy);
    }
    if (state <= kLastMarkingState) {
        const std::uint16_t sequence = r.sequenceNumber();
        if (mem.read8(layout::kNonCampaignModeFlag) != 0 && (sequence == kModeUnmarkedA || sequence == kModeUnmarkedB)) {
            mem.write8(cell + GridCellLayout::kOccupant, 0);
        } else {
            mem.write8(cell + GridCellLayout::kOccupant, r.kind());
            mem.write8(cell + GridCellLayout::kOccupantIndex, r.index());
        }
    }
}

OriginalHook withEnemyMovement(const OriginalHook& next) { return makeHookLayer(kEnemyMovementTable, next); }

}  // namespace morvath::original

/*
 * Looks up floor and ceiling heights in a level of square cells and works out how far a body can
 * move through it. Both the height queries and moveAxis rest on cellAt, which gives null outside
 * the grid. A move handles one axis: it probes ahead on three parallel lines, then either stops
 * short of the blocking cell or takes the wanted point, adjusted for diagonals and ledges. The
 * last two functions copy the cell table between the image and a native array.
 */
#include "original/level/level_grid.h"

#include <array>
#include <cstring>

#include "core/unchanged_span.h"

namespace morvath::original {

namespace {

constexpr std::int32_t kReach = 200;        // a body's reach ahead of its centre
constexpr std::int32_t kStepLimit = 256;    // highest step a body climbs
constexpr std::int32_t kClearance = 768;    // headroom a body needs
constexpr std::int32_t kHalfStep = 128;

std::uint32_t cellBase(std::uint32_t coordinate) { return coordinate & ~kInCellMask; }

bool blocksBodies(const GridCell* cell) {
    return cell == nullptr || cell->occupant != 0 || (cell->flags & kCellBlocked) != 0;
}

// Types whose height and clearance the axis move tests: below the solid walls, or the
// diagonals and the other low types up to 44.
bool hasHeightTests(std::uint8_t type) {
    // Steps, ramps and slides start at '-', which is 45, so they skip these tests, and a move that
    // follows the floor takes no height from them.
    return type < cell_type::kSolidFirst || (type >= cell_type::kDiagonalFirst && type < cell_type::kNoHeightTestsFrom);
}

// Pulls the reach point back to the free half of a diagonal cell.
std::int32_t pullBackFromDiagonal(std::uint8_t type, int axis, std::int32_t h, std::uint32_t other) {
    // e is the in-cell position along the axis, f the one across it. Type 25 is solid where e + f
    // <= 511: e = 300 with f = 100 gives base + 412, the first free point. At the diagonal's end
    // the result can lie one unit inside the neighbouring cell, as base + 512 does for f = 0.
    const std::int32_t base = static_cast<std::int32_t>(cellBase(static_cast<std::uint32_t>(h)));
    const std::int32_t e = h & static_cast<std::int32_t>(kInCellMask);
    const std::int32_t f = static_cast<std::int32_t>(other & kInCellMask);
    switch (type) {
        case 25:
            if (e <= 511 - f) return base + 512 - f;
            break;
        case 26:
            // Types 26 and 27 split along x = z, so the comparison flips when e stands for z; 25
            // and 28 depend on x + z and read the same on both axes.
            if (axis == 0 ? e >= f : e <= f) return axis == 0 ? base + f - 1 : base + f + 1;
            break;
        case 27:
            if (axis == 0 ? e <= f : e >= f) return axis == 0 ? base + f + 1 : base + f - 1;
            break;
        case 28:
            if (e >= 511 - f) return base + 510 - f;
            break;
        default:
            break;
    }
    return h;
}

}  // namespace

GridCell* LevelGrid::cellAt(std::uint32_t x, std::uint32_t z) const {
    const std::uint32_t column = x >> kCellShift;
    const std::uint32_t row = z >> kCellShift;
    // Column needs its own test, since one past the width would index into a later row.
    // Coordinates below zero arrive as huge unsigned values and fail here.
    if (column >= width || row >= height) return nullptr;
    return cellAtIndex(column + row * width);
}

std::int16_t cellFloorHeight(const GridCell& cell, std::uint32_t u, std::uint32_t v) {
    const std::int32_t e = cell.floorHeight();
    std::int32_t h = e;
    switch (cell.type) {
        case cell_type::kStepHighZ: h = v < 257 ? e : e + kHalfStep; break;
        case cell_type::kStepLowZ: h = v < 257 ? e + kHalfStep : e; break;
        case cell_type::kStepHighX: h = u < 257 ? e : e + kHalfStep; break;
        case cell_type::kStepLowX: h = u < 257 ? e + kHalfStep : e; break;
        case cell_type::kRampUpZ:
        case cell_type::kSlideUpZ: h = e + static_cast<std::int32_t>(v >> 2); break;
        case cell_type::kRampUpX:
        case cell_type::kSlideUpX: h = e + static_cast<std::int32_t>(u >> 2); break;
        case cell_type::kRampDownX:
        // A falling ramp stores its high edge: u = 0 gives e, u = 256 gives e - 64 and u = 511
        // gives e - 128.
        case cell_type::kSlideDownX: h = e - kHalfStep + static_cast<std::int32_t>((512 - u) >> 2); break;
        case cell_type::kRampDownZ:
        case cell_type::kSlideDownZ: h = e - kHalfStep + static_cast<std::int32_t>((512 - v) >> 2); break;
        default: break;
    }
    return static_cast<std::int16_t>(h);
}

std::int16_t LevelGrid::floorHeight(std::uint32_t x, std::uint32_t z) const {
    const GridCell* cell = cellAt(x, z);
    return cell ? cellFloorHeight(*cell, x & kInCellMask, z & kInCellMask) : std::int16_t{0};
}

std::int16_t LevelGrid::ceilingHeight(std::uint32_t x, std::uint32_t z) const {
    const GridCell* cell = cellAt(x, z);
    return cell ? static_cast<std::int16_t>(cell->ceilingHeight()) : std::int16_t{0};
}

std::uint32_t LevelGrid::moveAxis(std::uint32_t x, std::uint32_t z, MoveVector& vector, std::uint8_t flags,
                                  int axis) const {
    const std::uint32_t f = axis == 0 ? x : z;
    const std::uint32_t o = axis == 0 ? z : x;
    const std::int32_t d = axis == 0 ? vector.dx : vector.dz;
    // Coordinates are unsigned words; signed arithmetic on them keeps the comparisons of the
    // pull-back right near 0, and a wrapped value lands outside the grid either way.
    const std::int32_t g = static_cast<std::int32_t>(f) + d;
    std::int32_t h = d >= 0 ? g + kReach : g - kReach;
    auto cellOn = [&](std::int32_t along, std::uint32_t across) {
        const auto a = static_cast<std::uint32_t>(along);
        return axis == 0 ? cellAt(a, across) : cellAt(across, a);
    };
    auto floorOn = [&](std::int32_t along, std::uint32_t across) {
        const auto a = static_cast<std::uint32_t>(along);
        return axis == 0 ? floorHeight(a, across) : floorHeight(across, a);
    };

    bool stopped = false;
    const std::array<std::uint32_t, 3> lines = {o, o - kReach, o + kReach};
    // Changes to h and vector.y carry over from line to line, so the order, centre first, affects
    // the result. A followed floor height stays in the caller's vector even if a later line stops
    // the move.
    for (const std::uint32_t across : lines) {
        const GridCell* cell = cellOn(h, across);
        if (cell == nullptr) { stopped = true; break; }
        const std::int32_t u = floorOn(h, across);
        if (!(flags & kMoveIgnoresBlocking) && blocksBodies(cell)) { stopped = true; break; }
        if (hasHeightTests(cell->type)) {
            if (cell->ceilingHeight() < vector.y + kClearance) { stopped = true; break; }
            if (flags & kMoveFollowsFloor) {
                vector.y = static_cast<std::int16_t>(u);
            } else if (u - vector.y > kStepLimit) {
                stopped = true;
                break;
            }
        }
        if (cell_type::isDiagonal(cell->type)) h = pullBackFromDiagonal(cell->type, axis, h, across);
    }

    if (stopped) {
        const std::uint32_t base = cellBase(static_cast<std::uint32_t>(h));
        // Places the reach point just outside the blocking cell. From 800 with d = 50, h is 1050,
        // base 1024 and r 823, whose reach ends at 1023. If the cell at r blocks as well, the body
        // stays at f.
        const std::uint32_t r = d >= 0 ? base - 201 : base + 712;
        return blocksBodies(axis == 0 ? cellAt(r, o) : cellAt(o, r)) ? f : r;
    }

    std::int32_t result = g;
    // A pull-back matters only once it passes the centre, so by more than 200 units; a smaller one
    // leaves g.
    if ((d >= 0 && h < g) || (d < 0 && h > g)) result = h;
    if (vector.y - floorOn(result, o) > kStepLimit) {
        // Stepping off a ledge: end clear of its edge.
        const std::int32_t base = static_cast<std::int32_t>(cellBase(static_cast<std::uint32_t>(result)));
        const std::int32_t inCell = result & static_cast<std::int32_t>(kInCellMask);
        // Going up, in-cell 50 becomes 201; going down, 400 becomes 312. Either way at least 200
        // units separate the centre from the cell border behind it.
        if (d >= 0 && inCell < 201) result = base + 201;
        if (d < 0 && inCell > 312) result = base + 312;
    }
    return static_cast<std::uint32_t>(result);
}

// The tick copies the whole table between the image and its own copy several times a step, and few
// cells change in between: only the groups of cells that differ are written.
void readGridCells(PlayerControlMemory mem, std::uint32_t address, std::span<GridCell> cells) {
    const std::span bytes(reinterpret_cast<std::uint8_t*>(cells.data()), cells.size_bytes());
    if (!mem.fits(address, bytes.size())) {
        mem.readBytes(address, bytes);
        return;
    }
    copyChanged(bytes.data(), mem.data + address, bytes.size());
}

void writeGridCells(PlayerControlMemory mem, std::uint32_t address, std::span<const GridCell> cells) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(cells.data()), cells.size_bytes());
    if (!mem.fits(address, bytes.size())) {
        mem.writeBytes(address, bytes);
        return;
    }
    // The whole block is reported before the copy, in the same order as writeGridCell, even when
    // few cells differ.
    PlayerControlMemory::watch(address, bytes.size());
    copyChanged(mem.data + address, bytes.data(), bytes.size());
}

}  // namespace morvath::original

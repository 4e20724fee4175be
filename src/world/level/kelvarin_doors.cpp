/*
 * Builds the level's doors from the door table in the image and moves them one step per tick. load
 * fills the door list and must come before open or tick. open records a request without touching
 * the image, and tick turns it into movement, counts down the hold and rewrites the door's grid
 * cells. Grid cells therefore change in load and tick, through the same helper, and follow the
 * door's openness.
 */
#include "world/level/kelvarin_doors.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "original/level/door_switch_record.h"
#include "original/level/level_definition.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"

namespace morvath {

namespace {

using original::DoorEntryLayout;
using original::GridCellLayout;
using original::LevelDefinitionLayout;
using original::LevelHeaderView;

constexpr std::uint32_t kAlongZ = 0x02;      // entry byte 6
constexpr std::int32_t kHoldUnit = 4;        // entry byte 3 is the hold time / 4
constexpr std::int32_t kHalfCell = original::kCellSize / 2;

// Writes the state the grid sees: shape, blocked bit, floor and ceiling.
void writeCell(original::PlayerControlMemory mem, std::uint32_t cell, bool open, std::uint8_t floor,
               std::int32_t ceilingHeight) {
    // The flags byte is read back so that its other bits survive; just the blocked bit follows the
    // door.
    mem.write8(cell + GridCellLayout::kType, open ? KelvarinDoors::kOpenShape : KelvarinDoors::kClosedShape);
    mem.write8(cell + GridCellLayout::kFloor, floor);
    mem.write8(cell + GridCellLayout::kCeiling, static_cast<std::uint8_t>(ceilingHeight / original::kHeightUnit));
    const std::uint8_t flags = mem.read8(cell + GridCellLayout::kFlags);
    mem.write8(cell + GridCellLayout::kFlags,
               open ? flags & ~original::kCellBlocked : flags | original::kCellBlocked);
}

}  // namespace

void KelvarinDoors::load(original::PlayerControlMemory mem, int doorHeight) {
    // Cleared ahead of the checks, so a load that throws or finds no doors leaves an empty list
    // and zero counters.
    doors.clear();
    openedCount = 0;
    closedCount = 0;
    const LevelHeaderView header(mem);
    const std::uint32_t table = header.doorTable();
    const std::uint32_t width = header.gridWidth();
    const std::uint32_t height = header.gridHeight();
    const std::uint32_t count = header.doorCount();
    if (count == 0) return;
    const std::uint32_t cellTable = header.cellTable();
    const std::int32_t originX = header.gridOriginX();
    const std::int32_t originZ = header.gridOriginZ();
    const auto cellAddress = [&](std::uint32_t column, std::uint32_t row) {
        return cellTable + GridCellLayout::kSize * (column + row * width);
    };

    // Every entry is checked before any cell is written: a bad table changes nothing.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t entry = table + LevelDefinitionLayout::kDoorSize * i;
        if (mem.read8(entry + DoorEntryLayout::kColumn) >= width || mem.read8(entry + DoorEntryLayout::kRow) >= height) {
            throw std::runtime_error("Door outside map grid");
        }
    }

    std::vector<KelvarinDoor> built;
    built.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t entry = table + LevelDefinitionLayout::kDoorSize * i;
        const std::uint32_t column = mem.read8(entry + DoorEntryLayout::kColumn);
        const std::uint32_t row = mem.read8(entry + DoorEntryLayout::kRow);
        const std::uint8_t startFlags = mem.read8(entry + DoorEntryLayout::kFlags);
        const std::uint8_t closedByte = mem.read8(entry + DoorEntryLayout::kClosedHeight);
        const bool startsOpen = startFlags & original::kDoorStartsOpen;

        KelvarinDoor door;
        door.entry = entry;
        door.cell = cellAddress(column, row);
        door.flags = mem.read8(entry + DoorEntryLayout::kOrientation);
        door.switchesRequired = mem.read8(entry + DoorEntryLayout::kSwitchesRequired);
        door.holdTime = mem.read8(entry + DoorEntryLayout::kHold) * kHoldUnit;
        door.cellShape = mem.read8(door.cell + GridCellLayout::kType);
        const bool alongZ = door.flags & kAlongZ;
        // Centred across the doorway, on the cell edge along it.
        door.x = static_cast<std::int32_t>(column * original::kCellSize) + (alongZ ? kHalfCell : 2 * kHalfCell) - originX;
        // A door along z at column 3, row 5 gets x = 3.5 cells and z = 6 cells, less the grid
        // origin; one along x gets 4 and 5.5.
        door.z = static_cast<std::int32_t>(row * original::kCellSize) + (alongZ ? 2 * kHalfCell : kHalfCell) - originZ;
        door.closedHeight = closedByte * original::kHeightUnit;
        door.openHeight = door.closedHeight + doorHeight;
        // A hold byte of 10 gives a hold time of 40 but a counter of 90; a byte of 30 gives 120
        // for both.
        door.holdCounter = std::max<std::int32_t>(static_cast<std::int32_t>(door.holdTime), kMinimumHold);
        door.opening = startsOpen;
        door.openness = door.previousOpenness = startsOpen ? 1.0f : 0.0f;

        for (int step = -1; step <= 1; ++step) {
            const std::int64_t c = static_cast<std::int64_t>(column) + (alongZ ? 0 : step);
            const std::int64_t r = static_cast<std::int64_t>(row) + (alongZ ? step : 0);
            // A door at the grid's edge fills fewer cells. The signed 64-bit values let column 0
            // step to -1 and be skipped instead of wrapping to a huge index.
            if (c < 0 || r < 0 || c >= width || r >= height) continue;
            const std::uint32_t cell = cellAddress(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r));
            door.cells.push_back(cell);
            writeCell(mem, cell, startsOpen, closedByte, startsOpen ? door.openHeight : door.closedHeight);
        }
        built.push_back(std::move(door));
    }
    doors = std::move(built);
}

void KelvarinDoors::open(std::size_t index) {
    KelvarinDoor& door = doors.at(index);
    // A repeated request is not counted, but it still restarts the hold below. A door caught while
    // closing opens again from its present openness.
    if (!door.opening) ++openedCount;
    door.opening = 1;
    if (door.holdTime == 0) {
        door.holdCounter = 0;
    } else {
        door.holdCounter = std::max<std::int32_t>(static_cast<std::int32_t>(door.holdTime), kMinimumHold);
    }
}

void KelvarinDoors::tick(original::PlayerControlMemory mem, std::int32_t playerX, std::int32_t playerZ,
                         const KeepOpen& keepOpen) {
    for (KelvarinDoor& door : doors) {
        door.previousOpenness = door.openness;
        // Widened before subtracting, so far-apart coordinates cannot overflow.
        const std::int64_t dx = std::llabs(std::int64_t{door.x} - playerX);
        const std::int64_t dz = std::llabs(std::int64_t{door.z} - playerZ);
        const bool alongZ = door.flags & kAlongZ;
        bool occupied = alongZ ? dx <= kAcrossReach && dz < kAlongReach : dz <= kAcrossReach && dx < kAlongReach;
        if (keepOpen && keepOpen(door)) occupied = true;

        if (door.opening) {
            // From closed, the twelfth step reaches about 0.9 and makes the door passable; the
            // fourteenth is clamped to exactly 1, which the comparison below relies on.
            door.openness = std::min(door.openness + kStep, 1.0f);
            if (door.openness == 1.0f && door.holdTime != 0) {
                // The count starts in the tick that reaches full openness. At zero it waits there
                // until the doorway is free, and the door begins to move down on the following
                // tick.
                if (door.holdCounter != 0) --door.holdCounter;
                if (door.holdCounter == 0 && !occupied) {
                    door.opening = 0;
                    ++closedCount;
                }
            }
        } else if (!(occupied && door.openness > 0)) {
            // A closing door stops while someone stands in it; it does not reopen.
            door.openness = std::max(door.openness - kStep, 0.0f);
        }

        // The grid knows two states only: the ceiling jumps between the closed and open heights
        // when openness passes the threshold, while openness itself changes gradually.
        const bool open = door.openness > kPassable;
        const auto floor = static_cast<std::uint8_t>(door.closedHeight / original::kHeightUnit);
        for (const std::uint32_t cell : door.cells) writeCell(mem, cell, open, floor, open ? door.openHeight : door.closedHeight);
    }
}

}  // namespace morvath

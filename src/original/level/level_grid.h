#pragma once
// The level grid: square cells of 512 world units, each a 16-byte GridCell with floor and
// ceiling heights, shape, zone and occupant, and the rules by which a body moves through them.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

static_assert(std::endian::native == std::endian::little, "GridCell mirrors the little-endian image");

inline constexpr std::uint32_t kCellSize = 512;     // world units on a cell's side
inline constexpr std::uint32_t kCellShift = 9;      // grid coordinate >> 9 = column or row
inline constexpr std::uint32_t kInCellMask = 511;   // grid coordinate & 511 = in-cell coordinate
inline constexpr std::int32_t kHeightUnit = 32;     // cell heights are stored divided by 32

// One cell exactly as it lies in the image's cell table (and in every native copy of it).
struct GridCell {
    // In the level file a face index (negative: none); after loading, the image offset of the
    // cell's first face record, 0 for none.
    std::uint32_t face = 0;
    std::uint8_t occupantIndex = 0;  // index in the enemy pool or the object table of what stands here
    std::uint8_t secretArea = 0;     // secret area number, 0 for none
    std::uint8_t zone = 0;           // zone id; the player step reports changes
    std::uint8_t flags = 0;          // kCellBlocked, kCellVisited
    std::uint16_t visibility = 0;    // visibility bits, tested against the view's visibility mask
    std::uint8_t type = 0;           // cell type and floor shape (cell_type below)
    std::uint8_t floor = 0;          // floor height / 32
    std::uint8_t occupant = 0;       // 0 nothing, 1..15 enemy kind, 255 the player, above 15 object type
    std::uint8_t ceiling = 0;        // ceiling height / 32
    std::uint8_t colour = 0;         // colour index of projectile models of type 15 in this cell
    std::uint8_t trigger = 0;        // walk-on action index, 0 for none

    std::int32_t floorHeight() const { return floor * kHeightUnit; }
    std::int32_t ceilingHeight() const { return ceiling * kHeightUnit; }
};
static_assert(sizeof(GridCell) == 16);
static_assert(offsetof(GridCell, occupantIndex) == 4 && offsetof(GridCell, zone) == 6 &&
              offsetof(GridCell, visibility) == 8 && offsetof(GridCell, type) == 10 &&
              offsetof(GridCell, occupant) == 12 && offsetof(GridCell, trigger) == 15);

// Byte offsets of the same fields, for routines that address cells inside the image.
struct GridCellLayout {
    static constexpr std::uint32_t kSize = sizeof(GridCell);
    static constexpr std::uint32_t kFace = offsetof(GridCell, face);
    static constexpr std::uint32_t kOccupantIndex = offsetof(GridCell, occupantIndex);
    static constexpr std::uint32_t kSecretArea = offsetof(GridCell, secretArea);
    static constexpr std::uint32_t kZone = offsetof(GridCell, zone);
    static constexpr std::uint32_t kFlags = offsetof(GridCell, flags);
    static constexpr std::uint32_t kVisibility = offsetof(GridCell, visibility);
    static constexpr std::uint32_t kType = offsetof(GridCell, type);
    static constexpr std::uint32_t kFloor = offsetof(GridCell, floor);
    static constexpr std::uint32_t kOccupant = offsetof(GridCell, occupant);
    static constexpr std::uint32_t kCeiling = offsetof(GridCell, ceiling);
    static constexpr std::uint32_t kColour = offsetof(GridCell, colour);
    static constexpr std::uint32_t kTrigger = offsetof(GridCell, trigger);
};

inline constexpr std::uint8_t kCellBlocked = 0x80;  // flags: no body may enter
inline constexpr std::uint8_t kCellVisited = 0x01;  // flags: the player has stood here
inline constexpr std::uint8_t kOccupantPlayer = 255;

// Cell types (GridCell::type). The shapes '-' to '8' are stored as those ASCII characters.
namespace cell_type {
inline constexpr std::uint8_t kOpen = 0;
inline constexpr std::uint8_t kWall = 1;
inline constexpr std::uint8_t kSlowFloor = 5;
inline constexpr std::uint8_t kClosingCeiling = 6;      // closes over corpses
inline constexpr std::uint8_t kCorrosiveFloor = 7;      // 5 points a step
inline constexpr std::uint8_t kMoltenFloor = 8;         // 10 points a step
inline constexpr std::uint8_t kQuietSlowFloor = 9;      // slow, and no footsteps
inline constexpr std::uint8_t kLethalFloor = 10;
inline constexpr std::uint8_t kMildCorrosiveFloor = 12; // 1 point a step
inline constexpr std::uint8_t kSolidFirst = 20;         // 20..24: walls without height tests
inline constexpr std::uint8_t kSolidLast = 24;
inline constexpr std::uint8_t kDiagonalFirst = 25;      // 25..28: half of the cell is solid
inline constexpr std::uint8_t kDiagonalLast = 28;
inline constexpr std::uint8_t kStepHighZ = '-';         // 128 higher where in-cell z > 256
inline constexpr std::uint8_t kStepLowX = '.';          // 128 higher where in-cell x < 257
inline constexpr std::uint8_t kStepHighX = '/';         // 128 higher where in-cell x > 256
inline constexpr std::uint8_t kStepLowZ = '0';          // 128 higher where in-cell z < 257
inline constexpr std::uint8_t kRampUpZ = '1';           // rises 128 across the cell towards +z
inline constexpr std::uint8_t kRampDownX = '2';         // falls 128 towards +x
inline constexpr std::uint8_t kRampUpX = '3';           // rises 128 towards +x
inline constexpr std::uint8_t kRampDownZ = '4';         // falls 128 towards +z
inline constexpr std::uint8_t kSlideUpZ = '5';          // '5'..'8': ramps as '1'..'4' that push downhill
inline constexpr std::uint8_t kSlideDownX = '6';
inline constexpr std::uint8_t kSlideUpX = '7';
inline constexpr std::uint8_t kSlideDownZ = '8';
inline constexpr std::uint8_t kNoHeightTestsFrom = 45;  // this and above: no step or clearance tests

// Marked blocked when a level starts.
constexpr bool isWall(std::uint8_t type) { return type == kWall || (type >= kSolidFirst && type <= kSolidLast); }
constexpr bool isDiagonal(std::uint8_t type) { return type >= kDiagonalFirst && type <= kDiagonalLast; }
constexpr bool isSlide(std::uint8_t type) { return type >= kSlideUpZ && type <= kSlideDownZ; }
// Shapes 20..44: they stop a walker outright, no player starts in one, and the maps draw them as wall.
constexpr bool isSolidShape(std::uint8_t type) { return type >= kSolidFirst && type < kNoHeightTestsFrom; }
}  // namespace cell_type

// Flags of an axis move.
inline constexpr std::uint8_t kMoveIgnoresBlocking = 0x01;  // bit 0: occupants and blocked cells do not stop
inline constexpr std::uint8_t kMoveFollowsFloor = 0x08;     // bit 3: no step limit, the height follows the floor

// A mover's wanted displacement and its feet height, which the move may update.
struct MoveVector {
    std::int16_t dx = 0;
    std::int16_t y = 0;
    std::int16_t dz = 0;
};

// A view of the level's cells: width and height in cells and the cells in row order
// (index = column + row × width). Grid coordinates are world coordinates plus the level origin,
// as unsigned 32-bit values; anything outside the grid counts as blocked and never reads memory.
struct LevelGrid {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::span<GridCell> cells;

    // The cell at grid coordinates (x, z), or null outside the grid.
    GridCell* cellAt(std::uint32_t x, std::uint32_t z) const;
    // Column + row × width for grid coordinates (x, z), computed as the routines do (no range test).
    std::uint32_t cellIndex(std::uint32_t x, std::uint32_t z) const {
        return (x >> kCellShift) + (z >> kCellShift) * width;
    }
    GridCell* cellAtIndex(std::uint32_t index) const { return index < cells.size() ? &cells[index] : nullptr; }

    std::int16_t floorHeight(std::uint32_t x, std::uint32_t z) const;
    std::int16_t ceilingHeight(std::uint32_t x, std::uint32_t z) const;

    // Moves a body of reach 200 along one axis (0 = x, 1 = z) with the wall, step (256) and
    // clearance (768) rules; returns the new grid coordinate on that axis.
    std::uint32_t moveAxis(std::uint32_t x, std::uint32_t z, MoveVector& vector, std::uint8_t flags, int axis) const;
    std::uint32_t moveAlongX(std::uint32_t x, std::uint32_t z, MoveVector& vector, std::uint8_t flags) const {
        return moveAxis(x, z, vector, flags, 0);
    }
    std::uint32_t moveAlongZ(std::uint32_t x, std::uint32_t z, MoveVector& vector, std::uint8_t flags) const {
        return moveAxis(x, z, vector, flags, 1);
    }
};

// Floor height of one cell at in-cell coordinates (u, v), from its type's shape.
std::int16_t cellFloorHeight(const GridCell& cell, std::uint32_t u, std::uint32_t v);

// A cell of the image's cell table, read or written whole with the accessors' bounds: a read
// partly outside throws; a write partly outside stores the bytes inside, then throws. Inline:
// the level routines walk every cell of a grid with them.
inline GridCell readGridCell(PlayerControlMemory mem, std::uint32_t address) {
    mem.check(address, sizeof(GridCell));
    GridCell cell;
    std::memcpy(&cell, mem.data + address, sizeof cell);
    return cell;
}
inline void writeGridCell(PlayerControlMemory mem, std::uint32_t address, const GridCell& cell) {
    if (!mem.fits(address, sizeof cell)) {
        mem.writeBytes(address, std::span(reinterpret_cast<const std::uint8_t*>(&cell), sizeof cell));
        return;
    }
    PlayerControlMemory::watch(address, sizeof cell);
    std::memcpy(mem.data + address, &cell, sizeof cell);
}
// The cells of the table at `address`, as many as `cells` holds, copied in one read.
void readGridCells(PlayerControlMemory mem, std::uint32_t address, std::span<GridCell> cells);
// The same cells written back in one block.
void writeGridCells(PlayerControlMemory mem, std::uint32_t address, std::span<const GridCell> cells);

// The grid as the image's level header gives it, read once, for routines that address cells in
// the image's cell table. Grid coordinates are world coordinates plus the origin, as unsigned
// 32-bit values.
struct ImageGrid {
    std::uint32_t width, height, originX, originZ, cellTable;

    explicit ImageGrid(PlayerControlMemory mem)
        : width(mem.read16(layout::kGridWidth)),
          height(mem.read16(layout::kGridHeight)),
          originX(mem.read16(layout::kGridOriginX)),
          originZ(mem.read16(layout::kGridOriginZ)),
          cellTable(mem.read32(layout::kGridCellTable)) {}

    std::uint32_t gridX(std::int16_t x) const { return static_cast<std::uint32_t>(x) + originX; }
    std::uint32_t gridZ(std::int16_t z) const { return static_cast<std::uint32_t>(z) + originZ; }
    // The cell at (column, row), with no range test.
    std::uint32_t cellAddress(std::uint32_t column, std::uint32_t row) const {
        return cellTable + GridCellLayout::kSize * (column + row * width);
    }
    // The cell holding world (x, z), or 0 outside the grid (a negative coordinate is a huge one).
    std::uint32_t cellAt(std::int16_t x, std::int16_t z) const {
        const std::uint32_t column = gridX(x) >> kCellShift;
        const std::uint32_t row = gridZ(z) >> kCellShift;
        return column < width && row < height ? cellAddress(column, row) : 0;
    }
};

}  // namespace morvath::original

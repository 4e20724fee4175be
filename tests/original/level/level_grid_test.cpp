/*
 * Checks how the level grid answers height queries and how it limits a move along one axis.
 * LevelBuilder draws small maps from characters, the test makes a LevelGrid over the resulting
 * cells, and the expected positions are written relative to cell edges. The height tests cover the
 * cell shapes and positions outside the grid. The move tests cover steps, headroom, walls,
 * occupied cells, diagonals and ledges, where the move returns the new coordinate and the vector's
 * y carries the height in and out.
 */
#include "original/level/level_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/level_builder.h"

namespace morvath::original {
namespace {

using fixtures::LevelBuilder;

// World coordinates count 512 units to a cell, so cell 2 starts at 1024 and the centre of cell 1
// is 768.
constexpr std::uint32_t cellStart(std::uint32_t n) { return n * kCellSize; }
constexpr std::uint32_t centre(std::uint32_t n) { return n * kCellSize + 256; }

TEST(FloorHeightTest, FollowsTheCellShape) {
    // Every shape on a floor of 2 (64 units); the cell under test is column 1 of a 3-cell row.
    struct Case { const char* name; char shape; std::uint32_t u, v; std::int16_t expected; } cases[] = {
        {"plain", '.', 300, 300, 64},
        {"'-' at v = 256", '-', 100, 256, 64},
        {"'-' at v = 257 is 128 higher", '-', 100, 257, 192},
        {"'0' at v = 256", '0', 100, 256, 192},
        {"'0' at v = 257", '0', 100, 257, 64},
        {"'/' at u = 256", '/', 256, 0, 64},
        {"'/' at u = 257", '/', 257, 0, 192},
        {"'.' shape at u = 256", ',', 256, 0, 192},
        {"'.' shape at u = 257", ',', 257, 0, 64},
        {"'1' rises along z", '1', 0, 400, 64 + 100},
        {"'5' as '1'", '5', 0, 400, 64 + 100},
        {"'3' rises along x", '3', 400, 0, 64 + 100},
        {"'7' as '3'", '7', 400, 0, 64 + 100},
        {"'2' at u = 0 is e", '2', 0, 0, 64},
        {"'2' at u = 511 is e - 128", '2', 511, 0, 64 - 128},
        {"'6' as '2'", '6', 511, 0, 64 - 128},
        {"'4' at v = 0", '4', 0, 0, 64},
        {"'4' at v = 511", '4', 0, 511, 64 - 128},
        {"'8' at v = 256", '8', 0, 256, 64 - 128 + 64},
        {"a diagonal wall is flat", 'a', 10, 500, 64},
    };
    // A floor value counts 32 units, so 2 is 64. The slopes change by a quarter of the offset: '1'
    // at v = 400 adds 100, and '8' at v = 256 gives 64 - 128 + 64 = 0. On the falling shapes 511 /
    // 4 = 127.75 counts as the full 128, which is why '2' at u = 511 ends at -64.
    for (const auto& c : cases) {
        LevelBuilder level;
        level.grid({std::string(".") + c.shape + "."});
        // The floor is set on the cell after the grid is drawn, which leaves the shape from the
        // picture in place.
        level.editCell(1, 0, [](fixtures::CellSpec& s) { s.floor = 2; });
        auto cells = level.cells();
        const LevelGrid grid{3, 1, cells};
        EXPECT_EQ(grid.floorHeight(cellStart(1) + c.u, c.v), c.expected) << c.name;
    }
}

TEST(FloorHeightTest, OutsideTheGridIsZero) {
    // Floor 4 and ceiling 40 become 128 and 1280 at 32 units each. Both must be nonzero here, or
    // the zeros expected outside could not be told from a real cell.
    auto cells = LevelBuilder().legend('h', {.floor = 4, .ceiling = 40}).grid({"hh", "hh"}).cells();
    const LevelGrid grid{2, 2, cells};
    struct Case { const char* name; std::uint32_t x, z; std::int16_t floor, ceiling; } cases[] = {
        {"inside", 700, 700, 128, 1280},
        {"past the last column", 1024, 0, 0, 0},
        {"past the last row", 0, 1024, 0, 0},
        {"negative world position wraps outside", 0xFFFFFF00u, 0, 0, 0},
    };
    // 0xFFFFFF00 is -256 held in an unsigned value. Divided by 512 it gives column 8388607 and not
    // -1, so a single upper bound test also rejects negative positions.
    for (const auto& c : cases) {
        EXPECT_EQ(grid.floorHeight(c.x, c.z), c.floor) << c.name;
        EXPECT_EQ(grid.ceilingHeight(c.x, c.z), c.ceiling) << c.name;
    }
}

// Axis moves along x through row 1 of a corridor; the cell ahead (column 2) varies.
TEST(MoveAxisTest, StepClearanceWallAndLedgeRules) {
    // With heights of 32 units, floor 8 is 256 and ceiling 24 is 768. From y = 0 the step is
    // exactly 256 and passes; from y = -1 it is 257 and stops. The mover needs 768 units of
    // headroom, so a ceiling of 768 passes at y = 0 and fails at y = 1.
    struct Case {
        const char* name;
        const char* corridor;  // row 1, walls above and below
        fixtures::CellSpec ahead;
        std::uint32_t from;
        std::int16_t d, y;
        std::uint8_t flags;
        std::uint32_t expected;
        std::int16_t expectedY;
    } cases[] = {
        {"open floor", "#...#", {}, centre(1), 100, 0, 0, centre(1) + 100, 0},
        {"step of 256 passes", "#.h.#", {.floor = 8}, centre(1), 100, 0, 0, centre(1) + 100, 0},
        {"step of 257 stops short of the cell", "#.h.#", {.floor = 8}, centre(1), 100, -1, 0, cellStart(2) - 201, -1},
        {"step of 257 with flag 3 follows the floor", "#.h.#", {.floor = 8}, centre(1), 100, -1, kMoveFollowsFloor,
         centre(1) + 100, 256},
        {"ceiling exactly y + 768 passes", "#.h.#", {.ceiling = 24}, centre(1), 100, 0, 0, centre(1) + 100, 0},
        {"ceiling one unit lower stops", "#.h.#", {.ceiling = 24}, centre(1), 100, 1, 0, cellStart(2) - 201, 1},
        {"wall ends at its base - 201", "#.#.#", {.type = cell_type::kWall}, centre(1), 100, 0, 0, cellStart(2) - 201, 0},
        {"wall ignored with flag 0 still lacks headroom", "#.h.#", {.type = cell_type::kWall, .ceiling = 1},
         centre(1), 100, 0, kMoveIgnoresBlocking, cellStart(2) - 201, 0},
        {"solid wall type 20", "#.X.#", {.type = cell_type::kSolidFirst}, centre(1), 100, 0, 0, cellStart(2) - 201, 0},
        {"type 20 ignored with flag 0 skips height tests", "#.h.#", {.type = 20, .floor = 40, .ceiling = 1}, centre(1),
         100, 0, kMoveIgnoresBlocking, centre(1) + 100, 0},
        {"occupied cell stops", "#.h.#", {.occupant = 5}, centre(1), 100, 0, 0, cellStart(2) - 201, 0},
        {"occupied cell passes with flag 0", "#.h.#", {.occupant = 5}, centre(1), 100, 0, kMoveIgnoresBlocking,
         centre(1) + 100, 0},
        {"half step shape skips the step test", "#.h.#", {.type = '-', .floor = 20}, centre(1), 100, 0, 0,
         centre(1) + 100, 0},
        {"moving -x into a wall ends at its base + 712", "#.#.#", {.type = cell_type::kWall}, centre(3), -100, 0, 0,
         cellStart(2) + 712, 0},
        {"retreat cell occupied keeps the start", "#.ho#", {.occupant = 5}, centre(1), 700, 0, 0, centre(1), 0},
        {"diagonal 26 pulls the reach point behind the target", "#.h.#", {.type = 26}, 1100, 24, 0, 0, 1079, 0},
        {"diagonal 28 moving +x ends behind its solid half", "#.h.#", {.type = 28}, 1100, 24, 0, 0, 1078, 0},
        {"diagonal 27 moving -x ends on its free side", "#.h.#", {.type = 27}, 1300, -24, 0, 0, 1481, 0},
        {"diagonal 25 moving -x ends on its free side", "#.h.#", {.type = 25}, 1300, -24, 0, 0, 1480, 0},
        // The 25 rule sends the reach point forward on a +x move, so the target stands.
        {"diagonal 25 moving +x reaches its target", "#.h.#", {.type = 25}, 1100, 24, 0, 0, 1124, 0},
    };
    // The cell tested lies ahead of the target. From 768 a move of 100 aims at 868, still in
    // column 1, yet a wall in column 2 stops it at 1024 - 201 = 823. In the occupied retreat row
    // the target 1468 reaches toward the wall at 1536; the retreat 1335 falls in the occupied
    // column 2, so the start is kept.
    for (const auto& c : cases) {
        LevelBuilder level;
        // Rows without an 'h' in the corridor take the cell ahead from the picture itself, and the
        // spec in the row only names the same type.
        level.legend('h', c.ahead).legend('o', {.type = cell_type::kWall}).grid({"#####", c.corridor, "#####"});
        // Cells are stored row by row, so column 2 of row 1 in a grid 5 wide is index 2 + 5.
        auto loaded = level.load();
        // The load clears occupants; a body steps into the cell afterwards.
        loaded.cells[2 + 5].occupant = c.ahead.occupant;
        const LevelGrid grid = loaded.grid();
        // The height goes in through the vector and comes back in it, so it must be read after the
        // move. It changes only in the row that follows the floor, from -1 to 256.
        MoveVector vector{c.d, c.y, 0};
        EXPECT_EQ(grid.moveAlongX(c.from, centre(1), vector, c.flags), c.expected) << c.name;
        EXPECT_EQ(vector.y, c.expectedY) << c.name;
    }
}

// Types 26 and 27 swap their rules between the axes.
TEST(MoveAxisTest, DiagonalRulesAlongZ) {
    struct Case { const char* name; std::uint8_t type; std::uint32_t from; std::int16_t d; std::uint32_t expected; } cases[] = {
        {"26 moving -z ends on its free side", 26, 1300, -24, 1481},
        {"27 moving +z ends behind its solid half", 27, 1100, 24, 1079},
        {"28 moving +z as along x", 28, 1100, 24, 1078},
    };
    // The starts and distances match the x rows above. Along z, type 26 gives the 1481 that 27
    // gives along x, and 27 gives the 1079 that 26 gives there, while 28 ends at 1078 on both
    // axes.
    for (const auto& c : cases) {
        LevelBuilder level;
        level.legend('h', {.type = c.type}).grid({"###", "#.#", "#h#", "#.#", "###"});
        auto loaded = level.load();
        const LevelGrid grid = loaded.grid();
        MoveVector vector{0, 0, c.d};
        EXPECT_EQ(grid.moveAlongZ(centre(1), c.from, vector, 0), c.expected) << c.name;
    }
}

TEST(MoveAxisTest, SteppingOffALedgeEndsClearOfIt) {
    // 'h' is a ledge 512 units high, 'l' the floor below it; the mover stands at y = 512.
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        int axis;
        std::uint32_t from;
        std::int16_t d;
        std::uint32_t expected;
    } cases[] = {
        {"+x, 50 units into the lower cell becomes 201", {"#####", "#hl.#", "#####"}, 0, cellStart(2) + 50 - 100, 100,
         cellStart(2) + 201},
        {"+x, 300 units in stays", {"#####", "#hl.#", "#####"}, 0, cellStart(2) + 300 - 100, 100, cellStart(2) + 300},
        {"-x, 450 units in becomes 312", {"#####", "#.lh#", "#####"}, 0, cellStart(2) + 450 + 100, -100,
         cellStart(2) + 312},
        {"+z, 10 units in becomes 201", {"###", "#h#", "#l#", "#.#", "###"}, 1, cellStart(2) + 10 - 60, 60,
         cellStart(2) + 201},
        {"a drop of exactly 256 is a step", {"#####", "#ml.#", "#####"}, 0, cellStart(2) + 50 - 100, 100,
         cellStart(2) + 50},
    };
    // After a drop of more than 256 the mover must end at least 201 units into the lower cell when
    // moving up the axis: 1074 becomes 1225, while 1324 is already far enough. Moving down the
    // axis the limit is 312, which is 200 units short of the cell's far edge. From 'm' at 256 the
    // drop is only a step, so 1074 stands.
    for (const auto& c : cases) {
        LevelBuilder level;
        level.legend('h', {.floor = 16, .ceiling = 60}).legend('m', {.floor = 8}).legend('l', {}).grid(c.picture);
        auto loaded = level.load();
        const LevelGrid grid = loaded.grid();
        // The height has to match the floor the mover starts on. Only the 'm' picture starts at
        // 256; the -x picture has '.' here, since its ledge is in column 3, and correctly gets
        // 512.
        const std::int16_t y = c.picture[1][1] == 'm' ? 256 : 512;
        MoveVector vector{0, y, 0};
        std::uint32_t result;
        if (c.axis == 0) {
            vector.dx = c.d;
            result = grid.moveAlongX(c.from, centre(1), vector, 0);
        } else {
            vector.dz = c.d;
            result = grid.moveAlongZ(centre(1), c.from, vector, 0);
        }
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST(MoveAxisTest, MovesNeverReadOutsideTheGrid) {
    auto loaded = LevelBuilder().grid({"..", ".."}).load();
    const LevelGrid grid = loaded.grid();
    // The target is 100 - 300 = -200, in column -1 with its base at -512. The usual -x retreat of
    // base + 712 then gives 200, back inside column 0.
    MoveVector vector{-300, 0, 0};
    // Reach point outside the grid counts as blocked; the retreat cell (column 0) is free.
    EXPECT_EQ(grid.moveAlongX(100, 256, vector, 0), 200u);
    // 600 + 600 = 1200 lies in row 2 of a grid with two rows. Its base is 1024, so the retreat is
    // 823.
    vector = {0, 0, 600};
    // Reach point below the last row: blocked, and the retreat lands in row 1.
    EXPECT_EQ(grid.moveAlongZ(256, 600, vector, 0), 1024u - 201);
}

}  // namespace
}  // namespace morvath::original

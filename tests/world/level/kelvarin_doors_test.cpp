/*
 * Checks doors through their whole cycle: loading from a level, opening on request, holding,
 * closing, and the grid cells that are rewritten to match. DoorLevel builds a small level image,
 * loads the doors from it and steps them; the cases then read the door fields and the bytes of the
 * cells, because the two have to agree. Doors must be loaded before a request or a tick. A tick
 * takes the player's position and a predicate, either of which can hold a door open, so time
 * passes with nobody near unless a case says otherwise.
 */
#include "world/level/kelvarin_doors.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/error_of.h"
#include "fixtures/level_builder.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"

namespace morvath {
namespace {

using fixtures::DoorSpec;
using fixtures::LevelBuilder;
using fixtures::LoadedLevel;
using original::GridCellLayout;
using testing::errorOf;

constexpr std::uint8_t kStartsOpen = 0x40;
constexpr std::uint8_t kAlongZ = 0x02;
// This is 43 height units of 32, so an open door's ceiling converts to a cell byte without a
// remainder: from closed height 4, (128 + 1376) / 32 = 47.
constexpr int kDoorHeight = 1376;

// Keeps the image and the doors together, since the doors hold cell addresses that have a meaning
// only within this image.
struct DoorLevel {
    LoadedLevel level;
    KelvarinDoors doors;

    DoorLevel(std::uint16_t width, std::uint16_t height, std::vector<DoorSpec> specs) {
        LevelBuilder builder;
        builder.size(width, height);
        for (const auto& d : specs) {
            // The level routines give each door its cell's floor as its closed height.
            builder.door(d).editCell(d.column, d.row, [&](fixtures::CellSpec& cell) { cell.floor = d.closedHeight; });
        }
        level = builder.load();
        doors.load(level.mem(), kDoorHeight);
    }
    original::PlayerControlMemory mem() const { return level.mem(); }
    // Cells lie row by row, so column 2 of row 1 in a level 5 wide is cell 7. Nothing is checked
    // here: a column past the width gives a cell of the next row.
    std::uint32_t cellAddress(std::uint32_t column, std::uint32_t row) const {
        const original::LevelHeaderView header(level.mem());
        return header.cellTable() + GridCellLayout::kSize * (column + row * header.gridWidth());
    }
    std::uint8_t cellByte(std::uint32_t cell, std::uint32_t field) const { return mem().read8(cell + field); }
    bool blocked(std::uint32_t cell) const { return cellByte(cell, GridCellLayout::kFlags) & original::kCellBlocked; }
    void tick(int times, std::int32_t x = KelvarinDoors::kNoPlayer, std::int32_t z = KelvarinDoors::kNoPlayer,
              const KelvarinDoors::KeepOpen& keepOpen = {}) {
        for (int i = 0; i < times; ++i) doors.tick(mem(), x, z, keepOpen);
    }
};

TEST(KelvarinDoors, PositionsAndCells) {
    // A door sits on the higher edge of its cell along its own axis and in the middle across it:
    // along x at column 2 and row 2 that is x = 1536 and z = 1280. It covers its cell and the
    // neighbour on both sides, and a neighbour beyond the grid is dropped.
    struct Case {
        const char* name;
        DoorSpec door;
        std::int32_t x, z;  // grid coordinates (the level origin added back)
        std::vector<std::pair<int, int>> cells;
    } cases[] = {
        {"along x in the middle", {.column = 2, .row = 2}, 2 * 512 + 512, 2 * 512 + 256, {{1, 2}, {2, 2}, {3, 2}}},
        {"along z in the middle", {.column = 2, .row = 2, .orientation = kAlongZ}, 2 * 512 + 256, 2 * 512 + 512,
         {{2, 1}, {2, 2}, {2, 3}}},
        {"along x at column 0", {.column = 0, .row = 3}, 512, 3 * 512 + 256, {{0, 3}, {1, 3}}},
        {"along x at the last column", {.column = 4, .row = 0}, 4 * 512 + 512, 256, {{3, 0}, {4, 0}}},
        {"along z at row 0", {.column = 1, .row = 0, .orientation = kAlongZ}, 512 + 256, 512, {{1, 0}, {1, 1}}},
        {"along z at the last row", {.column = 1, .row = 3, .orientation = kAlongZ}, 512 + 256, 3 * 512 + 512, {{1, 2}, {1, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DoorLevel level(5, 4, {c.door});
        ASSERT_EQ(level.doors.doors.size(), 1u);
        const KelvarinDoor& door = level.doors.doors[0];
        const original::LevelHeaderView header(level.mem());
        EXPECT_EQ(door.x + header.gridOriginX(), c.x);
        EXPECT_EQ(door.z + header.gridOriginZ(), c.z);
        EXPECT_EQ(door.cell, level.cellAddress(c.door.column, c.door.row));
        std::vector<std::uint32_t> expected;
        for (const auto& [column, row] : c.cells) expected.push_back(level.cellAddress(column, row));
        EXPECT_EQ(door.cells, expected);
    }
}

TEST(KelvarinDoors, DoorsOutsideTheGrid) {
    struct Case {
        const char* name;
        DoorSpec door;
    } cases[] = {
        {"column W", {.column = 5, .row = 0}},
        {"row H", {.column = 0, .row = 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelBuilder builder;
        builder.size(5, 4).door({.column = 1, .row = 1}).door(c.door);
        LoadedLevel level = builder.load();
        const std::vector<std::uint8_t> before(level.image->bytes().begin(), level.image->bytes().end());
        KelvarinDoors doors;
        // Entries left from an earlier load, which a failing load has to drop as well.
        doors.doors.resize(3);
        // Column 5 and row 4 are the first ones outside a 5 by 4 grid. Every door has to be
        // checked before any cell is written, as the valid first door would otherwise leave a
        // half-changed image.
        EXPECT_EQ(errorOf([&] { doors.load(level.mem(), kDoorHeight); }), "Door outside map grid");
        EXPECT_TRUE(doors.doors.empty());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), level.image->bytes().begin()))
            << "the first door's cells are not written either";
    }
}

TEST(KelvarinDoors, LoadWritesTheStartingState) {
    DoorLevel level(5, 5, {{.column = 2, .row = 1, .flags = 0, .hold = 10, .switchesRequired = 2, .closedHeight = 3},
                           {.column = 2, .row = 3, .flags = kStartsOpen | 0x98, .hold = 0, .closedHeight = 4}});
    const KelvarinDoor& closed = level.doors.doors[0];
    const KelvarinDoor& open = level.doors.doors[1];
    // The hold byte counts in fours, so 10 becomes 40 ticks, but the counter starts at 90 when the
    // hold is shorter than that.
    EXPECT_EQ(closed.holdTime, 40u);
    EXPECT_EQ(closed.holdCounter, 90);
    EXPECT_EQ(closed.switchesRequired, 2u);
    EXPECT_EQ(closed.closedHeight, 96);
    EXPECT_EQ(closed.openHeight, 96 + kDoorHeight);
    EXPECT_EQ(closed.opening, 0);
    EXPECT_EQ(closed.openness, 0.0f);
    EXPECT_EQ(open.opening, 1);
    EXPECT_EQ(open.openness, 1.0f);
    EXPECT_EQ(open.previousOpenness, 1.0f);
    for (const std::uint32_t cell : closed.cells) {
        EXPECT_EQ(level.cellByte(cell, GridCellLayout::kType), KelvarinDoors::kClosedShape);
        EXPECT_EQ(level.cellByte(cell, GridCellLayout::kFloor), 3);
        EXPECT_EQ(level.cellByte(cell, GridCellLayout::kCeiling), 3);
        EXPECT_TRUE(level.blocked(cell));
    }
    for (const std::uint32_t cell : open.cells) {
        EXPECT_EQ(level.cellByte(cell, GridCellLayout::kType), KelvarinDoors::kOpenShape);
        EXPECT_EQ(level.cellByte(cell, GridCellLayout::kFloor), 4);
        EXPECT_EQ(level.cellByte(cell, GridCellLayout::kCeiling), (128 + kDoorHeight) / 32);
        EXPECT_FALSE(level.blocked(cell));
    }
}

// Ticks during which the door stands fully open after a request, with nobody near.
int ticksFullyOpen(std::uint8_t holdByte) {
    // An opening door gains 0.075 a tick, so it reaches 1 on tick 14, after 13 ticks below it. The
    // returned count leaves out the opening and the closing.
    DoorLevel level(5, 5, {{.column = 2, .row = 2, .hold = holdByte}});
    level.doors.open(0);
    int fullyOpen = 0;
    for (int t = 0; t < 1000; ++t) {
        level.tick(1);
        if (level.doors.doors[0].openness == 1.0f) ++fullyOpen;
    }
    return fullyOpen;
}

TEST(KelvarinDoors, HoldTimes) {
    // The byte times four gives the hold, raised to 90 when shorter: 1 and 10 both hold 90 ticks,
    // 100 holds 400. A byte of 0 means no limit, so the door stays open for the remaining 1000 -
    // 13 = 987 ticks.
    struct Case {
        const char* name;
        std::uint8_t holdByte;
        int ticks;
    } cases[] = {
        {"hold 40 holds 90 ticks", 10, 90},
        {"hold 4 holds 90 ticks", 1, 90},
        {"hold 400 holds 400 ticks", 100, 400},
        {"hold 0 never closes", 0, 1000 - 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ticksFullyOpen(c.holdByte), c.ticks);
    }
}

TEST(KelvarinDoors, SomeoneInTheDoorwayKeepsItOpen) {
    struct Case {
        const char* name;
        std::uint8_t orientation;
        std::int32_t dx, dz;  // player offset from the door
        bool keptOpen;
    } cases[] = {
        {"along x: 399 across and 1149 along", 0, 1149, 399, true},
        {"along x: 400 across", 0, 0, 400, false},
        {"along x: 1150 along", 0, -1150, 0, false},
        {"along z: 399 across and 1149 along", kAlongZ, -399, -1149, true},
        {"along z: 400 across", kAlongZ, 400, 0, false},
        {"along z: 1150 along", kAlongZ, 0, 1150, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DoorLevel level(5, 5, {{.column = 2, .row = 2, .hold = 10, .orientation = c.orientation}});
        const KelvarinDoor& door = level.doors.doors[0];
        level.doors.open(0);
        // Long enough for a full cycle: 14 ticks to open, 90 fully open and about 14 to close, so
        // the door has shut unless the player counts as being in the doorway. Both limits are
        // strict: 399 across is near, 400 is not.
        level.tick(200, door.x + c.dx, door.z + c.dz);
        EXPECT_EQ(door.opening, c.keptOpen ? 1 : 0);
        EXPECT_EQ(level.doors.closedCount, c.keptOpen ? 0u : 1u);
    }
}

TEST(KelvarinDoors, KeepOpenPredicateAndRequests) {
    DoorLevel level(5, 5, {{.column = 2, .row = 2, .hold = 10}});
    const KelvarinDoor& door = level.doors.doors[0];
    level.doors.open(0);
    level.doors.open(0);
    EXPECT_EQ(level.doors.openedCount, 1u) << "a second request finds the door opening";
    int asked = 0;
    // The predicate is asked once per tick for the door, also while it is still opening. Its 200
    // ticks outlast the hold of 90, so the first tick without it lets the door go at once.
    level.tick(200, KelvarinDoors::kNoPlayer, KelvarinDoors::kNoPlayer, [&](const KelvarinDoor& d) {
        ++asked;
        return &d == &door;
    });
    EXPECT_EQ(asked, 200);
    EXPECT_EQ(door.opening, 1) << "the other player near the door";
    level.tick(1);
    EXPECT_EQ(door.opening, 0);
    // The tick that lets go does not move the door; the first step down comes one tick later.
    level.tick(2);
    EXPECT_FLOAT_EQ(door.openness, 1.0f - 2 * KelvarinDoors::kStep);
    EXPECT_FLOAT_EQ(door.previousOpenness, 1.0f - KelvarinDoors::kStep);
    level.doors.open(0);
    EXPECT_EQ(level.doors.openedCount, 2u);
    level.tick(1);
    EXPECT_FLOAT_EQ(door.openness, 1.0f - KelvarinDoors::kStep) << "a request while closing opens it again";
    EXPECT_EQ(errorOf([&] { level.doors.open(1); }), "out_of_range");
}

TEST(KelvarinDoors, AClosingDoorStopsForSomeoneButDoesNotReopen) {
    DoorLevel level(5, 5, {{.column = 2, .row = 2, .hold = 1}});
    KelvarinDoor& door = level.doors.doors[0];
    level.doors.open(0);
    // Letting go happens on tick 103, so tick 104 already takes the first step down; three more
    // bring openness to about 0.7.
    level.tick(14 + 90);  // fully open, held, let go
    ASSERT_EQ(door.opening, 0);
    level.tick(3);
    const float stopped = door.openness;
    level.tick(10, door.x, door.z);
    EXPECT_EQ(door.openness, stopped);
    level.tick(1);
    EXPECT_LT(door.openness, stopped);
    // About 0.625 is left, nine steps of 0.075, so 30 ticks reach 0 with room to spare, and
    // openness must stop there.
    level.tick(30);
    EXPECT_EQ(door.openness, 0.0f);
    level.tick(5, door.x, door.z);
    EXPECT_EQ(door.openness, 0.0f) << "standing in a closed doorway does not open it";
}

TEST(KelvarinDoors, GridSeesTheDoorOpenOnlyAbove085) {
    struct Case {
        const char* name;
        // The threshold has to be compared in single precision: 0.85f is slightly larger than the
        // double 0.85, so a comparison in double would treat the first case as open.
        float openness;
        bool passable;
    } cases[] = {
        {"0.85 is closed", 0.85f, false},
        {"0.925 is open", 0.925f, true},
        {"0 is closed", 0.0f, false},
        {"1 is open", 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DoorLevel level(5, 5, {{.column = 2, .row = 2, .closedHeight = 2}});
        KelvarinDoor& door = level.doors.doors[0];
        door.openness = c.openness;  // not opening, someone in the doorway: openness stays
        level.tick(1, door.x, door.z);
        ASSERT_EQ(door.openness, c.openness);
        for (const std::uint32_t cell : door.cells) {
            EXPECT_EQ(level.blocked(cell), !c.passable);
            EXPECT_EQ(level.cellByte(cell, GridCellLayout::kType), c.passable ? 0 : 20);
            EXPECT_EQ(level.cellByte(cell, GridCellLayout::kFloor), 2);
            EXPECT_EQ(level.cellByte(cell, GridCellLayout::kCeiling), c.passable ? (64 + kDoorHeight) / 32 : 2);
        }
    }
}

TEST(KelvarinDoors, TheSecondClosingTickReachesExactly085AndBlocks) {
    DoorLevel level(5, 5, {{.column = 2, .row = 2, .hold = 1}});
    const KelvarinDoor& door = level.doors.doors[0];
    level.doors.open(0);
    level.tick(13 + 90);  // fully open on tick 14, held 90 ticks, let go on tick 103
    ASSERT_EQ(door.opening, 0);
    ASSERT_EQ(door.openness, 1.0f);
    level.tick(1);
    EXPECT_FALSE(level.blocked(door.cell)) << "0.925 is open";
    level.tick(1);
    // 1 - 0.075 - 0.075 in single precision lands on 0.85f itself, which is not above 0.85.
    EXPECT_EQ(door.openness, 0.85f);
    EXPECT_TRUE(level.blocked(door.cell));
    EXPECT_EQ(level.cellByte(door.cell, GridCellLayout::kType), KelvarinDoors::kClosedShape);
}

TEST(KelvarinDoors, WritesOutsideTheImageThrow) {
    DoorLevel level(5, 5, {{.column = 2, .row = 2}});
    // Replaces the door's cells with an address four bytes before the end of the image, so that
    // writing the cell's fields runs past it.
    level.doors.doors[0].cells = {original::kMappedImageSize - 4};
    // Caught here by hand because errorOf gives out_of_range by name and drops its text, which is
    // what this case compares.
    try {
        level.tick(1);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Mapped game data address outside buffer");
    }
}

}  // namespace
}  // namespace morvath

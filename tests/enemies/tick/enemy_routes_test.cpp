/*
 * Checks the enemies' route search on small built levels: whether a straight line or a heading can
 * be walked, and which cell comes first on the way to the player. The tests place records and edit
 * cells in a RouteRoom's memory, ask the search, and read the answer or the target stored in the
 * enemy record. Many cases come in pairs on either side of a limit, so a changed comparison shows
 * at once. The last test goes through KelvarinEnemies and ties the console routine numbers to the
 * same search.
 */
#include "enemies/tick/enemy_routes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/kelvarin_enemies.h"
#include "fixtures/enemy_ai_arena.h"
#include "fixtures/level_builder.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/runtime/routine_ids.h"

namespace morvath {
namespace {

using namespace original;
using fixtures::EnemyAiArena;
using fixtures::CellSpec;
using fixtures::LevelBuilder;

// A level with the AI's tables (for the range and bearing a route stores) and a route search
// over it. Columns and rows address cells; "world" coordinates are positions plus the origin.
struct RouteRoom {
    explicit RouteRoom(const LevelBuilder& level) : arena(false, level), routes(arena.mem, sine) {}

    // Members are initialised in the order they are declared. The arena has to stay first, because
    // mem, sine and routes are built from arena.mem, and routes also takes the finished sine
    // table.
    EnemyAiArena arena;
    PlayerControlMemory mem = arena.mem;
    SineTableCopy sine = imageSineTable(arena.mem);
    EnemyRoutes routes;

    // An enemy standing on the centre of (column, row), moved by (dx, dz) inside the cell.
    EnemyRecord enemyAt(int column, int row, std::int16_t dx = 0, std::int16_t dz = 0, std::uint8_t kind = 11) {
        const auto e = arena.room.records.enemy({.kind = kind,
                                                 .x = static_cast<std::int16_t>(arena.room.records.centreX(column) + dx),
                                                 .z = static_cast<std::int16_t>(arena.room.records.centreZ(row) + dz)});
        // Height checks start from this word, so it is taken from the cell under the enemy (floor
        // 8 gives 256). Editing the cell later does not update it.
        e.setFloorHeight(static_cast<std::int16_t>(cell(column, row).floor * kHeightUnit));
        return e;
    }
    void playerAt(int column, int row, std::int16_t dx = 0, std::int16_t dz = 0) const {
        mem.write16(layout::kPlayerPosition, static_cast<std::uint16_t>(arena.room.records.centreX(column) + dx));
        mem.write16(layout::kPlayerPosition + 4, static_cast<std::uint16_t>(arena.room.records.centreZ(row) + dz));
    }
    GridCell cell(int column, int row) const { return readGridCell(mem, arena.room.cell(column, row)); }
    void setType(int column, int row, std::uint8_t type) const {
        mem.write8(arena.room.cell(column, row) + GridCellLayout::kType, type);
    }
    // Cells are 512 wide with their centre at 256: world(4) is 4 * 512 + 256 = 2304, and world(4,
    // 400) is 2448.
    static std::int32_t world(int cell, std::int32_t inCell = 256) { return cell * 512 + inCell; }
    // The target point the last route stored, as (column, row) of its cell and in-cell offsets.
    std::int32_t targetWorldX(const EnemyRecord& e) const { return e.targetX() + mem.read16(layout::kGridOriginX); }
    std::int32_t targetWorldZ(const EnemyRecord& e) const { return e.targetZ() + mem.read16(layout::kGridOriginZ); }
};

LevelBuilder openLevel(std::uint16_t size = 10) { return LevelBuilder().size(size, size); }

// Start and end are one point, so the walk has length 0, yet that point is still tested. Ten cells
// make 5120 units, which leaves x from 200 to 4919, both included.
TEST(IsPathClear, TestedPointsKeep200InsideTheGrid) {
    struct Case {
        const char* name;
        std::int32_t x, z;
        bool clear;
    } cases[] = {
        {"x = 199 fails (both ends equal: one step is still tested)", 199, 2000, false},
        {"x = 200 passes", 200, 2000, true},
        {"z = 199 fails", 2000, 199, false},
        {"x = width * 512 - 200 fails", 10 * 512 - 200, 2000, false},
        {"x = width * 512 - 201 passes", 10 * 512 - 201, 2000, true},
        {"z = height * 512 - 200 fails", 2000, 10 * 512 - 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteRoom room(openLevel());
        const auto e = room.enemyAt(4, 4);
        EXPECT_EQ(room.routes.isPathClear(e.address(), c.x, c.z, c.x, c.z, false), c.clear);
    }
}

// Shapes 20 and 44 block while 19 and 45 pass, which pins both ends of the solid range. With
// heights, points 180 to the side are probed too, so the two answers differ for a solid cell
// beside the line.
TEST(IsPathClear, SolidShapesOnTheLineOrBesideItWithHeights) {
    struct Case {
        const char* name;
        int column, row;  // the edited cell; the walk runs along row 4 from column 2 to column 7
        std::uint8_t type;
        bool clearFlat, clearWithHeights;
    } cases[] = {
        {"shape 20 on the line blocks", 5, 4, 20, false, false},
        {"shape 44 on the line blocks", 5, 4, 44, false, false},
        {"shape 19 on the line passes", 5, 4, 19, true, true},
        {"shape 45 on the line passes", 5, 4, 45, true, true},
        {"a wall of type 1 is no solid shape here", 5, 4, 1, true, true},
        {"shape 20 beside the line: only the probes 180 across reach it", 5, 5, 20, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteRoom room(openLevel());
        const auto e = room.enemyAt(2, 4);
        room.setType(c.column, c.row, c.type);
        // Row 4's line at in-cell z 400: the probe at z + 180 lies in row 5.
        const std::int32_t z = RouteRoom::world(4, 400);
        // z is 2448, and 2448 + 180 = 2628 lies past 2560, where row 5 begins; 2448 - 180 = 2268
        // stays in row 4.
        EXPECT_EQ(room.routes.isPathClear(e.address(), RouteRoom::world(2), z, RouteRoom::world(7), z, false), c.clearFlat);
        EXPECT_EQ(room.routes.isPathClear(e.address(), RouteRoom::world(2), z, RouteRoom::world(7), z, true),
                  c.clearWithHeights);
    }
}

// Floors and ceilings count in units of 32, so 8 is 256 and 9 is 288. Because of the probe behind
// the walker, a drop between cells fails at 288 just as a rise does.
TEST(IsPathClear, StepsDropsAndHeadroomCountOnlyWithHeights) {
    struct Case {
        const char* name;
        std::uint8_t startFloor, nextFloor, nextCeiling;
        bool clearWithHeights;
    } cases[] = {
        {"a step up of 256 passes", 0, 8, 48, true},
        {"a step up of 288 blocks", 0, 9, 48, false},
        {"a drop of 256 passes (the probe 180 back climbs 256 again)", 8, 0, 48, true},
        {"a drop of 288 blocks: the drop is allowed, the probe back climbing it is not", 9, 0, 48, false},
        {"headroom of 800 fits a body of 768 (+ 32)", 0, 0, 25, true},
        {"headroom of 768 does not", 0, 0, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The walk leaves the start cells (columns 1..3, floor startFloor) into columns 4..8.
        const CellSpec start{.floor = c.startFloor, .ceiling = 80};
        const CellSpec next{.floor = c.nextFloor, .ceiling = c.nextCeiling};
        RouteRoom room(LevelBuilder()
                           .legend('s', start)
                           .legend('n', next)
                           .grid({"..........", "..........", "..........", "..........", ".sssnnnnn.",
                                  "..........", "..........", "..........", "..........", ".........."}));
        // The enemy takes over startFloor from its cell, so the first comparison finds no
        // difference and the edge between columns 3 and 4 decides.
        const auto e = room.enemyAt(2, 4);
        const std::int32_t z = RouteRoom::world(4);
        // Probes 180 across stay in row 4 (in-cell 76..436); those along x reach the next cells.
        EXPECT_TRUE(room.routes.isPathClear(e.address(), RouteRoom::world(2), z, RouteRoom::world(6), z, false));
        EXPECT_EQ(room.routes.isPathClear(e.address(), RouteRoom::world(2), z, RouteRoom::world(6), z, true),
                  c.clearWithHeights);
    }
}

// With the whole level at floor 0, the enemy's floor word is the only source of a height
// difference. There is no edge to climb back over, so a drop of 1024 passes here.
TEST(IsPathClear, TheEnemysFloorWordStartsTheHeightComparison) {
    struct Case {
        const char* name;
        std::int16_t enemyFloor;  // +90, on a level whose floors are all 0
        bool clearWithHeights;
    } cases[] = {
        {"a drop of 1024 from the enemy's floor passes", 1024, true},
        {"a drop of 1056 blocks", 1056, false},
        {"a rise of 256 passes", -256, true},
        {"a rise of 288 blocks", -288, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteRoom room(openLevel());
        const auto e = room.enemyAt(3, 3);
        // Replaces the height enemyAt took from the cell, so it has to come after the placing.
        e.setFloorHeight(c.enemyFloor);
        const std::int32_t x = RouteRoom::world(3), z = RouteRoom::world(3);
        EXPECT_EQ(room.routes.isPathClear(e.address(), x, z, x + 100, z, true), c.clearWithHeights);
        EXPECT_TRUE(room.routes.isPathClear(e.address(), x, z, x + 100, z, false));
    }
}

// A turn has 4096 steps, with 0 toward -z and 1024 toward +x, so 3072 leads toward -x. The reach
// ends at 5461 without heights and at 8192 with them, even over open ground. As a signed number
// 0xFFFFFFFF would be -1 and slip under the limit.
TEST(IsHeadingClear, ReachLimitsAndDirection) {
    struct Case {
        const char* name;
        std::int32_t heading;
        std::uint32_t distance;
        bool withHeights;
        bool clear;
    } cases[] = {
        {"5461 without heights is tested", 3072, 5461, false, true},
        {"5462 without heights is never clear", 3072, 5462, false, false},
        {"8192 with heights is tested", 3072, 8192, true, true},
        {"8193 with heights is never clear", 3072, 8193, true, false},
        {"a huge distance (unsigned) is never clear", 3072, 0xFFFFFFFF, true, false},
        {"heading 1024 walks along +x into the solid cell", 1024, 2048, false, false},
        {"only the low 12 bits of the heading count", 1024 + 4096, 2048, false, false},
        {"heading 0 walks along -z past it", 0, 2048, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From the centre of column 20, at 10496, the walk of 8192 toward -x ends at 2304, so the
        // border rule cannot be what fails it.
        RouteRoom room(openLevel(40));
        const auto e = room.enemyAt(20, 20);
        // Column 22 spans 11264 to 11775, and the walk of 2048 toward +x runs from 10496 to 12544,
        // right across it.
        room.setType(22, 20, 20);
        EXPECT_EQ(room.routes.isHeadingClear(e.address(), c.heading, c.distance, c.withHeights), c.clear);
    }
}

// In a shared cell there is no next cell to walk to, so the target is the player's exact position:
// 256 + 100 = 356 and 256 - 60 = 196. A start or goal in an outermost row or column ends the
// search before anything is stored.
TEST(RouteToPlayer, SharedCellTargetsThePlayerAndBorderCellsFail) {
    RouteRoom room(openLevel());
    const auto e = room.enemyAt(4, 4);
    room.playerAt(4, 4, 100, -60);
    ASSERT_TRUE(room.routes.routeToPlayer(e.address(), false, false));
    EXPECT_EQ(room.targetWorldX(e), RouteRoom::world(4, 356));
    EXPECT_EQ(room.targetWorldZ(e), RouteRoom::world(4, 196));
    EXPECT_EQ(e.targetY(), 0);
    // The target lies in the record as a position, so its address can serve as the second point of
    // the bearing.
    EXPECT_EQ(e.targetBearing(), bearingBetween(room.mem, e.address(), e.address() + EnemyRecordLayout::kTargetX) & 0xFFF);
    EXPECT_NE(e.targetDistance(), 0u) << "the range to the target is measured";

    struct Case {
        const char* name;
        int enemyColumn, enemyRow, playerColumn, playerRow;
    } borders[] = {
        {"player in column 0", 4, 4, 0, 4},
        {"player in the last row", 4, 4, 4, 9},
        {"enemy in row 0", 4, 0, 4, 4},
        {"enemy in the last column", 9, 4, 4, 4},
    };
    for (const Case& c : borders) {
        SCOPED_TRACE(c.name);
        RouteRoom border(openLevel());
        const auto b = border.enemyAt(c.enemyColumn, c.enemyRow);
        border.playerAt(c.playerColumn, c.playerRow);
        EXPECT_FALSE(border.routes.routeToPlayer(b.address(), false, false));
        EXPECT_EQ(b.targetX(), 0) << "nothing is stored";
    }
}

// The cell search has its own limits: a drop may be 32 units, 1024, where the straight walk with
// heights already stops at 288 between cells.
TEST(RouteToPlayer, FloorStepsBetweenCellsAndHeadroom) {
    struct Case {
        const char* name;
        std::uint8_t fromFloor, toFloor, toCeiling;
        bool routes;
    } cases[] = {
        {"a rise of 8 (256) passes", 0, 8, 60, true},
        {"a rise of 9 (288) blocks", 0, 9, 60, false},
        {"a drop of 32 (1024) passes", 33, 1, 60, true},
        {"a drop of 33 (1056) blocks", 33, 0, 60, false},
        {"25 units of headroom fit a body of 768 ((768 + 63) / 32 = 25)", 0, 0, 25, true},
        {"24 units do not", 0, 0, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A corridor along row 1: the enemy at column 1 and 2 on fromFloor, the player on column 3.
        RouteRoom room(LevelBuilder()
                           .legend('X', {.type = 20})
                           .legend('f', {.floor = c.fromFloor, .ceiling = 80})
                           .legend('t', {.floor = c.toFloor, .ceiling = c.toCeiling})
                           .grid({"XXXXXX", "XfftXX", "XXXXXX"}));
        // The step under test is the one from column 2 to column 3. Starting a cell earlier keeps
        // the first step on level ground, and the solid cells leave no other way.
        const auto e = room.enemyAt(1, 1);
        room.playerAt(3, 1);
        EXPECT_EQ(room.routes.routeToPlayer(e.address(), false, false), c.routes);
        if (c.routes) {
            EXPECT_EQ(room.targetWorldX(e), RouteRoom::world(2)) << "the first step is the next cell's centre";
            EXPECT_EQ(room.targetWorldZ(e), RouteRoom::world(1));
        }
    }
}

// Both diagonal goals have several routes of equal length, so the order in which neighbours are
// tried picks the first step. Another order would give routes just as short, but other targets.
TEST(RouteToPlayer, NeighboursAreTriedPlusXFirst) {
    struct Case {
        const char* name;
        int playerColumn, playerRow;
        int firstColumn, firstRow;
    } cases[] = {
        {"diagonal goal: +x is taken before +z", 5, 5, 4, 3},
        {"goal behind in -x and -z: -x is taken before -z", 1, 1, 2, 3},
        {"straight along +z", 3, 6, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteRoom room(openLevel(8));
        const auto e = room.enemyAt(3, 3);
        room.playerAt(c.playerColumn, c.playerRow);
        ASSERT_TRUE(room.routes.routeToPlayer(e.address(), false, false));
        EXPECT_EQ(room.targetWorldX(e), RouteRoom::world(c.firstColumn));
        EXPECT_EQ(room.targetWorldZ(e), RouteRoom::world(c.firstRow));
    }
}

// The ways round by row 1 and by row 5 both take 7 steps, so the order of the neighbours breaks
// the tie.
TEST(RouteToPlayer, RouteGoesAroundSolidShapes) {
    RouteRoom room(LevelBuilder().legend('X', {.type = 30}).grid({"........", "........", "...X....", "...X....",
                                                                   "...X....", "........", "........", "........"}));
    const auto e = room.enemyAt(2, 3);
    room.playerAt(5, 3);
    ASSERT_TRUE(room.routes.routeToPlayer(e.address(), false, false));
    EXPECT_EQ(room.targetWorldX(e), RouteRoom::world(2));
    EXPECT_EQ(room.targetWorldZ(e), RouteRoom::world(4)) << "around the wall: +z before -z";
}

// The corridor is one cell wide, so a refused first step means no route at all.
TEST(RouteToPlayer, StartRuleKeepsTheFirstStepOutOfOtherEnemiesCells) {
    struct Case {
        const char* name;
        bool rule, queenRule;
        std::uint8_t occupantKind;
        bool occupantIsSelf;
        int playerColumn;
        bool routes;
    } cases[] = {
        {"without the rule a held cell is no obstacle", false, false, 11, false, 4, true},
        {"with the rule the first step may not enter it", true, false, 11, false, 4, false},
        {"unless it is the goal", true, false, 11, false, 2, true},
        {"or the mark is the enemy's own index", true, false, 11, true, 4, true},
        {"a Queen's cell is free under the Queen rule", true, true, 7, false, 4, true},
        {"but not without it", true, false, 7, false, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteRoom room(LevelBuilder().legend('X', {.type = 20}).grid({"XXXXXX", "X....X", "XXXXXX"}));
        const auto e = room.enemyAt(1, 1);
        const auto other = room.enemyAt(2, 1, 0, 0, c.occupantKind);
        // Overwrites the mark left by placing the second enemy with the first one's index, though
        // the second still stands there. The check below makes sure the two indices differ.
        if (c.occupantIsSelf) room.mem.write8(room.arena.room.cell(2, 1) + GridCellLayout::kOccupantIndex, e.index());
        ASSERT_NE(other.index(), e.index());
        room.playerAt(c.playerColumn, 1);
        EXPECT_EQ(room.routes.routeToPlayer(e.address(), c.rule, c.queenRule), c.routes);
    }
}

TEST(RouteToPlayer, StartRuleWalksAStrayEnemyBackToItsCellCentreFirst) {
    // The enemy stands in (2, 2) off its centre along +x; the route's first step is (2, 3). The
    // straight walk there starts with a probe 180 along +x in the solid cell (3, 2); the walk
    // back to the centre keeps its probes in (2, 2).
    struct Case {
        const char* name;
        std::int16_t offCentre;
        bool rule;
        bool toCentre;
    } cases[] = {
        {"129 off with the rule: back to the centre", 129, true, true},
        {"129 off without the rule: the route's cell", 129, false, false},
        {"128 off is not off enough", 128, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteRoom room(openLevel(8));
        // At 129 off, the probe is at 256 + 129 + 180 = 565, past 512 and so in this cell. At 128
        // it is at 564 and lands here too, so the last case turns on the offset limit and not on
        // the probe.
        room.setType(3, 2, 20);
        const auto e = room.enemyAt(2, 2, c.offCentre, 0);
        room.playerAt(2, 5);
        ASSERT_TRUE(room.routes.routeToPlayer(e.address(), c.rule, false));
        EXPECT_EQ(room.targetWorldX(e), RouteRoom::world(2));
        EXPECT_EQ(room.targetWorldZ(e), RouteRoom::world(c.toCentre ? 2 : 3));
    }
}

// A search stamps the cells it reaches with its generation number, so older stamps need no
// clearing until the number wraps. The count then returns to 1, the number the first search used;
// if its stamps survived, the goal would look reached and the route would lead through the new
// wall.
TEST(RouteToPlayer, GenerationWrapClearsOldStampsSoNoStaleRouteSurvives) {
    RouteRoom room(LevelBuilder().legend('X', {.type = 20}).grid({"XXXXXXX", "X.....X", "XXXXXXX"}));
    const auto e = room.enemyAt(1, 1);
    room.playerAt(5, 1);
    ASSERT_TRUE(room.routes.routeToPlayer(e.address(), false, false));
    EXPECT_EQ(room.routes.generation(), 1u);

    // Wall the corridor off; the goal cell still carries stamp 1 from the first search.
    room.setType(3, 1, 20);
    room.routes.setGeneration(0xFFFFFFFF);
    EXPECT_FALSE(room.routes.routeToPlayer(e.address(), false, false));
    EXPECT_EQ(room.routes.generation(), 1u) << "after the wrap the count starts again at 1";

    room.setType(3, 1, 0);
    EXPECT_TRUE(room.routes.routeToPlayer(e.address(), false, false));
    EXPECT_EQ(room.routes.generation(), 2u);
}

// The addresses are taken after the first search and compared after five more over the same grid,
// with the goal moved and the start rule switched on and off.
TEST(RouteToPlayer, SearchesReuseTheirBuffers) {
    RouteRoom room(openLevel(16));
    const auto e = room.enemyAt(2, 2);
    room.playerAt(13, 13);
    ASSERT_TRUE(room.routes.routeToPlayer(e.address(), false, false));
    const auto* parent = room.routes.parentStorage();
    const auto* stamp = room.routes.stampStorage();
    const auto* queue = room.routes.queueStorage();
    for (int i = 0; i < 5; ++i) {
        room.playerAt(13 - i, 3 + i);
        ASSERT_TRUE(room.routes.routeToPlayer(e.address(), i % 2 == 0, false));
    }
    EXPECT_EQ(room.routes.parentStorage(), parent);
    EXPECT_EQ(room.routes.stampStorage(), stamp);
    EXPECT_EQ(room.routes.queueStorage(), queue);
}

// A search that has not run yet stands at generation 0, so a shared counter would show as soon as
// the first room has searched.
TEST(RouteToPlayer, TwoSearchesDoNotShareBuffers) {
    // Two components (two Scenes) in one process: a search in one leaves the other's stamps alone.
    RouteRoom first(openLevel());
    RouteRoom second(openLevel());
    const auto a = first.enemyAt(2, 2);
    const auto b = second.enemyAt(2, 2);
    first.playerAt(6, 6);
    second.playerAt(6, 6);
    ASSERT_TRUE(first.routes.routeToPlayer(a.address(), false, false));
    ASSERT_TRUE(first.routes.routeToPlayer(a.address(), false, false));
    EXPECT_EQ(first.routes.generation(), 2u);
    EXPECT_EQ(second.routes.generation(), 0u);
    EXPECT_NE(first.routes.stampStorage(), second.routes.stampStorage());
    ASSERT_TRUE(second.routes.routeToPlayer(b.address(), false, false));
    EXPECT_EQ(second.routes.generation(), 1u);
}

// The second Queen blocks the only corridor, so a search gets through either without the start
// rule or with the Queen rule. Distances of 8193 and 5462 are one past the far and the near limit
// and give 0.
TEST(ComponentLineTests, ConsoleRoutinesGetExactBooleansAndTheQueenRuleFollowsTheRun) {
    RouteRoom room(LevelBuilder().legend('X', {.type = 20}).grid({"XXXXXX", "X....X", "XXXXXX"}));
    KelvarinEnemies enemies(room.mem, "/nonexistent");
    const auto queen = room.enemyAt(1, 1, 0, 0, 7);
    room.enemyAt(2, 1, 0, 0, 7);  // a second Queen holds the only way on
    room.playerAt(4, 1);
    // The first argument is fixed to the queen's address; for the line routines a1 is the heading
    // and a2 the distance.
    const auto call = [&](std::uint32_t routine, std::uint32_t a1 = 0, std::uint32_t a2 = 0) {
        PlayerControlMemory view = room.mem;
        return enemies.hooks(view, routine, queen.address(), a1, a2);
    };
    EXPECT_EQ(call(kRoutineLineOfSightFar, 1024, 1024), kResultTrue) << "along +x down the corridor";
    EXPECT_EQ(call(kRoutineLineOfSightFar, 1024, 8193), 0u);
    EXPECT_EQ(call(kRoutineLineOfSightNear, 1024, 5462), 0u);
    EXPECT_EQ(call(kRoutineLineOfSightNear, 0x10000 | 1024, 1024), kResultTrue) << "a1 is read as 16 bits";
    EXPECT_EQ(call(kRoutineFindPathA), kResultTrue) << "the console's searches run without the start rule";

    EXPECT_FALSE(enemies.routeToPlayer(queen.address(), true));
    // The flag is read at the call, not when the component is built, so the same request now gets
    // another answer.
    enemies.queensRevengeRun = true;
    EXPECT_TRUE(enemies.routeToPlayer(queen.address(), true)) << "a Queen may pass a Queen's cell in that run";
    EXPECT_EQ(enemies.isPathClear(queen.address(), RouteRoom::world(1), RouteRoom::world(1), RouteRoom::world(4),
                                  RouteRoom::world(1), true),
              room.routes.isPathClear(queen.address(), RouteRoom::world(1), RouteRoom::world(1), RouteRoom::world(4),
                                      RouteRoom::world(1), true));
}

}  // namespace
}  // namespace morvath

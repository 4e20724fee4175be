/*
 * Drives the enemy move routine against small hand-built levels and checks what it leaves in the
 * enemy record, the grid cells and the log of routine calls. A typical test builds an 8 × 8 room,
 * places a record in it, sets a velocity, runs one move and reads the same record back through its
 * handle. The expected numbers follow from the 512-unit cells and a clearance of about 200 between
 * an enemy's centre and whatever blocks it. Rooms are rebuilt for each case of a table, so no
 * marks or logged calls carry over.
 */
#include "original/enemies/enemy_movement.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "fixtures/enemy_room.h"
#include "original/image/image_layout.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::EnemyRoom;
using fixtures::LevelBuilder;
using Call = fixtures::ScriptedRoutines::Call;

// 8 × 8 cells, origin 2048: column c spans world x from 512c − 2048. The enemies of these tests
// walk along row 3 (world z −512..−1) from column 3 (x −512..−1) into column 4 (x 0..511).
constexpr int kRow = 3;
// The middle of row 3 keeps points 200 to either side, z −456 and −56, inside the row, so
// neighbouring rows cannot block a move along x.
constexpr std::int16_t kRowCentre = -256;
// Offsets 0 to 511 stay in column 3 and larger ones run on into column 4: 480 + 100 gives −512 +
// 580 = 68.
std::int16_t inColumn3(std::int16_t inCell) { return static_cast<std::int16_t>(-512 + inCell); }

// The other seven rows are open floor, so whatever stops or lifts an enemy comes from the given
// row. The string needs eight characters to match them.
LevelBuilder row3(const std::string& row) {
    std::vector<std::string> rows(8, "........");
    rows[kRow] = row;
    return LevelBuilder()
        .legend('^', {.floor = 10})             // 320
        .legend('h', {.floor = 8})              // 256
        .legend('z', {.zone = 5})
        .grid(rows);
}

// Copies the whole record, so that comparing two copies also catches a change in a field the test
// does not name.
std::array<std::uint8_t, EnemyRecordLayout::kSize> recordBytes(const EnemyRoom& room, std::uint32_t r) {
    std::array<std::uint8_t, EnemyRecordLayout::kSize> out{};
    room.mem.readBytes(r, out);
    return out;
}

void move(EnemyRoom& room, const EnemyRecord& e, bool crowd = false, bool skipSeven = false) {
    moveEnemy(room.mem, e.address(), room.innermost, crowd, skipSeven);
}

TEST(MoveEnemy, AGridPositionOutsideTheGridLeavesTheRecordUnchanged) {
    // The grid covers x −2048 to 2047, so these are the first positions outside it on either side.
    for (const std::int16_t x : {std::int16_t{-2049}, std::int16_t{2048}}) {
        SCOPED_TRACE(x);
        EnemyRoom room(row3("........"));
        const auto e = room.records.enemy({.kind = 11, .x = x, .z = kRowCentre, .occupyCell = false});
        e.setVelocityX(50);
        e.setVelocityY(12);
        // Taken after the setters, so the two velocities belong to the expected state. Being
        // non-zero, they would make a step or a height change show up.
        const auto before = recordBytes(room, e.address());
        move(room, e);
        EXPECT_EQ(recordBytes(room, e.address()), before);
        EXPECT_TRUE(room.routines.calls().empty());
    }
}

// Height advances by the old velocity before gravity takes 12 from it: 500 − 20 = 480, then −20 −
// 12 = −32. Rising at 12 would leave 0, which the first case shows is treated as resting and
// dropped straight to the floor, hence −12 instead. Landing compares with floor + 32: 40 − 20 = 20
// is below it, so y becomes 32 and the fall ends.
TEST(MoveEnemy, HeightFollowsFloorCeilingOrGravity) {
    struct Case {
        const char* name;
        std::uint8_t flags;
        std::int16_t y, vy, wantY, wantVy;
    } cases[] = {
        {"at rest: 32 above the floor", 0, 500, 0, 32, 0},
        {"rising 12: gravity gives -12, not 0", 0, 100, 12, 112, -12},
        {"falling: 12 faster", 0, 500, -20, 480, -32},
        {"falling through the floor: lands 32 above it", 0, 40, -20, 32, 0},
        {"rising into the ceiling: stops a body height below it", 0, 700, 100, 1536 - 768, 0},
        {"clinging: 32 below the ceiling", kEnemyFlagCeiling, 0, 0, 1536 - 32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(row3("........"));
        const auto e = room.records.enemy({.kind = 11, .x = inColumn3(256), .y = c.y, .z = kRowCentre,
                                           .flags = c.flags, .velocityY = c.vy});
        move(room, e);
        EXPECT_EQ(e.y(), c.wantY);
        EXPECT_EQ(e.velocityY(), c.wantVy);
        EXPECT_EQ(e.floorHeight(), 0);
        EXPECT_EQ(e.ceilingHeight(), 1536);
    }
}

// The raised floor is 320 and the height after this move's climb counts: 51 + 13 = 64 leaves a
// step of 256, while 50 + 13 = 63 leaves 257. The centre would end at −12, still in column 3, so
// it is the body's reach ahead that meets the raised cell.
TEST(MoveEnemy, StepsUpAtMost256) {
    struct Case {
        const char* name;
        std::int16_t y, vy;  // the step's height is y + vy
        std::int16_t wantX;
    } cases[] = {
        {"a step of 256 is walked", 51, 13, inColumn3(400 + 100)},
        {"a step of 257 stops 201 short of the cell", 50, 13, -201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(row3("....^..."));
        const auto e = room.records.enemy({.kind = 11, .x = inColumn3(400), .y = c.y, .z = kRowCentre, .velocityY = c.vy});
        e.setVelocityX(100);
        move(room, e);
        EXPECT_EQ(e.x(), c.wantX);
        EXPECT_EQ(e.z(), kRowCentre);
    }
}

// A blocked move is placed relative to the cell edge rather than cut short. At −201 a point 200
// ahead is at −1, the last unit of column 3; at −312 a point 200 behind is at −512, its first. The
// second case therefore starts at −412 heading back and ends 100 further forward. In the last case
// 1936 + 600 = 2536 lies past the grid's end at 2048.
TEST(MoveEnemy, WallsAndTheGridEdgeStopAMove) {
    struct Case {
        const char* name;
        std::string row;
        std::int16_t x, vx, wantX;
    } cases[] = {
        {"a solid wall: 201 short of it", "....X...", inColumn3(400), 100, -201},
        {"moving back from a wall: 200 into the next cell", "..X.....", inColumn3(100), -100, -512 + 200},
        {"open floor: the whole step", "........", inColumn3(400), 100, inColumn3(500)},
        {"a step longer than a cell at the grid edge: stays", "........", 1536 + 400, 600, 1536 + 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(row3(c.row));
        const auto e = room.records.enemy({.kind = 11, .x = c.x, .z = kRowCentre});
        e.setVelocityX(c.vx);
        move(room, e);
        EXPECT_EQ(e.x(), c.wantX);
    }
}

TEST(MoveEnemy, ARetreatNeverEndsInAWall) {
    // Blocked by its side test point (z - 200 lies in the wall of row 2) inside its own cell, the
    // move retreats 201 before the cell, into column 2.
    struct Case {
        const char* name;
        std::string row2, row3;
        std::int16_t wantX;
    } cases[] = {
        {"into open floor behind: 201 before its own cell", "...X....", "........", -512 - 201},
        {"not into a wall behind: stays", "...X....", "..X.....", inColumn3(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows(8, "........");
        rows[2] = c.row2;
        rows[3] = c.row3;
        EnemyRoom room(LevelBuilder().grid(rows));
        // This z is −456, so the side point at −656 falls in row 2, which spans −1024 to −513. The
        // step itself, from −412 to −362, stays in column 3, and the retreat to −713 would land in
        // column 2.
        const auto e = room.records.enemy({.kind = 11, .x = inColumn3(100), .z = kRowCentre - 200});
        e.setVelocityX(50);
        move(room, e);
        EXPECT_EQ(e.x(), c.wantX);
    }
}

TEST(MoveEnemy, ARetreatWithinItsOwnCellIsTakenThoughTheCellIsHeld) {
    // A dying enemy (state 7) leaves its cell's mark alone, so its own cell still reads as held.
    // Blocked by the wall ahead, it stops 201 before the wall, inside that cell.
    EnemyRoom room(row3("....X..."));
    const auto e = room.records.enemy({.kind = 6, .x = inColumn3(100), .z = kRowCentre, .aiState = 7});
    // Without this mark the cell would read as free and the test would prove nothing about held
    // cells. The occupant byte holds the enemy's kind, here 6.
    ASSERT_EQ(room.mem.read8(room.cell(3, kRow) + GridCellLayout::kOccupant), 6);
    e.setVelocityX(250);
    move(room, e);
    EXPECT_EQ(e.x(), -201);
}

// The two enemies start 300 apart on open floor at the same height, so nothing but the crowd test
// can hold the walker. A refused move leaves x at −412 instead of shortening the step, and an
// accepted one covers the full 100. Health 0 takes the other enemy out of the test, and skip-seven
// does the same for kind 7.
TEST(MoveEnemy, CrowdTestStopsAnApproachButNotASeparation) {
    struct Case {
        const char* name;
        std::uint8_t otherKind;
        std::int16_t otherHealth;
        bool crowd, skipSeven;
        std::int16_t vx, wantX;
    } cases[] = {
        {"approaching a GUARD in a crowd: stays", 11, 40, true, false, 100, inColumn3(100)},
        {"moving away from it: moves", 11, 40, true, false, -100, inColumn3(0)},
        {"approaching a dead GUARD: moves", 11, 0, true, false, 100, inColumn3(200)},
        {"approaching a QUEEN: stays", 7, 40, true, false, 100, inColumn3(100)},
        {"approaching a QUEEN left out by skip-seven: moves", 7, 40, true, true, 100, inColumn3(200)},
        {"without the crowd flag there is no crowd test", 11, 40, false, false, 100, inColumn3(200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(row3("........"));
        const auto walker = room.records.enemy({.kind = 11, .x = inColumn3(100), .y = 32, .z = kRowCentre});
        room.records.enemy({.kind = c.otherKind, .x = inColumn3(400), .y = 32, .z = kRowCentre, .health = c.otherHealth});
        walker.setVelocityX(c.vx);
        move(room, walker, c.crowd, c.skipSeven);
        EXPECT_EQ(walker.x(), c.wantX);
    }
}

// The raised cell is now the one being left. A plain step ends at −32 + 100 = 68; a drop over 256
// replaces that with 200, where a point 200 behind is at 0, just inside the lower cell, and adds
// an upward velocity of 60.
TEST(MoveEnemy, SteppingOffALedgeHopsClearOfIt) {
    struct Case {
        const char* name;
        std::string row;
        std::int16_t wantX, wantVy;
    } cases[] = {
        {"a drop of 320: vy 60 and 200 into the lower cell", "...^....", 200, 60},
        {"a drop of 256 is walked down", "...h....", 68, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(row3(c.row));
        const auto e = room.records.enemy({.kind = 11, .x = inColumn3(480), .z = kRowCentre});
        e.setVelocityX(100);
        move(room, e);
        EXPECT_EQ(e.x(), c.wantX);
        EXPECT_EQ(e.velocityY(), c.wantVy);
    }
}

TEST(MoveEnemy, EnteringACellMovesTheMarkAndReportsIt) {
    struct Case {
        const char* name;
        std::uint8_t state;
        bool reported, marks;
    } cases[] = {
        {"a live enemy", 0, true, true},
        {"state 6", 6, true, true},
        {"a dying enemy (7) reports but marks nothing", 7, true, false},
        {"state 8 neither reports nor marks", 8, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room(row3("....z..."));
        room.records.enemy({.kind = 6, .x = 0, .z = 1024});  // takes index 0, far away
        const auto e = room.records.enemy({.kind = 11, .x = inColumn3(480), .z = kRowCentre, .aiState = c.state});
        e.setVelocityX(100);
        const std::uint32_t from = room.cell(3, kRow), to = room.cell(4, kRow);
        move(room, e);
        EXPECT_EQ(e.cell(), to);
        EXPECT_EQ(e.zone(), 5);
        // One call is expected at most, carrying the record's address and two zeros. The cell and
        // zone fields checked above change in all four states, including the one that reports
        // nothing.
        const std::vector<Call> reports = c.reported ? std::vector<Call>{{kRoutineEnemyCellChanged, e.address(), 0, 0}}
                                                     : std::vector<Call>{};
        EXPECT_EQ(room.routines.calls(), reports);
        EXPECT_EQ(room.mem.read8(from + GridCellLayout::kOccupant), c.marks ? 0 : 11);
        EXPECT_EQ(room.mem.read8(to + GridCellLayout::kOccupant), c.marks ? 11 : 0);
        // The distant enemy holds index 0, so this enemy's index differs from that of an unmarked
        // cell and a missing write would be noticed.
        EXPECT_EQ(room.mem.read8(to + GridCellLayout::kOccupantIndex), c.marks ? e.index() : 0);
    }
}

TEST(MoveEnemy, TheAxisHelpersAndTheLayer) {
    EnemyRoom room(row3("....^..."));
    // Unmarked: the helpers do not release the enemy's own cell, and its mark would block it.
    const auto e = room.records.enemy({.kind = 11, .x = inColumn3(400), .y = 32, .z = kRowCentre, .occupyCell = false});
    e.setVelocityX(100);
    // The helpers answer in grid units, which are world units plus 2048, so 2048 − 201 is world x
    // −201. The step is 320 − 32 = 288, over the 256 that can be walked.
    EXPECT_EQ(moveEnemyAlongX(room.mem, e.address()), 2048 - 201) << "the raised cell is 288 above y";
    EXPECT_EQ(enemyStepLimitX(room.mem, e.address()), 2048 - 201);
    e.setVelocityZ(-50);
    // Row 3 begins at 1536 and 712 is 512 + 200, so the limit lies 200 into row 4, behind an enemy
    // moving toward lower z.
    EXPECT_EQ(enemyStepLimitZ(room.mem, e.address()), 1536 + 712) << "the limit of a blocked move back along z";
    // At x offset 400 the side point at 600 would touch the raised column 4 and block the z move.
    // At 200 the points run from 0 to 400.
    e.setX(inColumn3(200));  // all three test points of a z move in column 3
    EXPECT_EQ(moveEnemyAlongZ(room.mem, e.address()), 3 * 512 + 256 - 50);
    EXPECT_EQ(e.z(), kRowCentre) << "the helpers move nothing";

    e.setX(inColumn3(400));
    e.setVelocityZ(0);
    const OriginalHook layer = withEnemyMovement(room.innermost);
    PlayerControlMemory view = room.mem;
    layer(view, kRoutineMoveEnemy, e.address(), 0, 0);
    EXPECT_EQ(e.x(), -201);
    // A routine the layer does not handle must reach the innermost hook with its arguments intact;
    // 7, 8 and 9 are distinct so that a swapped or dropped one shows.
    layer(view, kRoutineEnemySeesPlayer, 7, 8, 9);
    EXPECT_EQ(room.routines.callsOf(kRoutineEnemySeesPlayer), (std::vector<Call>{{kRoutineEnemySeesPlayer, 7, 8, 9}}));
}

}  // namespace
}  // namespace morvath::original

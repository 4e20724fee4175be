/*
 * Checks one tick of pickup movement and the test for the player touching a pickup. The tests
 * place records in a small yard of cells, run a step on the shared game memory and read position,
 * speed, bounce and cell back from the same record. A step joins a sideways move, which
 * neighbouring cells can block, with a vertical flight, and the first landing ends the slide and
 * sets the rebound. Bytes for the gate and the mode decide whether a pickup moves at all, and
 * moves are reported to a mode routine whose calls the yard records.
 */
#include "original/pickups/pickup_motion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fixtures/pickup_yard.h"
#include "original/image/image_layout.h"
#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::LevelBuilder;
using fixtures::PickupYard;
constexpr std::int16_t kRest = PickupYard::kKindHeight;  // floor 0 + the kind's height

// 8 × 8 cells, origin 2048: column c spans world x 512c - 2048 .. 512c - 1537.
LevelBuilder yardLevel() {
    // Floor and ceiling numbers count 32 units each: 16 is 512, 6 is 192 and 5 is 160. The tests
    // address cells by column and row from 0, so 'a' is (2, 2), '^' (4, 2), '~' (5, 2), 'e' (2,
    // 4), 'E' (4, 4) and 'X' (3, 5); moving one changes which case it blocks.
    return LevelBuilder()
        .legend('^', {.floor = 16})                   // a floor 512 up
        .legend('~', {.floor = 6})                    // 192 up: a step a pickup may take
        .legend('e', {.type = 6, .floor = 2, .ceiling = 5})   // closing ceiling at 160: below a pickup's top
        .legend('E', {.type = 6, .floor = 16, .ceiling = 5})  // as low, and its floor too high as well
        .grid({"########",
               "#......#",
               "#.a.^~.#",
               "#......#",
               "#.e.E..#",
               "#..X...#",
               "#......#",
               "########"});
}

class PickupMotionTest : public ::testing::Test {
protected:
    // The memory view below is taken from the yard, so the yard must stay declared first.
    PickupYard yard{yardLevel()};
    PlayerControlMemory mem = yard.mem;

    PickupRecordView record(std::uint32_t address) const { return {mem, address}; }
    void move(std::uint32_t r) { movePickup(mem, r, yard.innermost); }
};

// Speed drops by 4 a tick, but 4 is followed by -2 and not 0, because a vertical speed of 0 means
// at rest and would end the flight at its top. With a bounce of 32 the landings leave speeds of
// 24, 16, 8 and 0, each 8 less, and the final 0 is the rest.
TEST_F(PickupMotionTest, ALaunchedPickupFallsBouncesAndRests) {
    const std::uint32_t r = yard.place({.kind = 20, .column = 3, .row = 3, .vx = 0, .vy = 64, .bounce = 32});
    std::vector<std::int16_t> speeds;
    std::vector<std::int16_t> landings;
    // The limit of 200 ticks keeps the test finite if the pickup never settles.
    for (int tick = 0; tick < 200 && record(r).velocityY() != 0; ++tick) {
        speeds.push_back(record(r).velocityY());
        const std::int16_t bounceBefore = record(r).bounce();
        move(r);
        // A changed bounce marks a landing tick; the speed stored is the one after the rebound.
        if (record(r).bounce() != bounceBefore) landings.push_back(record(r).velocityY());
        ASSERT_GE(record(r).y(), kRest) << "never below its rest height";
    }
    // First flight: 64, 60, ..., 8, 4, then -2, -6, ... until it passes its rest height.
    const std::vector<std::int16_t> start{64, 60, 56, 52, 48, 44, 40, 36, 32, 28, 24, 20, 16, 12, 8, 4, -2, -6};
    // Asserted first because the next line takes an iterator 18 entries in, which would be invalid
    // on a shorter vector.
    ASSERT_GE(speeds.size(), start.size());
    EXPECT_EQ(std::vector<std::int16_t>(speeds.begin(), speeds.begin() + start.size()), start);
    EXPECT_EQ(landings, (std::vector<std::int16_t>{24, 16, 8, 0}));
    EXPECT_EQ(record(r).y(), kRest);
    EXPECT_EQ(record(r).bounce(), 0);
    // Resting, it stays.
    move(r);
    EXPECT_EQ(record(r).y(), kRest);
    EXPECT_EQ(record(r).velocityY(), 0);
}

TEST_F(PickupMotionTest, APickupLandsAndRestsAtItsOwnKindsHeight) {
    // The table holds one 16-bit word per kind, so kind 20 sits at byte offset 40 and kind 12 at
    // 24. Two different heights show that the record's own kind picks the entry.
    mem.write16(PickupPoolLayout::kKindHeights + 2 * 20, 30);
    mem.write16(PickupPoolLayout::kKindHeights + 2 * 12, 100);
    // A landing takes 8 off the bounce, so a bounce of 8 leaves nothing and the pickup rests at
    // once.
    const std::uint32_t landing = yard.place({.kind = 20, .column = 3, .row = 3, .vy = -2, .bounce = 8});
    const std::uint32_t sliding = yard.place({.kind = 12, .column = 3, .row = 6, .vx = 10});
    record(landing).setY(31);  // one above its rest: the step of -2 lands it
    move(landing);
    move(sliding);
    EXPECT_EQ(record(landing).y(), 30);
    EXPECT_EQ(record(landing).velocityY(), 0);
    EXPECT_EQ(record(sliding).y(), 100);
}

TEST_F(PickupMotionTest, TheFirstLandingStopsTheSlide) {
    const std::uint32_t r = yard.place({.column = 3, .row = 6, .vx = 20, .vy = -2, .vz = -10, .bounce = 32});
    // One unit up with a speed of -2 lands in this very step. The sideways step of 20 and -10 is
    // still taken before the slide is cleared. Both are far less than the 256 units from centre to
    // edge, so the cell stays (3, 6).
    record(r).setY(kRest + 1);
    move(r);
    EXPECT_EQ(record(r).x(), yard.centreX(3) + 20);
    EXPECT_EQ(record(r).z(), yard.centreZ(6) - 10);
    EXPECT_EQ(record(r).velocityX(), 0);
    EXPECT_EQ(record(r).velocityZ(), 0);
    EXPECT_EQ(record(r).velocityY(), 24);
    EXPECT_EQ(record(r).cell(), yard.cell(3, 6));
}

TEST_F(PickupMotionTest, BlockedStepsStopAtTheEdgeOfTheBlockingCell) {
    // Cell (c, r) spans x from 512c - 2048; its first unit is that, its last unit that + 511.
    const auto firstX = [](int column) { return static_cast<std::int16_t>(512 * column - 2048); };
    // Steps of 300 and 400 are longer than the 256 units from a cell's centre to its edge, so they
    // reach the neighbouring cell. From column 3 the centre is x = -256, and -300 leads to -556 in
    // column 2, so the blocked pickup is put at -512, the first unit of its own cell. From column
    // 1, -1280 + 300 = -980 would enter column 2, so it stops at -1025.
    struct Case {
        const char* name;
        int column, row;
        std::int16_t vx, vz;
        std::int16_t x, z;  // expected position after one step
    } cases[] = {
        {"a diagonal wall (25) stops it at the last unit before the cell", 3, 2, -300, 0,
         static_cast<std::int16_t>(firstX(3)), 0},
        {"moving +x into the diagonal: the last unit of its own cell", 1, 2, 300, 0,
         static_cast<std::int16_t>(firstX(2) - 1), 0},
        {"a floor 512 up is too high", 3, 2, 400, 0, static_cast<std::int16_t>(firstX(4) - 1), 0},
        {"a step of 192 is taken", 6, 2, -300, 0, static_cast<std::int16_t>(firstX(6) + 256 - 300), 0},
        {"a wall cell has no face", 1, 1, 0, -300, 0, static_cast<std::int16_t>(512 * 1 - 2048)},
        {"a solid wall (20) from above", 3, 4, 0, 400, 0, static_cast<std::int16_t>(512 * 5 - 2048 - 1)},
        {"a closing ceiling too low for the pickup", 1, 4, 300, 0, static_cast<std::int16_t>(firstX(2) - 1), 0},
        {"floor and ceiling both failing move it once, to the same edge", 5, 4, -300, 0,
         static_cast<std::int16_t>(firstX(5)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t r = yard.place({.column = c.column, .row = c.row, .vx = c.vx, .vz = c.vz});
        move(r);
        // Only the axis that moves is compared; the 0 given for the other one is a filler, not an
        // expected coordinate.
        if (c.vx != 0) {
            EXPECT_EQ(record(r).x(), c.x);
        }
        if (c.vz != 0) {
            EXPECT_EQ(record(r).z(), c.z);
        }
    }
}

TEST_F(PickupMotionTest, AStepOffTheGridIsBlocked) {
    // This yard has its own memory, so the fixture's move helper, tied to the other yard, cannot
    // be used. Its columns start at -1024: the centre, -768, minus 300 is -1068, outside the grid.
    PickupYard open(LevelBuilder().size(4, 4));
    const std::uint32_t r = open.place({.column = 0, .row = 0, .vx = -300});
    movePickup(open.mem, r, open.innermost);
    EXPECT_EQ(PickupRecordView(open.mem, r).x(), -1024) << "the first unit of the grid's first column";
}

TEST_F(PickupMotionTest, MovesAreReportedToTheModeRoutine) {
    const std::uint32_t resting = yard.place({.column = 2, .row = 3});
    const std::uint32_t sliding = yard.place({.column = 3, .row = 3, .vx = 10});
    const std::uint32_t falling = yard.place({.column = 5, .row = 3, .vy = 8});
    // Cleared after placing, so that the calls counted below come from the moves.
    yard.routines.clearCalls();
    move(resting);
    move(sliding);
    move(falling);
    const auto calls = yard.routines.callsOf(kRoutineModePickupPlaced);
    ASSERT_EQ(calls.size(), 2u) << "the resting pickup reports nothing";
    // The first argument is the record's index, the second its address. Records are handed out
    // from 127 downwards, so the resting pickup has 127, the sliding one 126 and the falling one
    // 125.
    EXPECT_EQ(calls[0].a0, 126u);
    EXPECT_EQ(calls[0].a1, sliding);
    EXPECT_EQ(calls[1].a0, 125u);
    EXPECT_EQ(calls[1].a1, falling);
}

TEST_F(PickupMotionTest, NothingMovesWhileTheGateIsShutOrTheModeRulesLackTheirCompanion) {
    const std::uint32_t r = yard.place({.column = 3, .row = 3, .vx = 10, .vy = 8});
    // Bit 0 of the gate must be set, so 0 and 2 both stop the move; with the gate at 1, mode 1
    // still stops it while the companion is 0. The vertical speed staying at 8 shows that the
    // flight is held too.
    for (const auto& [gate, mode, companion] : {std::tuple{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}) {
        mem.write8(layout::kRenderGate, static_cast<std::uint8_t>(gate));
        mem.write8(layout::kNonCampaignModeFlag, static_cast<std::uint8_t>(mode));
        mem.write8(layout::kNonCampaignModeCompanion, static_cast<std::uint8_t>(companion));
        move(r);
        EXPECT_EQ(record(r).x(), yard.centreX(3));
        EXPECT_EQ(record(r).velocityY(), 8);
    }
    mem.write8(layout::kRenderGate, 3);  // bit 0 is what counts
    // The mode byte is still 1 from the last pass of the loop, so this companion value is needed
    // for the pickup to move.
    mem.write8(layout::kNonCampaignModeCompanion, 1);
    move(r);
    EXPECT_EQ(record(r).x(), yard.centreX(3) + 10);
}

TEST_F(PickupMotionTest, TouchTest) {
    // The limits are strict: a touch needs less than 768 on x and z and less than 1024 on y. Flags
    // 0x20, 0x40 and 0x80000 each prevent it alone, 0x8 only with mode 1. Under that mode, owning
    // the shotgun refuses kind 1 but not kind 2.
    struct Case {
        const char* name = "";
        std::int16_t dx = 0, dy = 0, dz = 0;
        std::uint32_t stateFlags = 0;
        std::uint8_t mode = 0;
        std::uint8_t kind = 20;
        std::uint16_t owned = 0;
        bool hidden = false;
        bool touches;
    } cases[] = {
        {.name = "standing on it", .touches = true},
        {.name = "767 away on x", .dx = 767, .touches = true},
        {.name = "768 away on x", .dx = 768, .touches = false},
        {.name = "768 away on -z", .dz = -768, .touches = false},
        {.name = "1023 away on y", .dy = 1023, .touches = true},
        {.name = "1024 away on y", .dy = -1024, .touches = false},
        {.name = "state flag 0x20", .stateFlags = 0x20, .touches = false},
        {.name = "state flag 0x40", .stateFlags = 0x40, .touches = false},
        {.name = "state flag 0x80000", .stateFlags = 0x80000, .touches = false},
        {.name = "state flag 0x8 outside the mode rules", .stateFlags = 0x8, .touches = true},
        {.name = "state flag 0x8 under the mode rules", .stateFlags = 0x8, .mode = 1, .touches = false},
        {.name = "hidden", .hidden = true, .touches = false},
        {.name = "an owned weapon outside the mode rules", .kind = 1, .owned = CarriedLootLayout::kOwnsShotgun,
         .touches = true},
        {.name = "an owned weapon under the mode rules", .mode = 1, .kind = 1, .owned = CarriedLootLayout::kOwnsShotgun,
         .touches = false},
        {.name = "another weapon owned under the mode rules", .mode = 1, .kind = 2,
         .owned = CarriedLootLayout::kOwnsShotgun, .touches = true},
    };
    const std::uint32_t r = yard.place({.column = 3, .row = 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One record serves all cases, so its position is written again for each; the case after
        // the hidden one expects a touch and relies on this. Hiding has to follow these writes, or
        // they would undo it.
        record(r).setX(yard.centreX(3));
        record(r).setZ(yard.centreZ(3));
        record(r).setY(kRest);
        if (c.hidden) record(r).hide();
        record(r).setKind(c.kind);
        CarriedLoot(mem).setFlags(c.owned);
        mem.write32(layout::kPlayerStateFlags, c.stateFlags);
        mem.write8(layout::kNonCampaignModeFlag, c.mode);
        yard.setPlayer(static_cast<std::int16_t>(yard.centreX(3) + c.dx), static_cast<std::int16_t>(kRest + c.dy),
                       static_cast<std::int16_t>(yard.centreZ(3) + c.dz));
        // Replaces the player position set just above, so the hidden case is tested at (-1, -1,
        // -1) and not at the pickup's former place.
        if (c.hidden) yard.setPlayer(-1, -1, -1);
        EXPECT_EQ(playerTouchesPickup(mem, r), c.touches);
    }
}

}  // namespace
}  // namespace morvath::original

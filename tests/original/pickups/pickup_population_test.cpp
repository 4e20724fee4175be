/*
 * Checks how the level's placement table becomes pickup records, and how resetPickupPlacement
 * later moves some of them to waypoint cells. Each test describes a level with LevelBuilder, wraps
 * it in Populated, runs population and then reads the active list back from memory. A new record
 * goes to the head of that list, so the first table entry ends up last, and the relocation tests
 * lean on this order. Population has to come before a relocation, which works on the records
 * already listed.
 */
#include "original/pickups/pickup_population.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

#include "fixtures/pickup_yard.h"
#include "original/image/image_layout.h"
#include "original/pickups/pickup_record.h"
#include "original/runtime/random_state.h"

namespace morvath::original {
namespace {

using fixtures::LevelBuilder;
using fixtures::PickupValues;
using fixtures::PickupYard;
using PL = PickupPoolLayout;
namespace k = pickup_kind;

constexpr std::int16_t kHeight = PickupYard::kKindHeight;

// Building one only lays the level out in memory. No record is placed until populate() runs, so a
// test can still change the kind tables through yard.mem in between.
struct Populated {
    explicit Populated(const LevelBuilder& level) : yard(level) {}
    PickupYard yard;
    std::uint32_t table() const { return yard.mem.read32(PL::kLevelPlacementTable); }
    void populate(std::uint16_t count) const { populateLevelPickups(yard.mem, table(), count); }
    void populate() const { populate(yard.mem.read16(PL::kLevelPlacementCount)); }
    PickupPlacementView entry(std::uint32_t n) const { return PickupPlacementView::entry(yard.mem, table(), n); }
};

TEST(PickupPopulationTest, LevelStartEntriesBecomeRestingRecordsInReverseTableOrder) {
    Populated level(LevelBuilder()
                        .legend('^', {.floor = 8})
                        .grid({"....", ".^..", "....", "...."})
                        .pickup({.column = 0, .row = 0, .kind = k::kMedikit, .amountA = 25})
                        .pickup({.column = 1, .row = 1, .kind = k::kPlacedDermPatch, .amountA = 40, .counter = 9})
                        .pickup({.column = 3, .row = 2, .kind = k::kPistolClip, .amountA = 6, .amountB = 3}));
    const PlayerControlMemory mem = level.yard.mem;
    // Stored under the converted kind 21, not the table's 24: the record gets this graphic only if
    // the kind is changed before the lookup.
    mem.write32(PL::kGraphicWords + 4 * k::kDermPatch, 0xD0D0);
    level.populate();

    EXPECT_EQ(mem.read32(PL::kPlacementTable), level.table());
    EXPECT_EQ(mem.read16(PL::kPlacementCount), 3);
    const auto cell = [&](int c, int r) { return level.yard.cell(c, r); };
    // The 4 by 4 grid of 512-unit cells is centred on the origin, so column c has its centre at c
    // * 512 + 256 - 1024; column 3 gives 768. A floor of 8 adds 256 to y, 32 per step. The first
    // table entry takes record 127 and the last one 125.
    const std::vector<PickupValues> expected{
        {.address = fixtures::pickupRecordAddress(125), .x = 3 * 512 + 256 - 1024, .y = kHeight,
         .z = 2 * 512 + 256 - 1024, .kind = k::kPistolClip, .amountA = 6, .amountB = 3, .cell = cell(3, 2)},
        {.address = fixtures::pickupRecordAddress(126), .x = 512 + 256 - 1024, .y = 256 + kHeight,
         .z = 512 + 256 - 1024, .kind = k::kDermPatch, .amountA = 40, .cell = cell(1, 1), .graphic = 0xD0D0},
        {.address = fixtures::pickupRecordAddress(127), .x = 256 - 1024, .y = kHeight, .z = 256 - 1024,
         .kind = k::kMedikit, .amountA = 25, .cell = cell(0, 0)},
    };
    EXPECT_EQ(fixtures::activePickups(mem), expected);
    EXPECT_EQ(level.entry(1).counter(), 0) << "every counter starts at 0";
}

TEST(PickupPopulationTest, APlacedPickupStandsAtItsOwnKindsHeight) {
    Populated level(LevelBuilder()
                        .size(4, 4)
                        .pickup({.column = 0, .kind = k::kMedikit})
                        .pickup({.column = 1, .kind = k::kPlacedDermPatch}));
    const PlayerControlMemory mem = level.yard.mem;
    // Three different heights, so that y tells which kind's halfword was read; 90 would mean the
    // unconverted kind.
    mem.write16(PL::kKindHeights + 2 * k::kMedikit, 10);
    mem.write16(PL::kKindHeights + 2 * k::kDermPatch, 40);
    mem.write16(PL::kKindHeights + 2 * k::kPlacedDermPatch, 90);
    level.populate();
    const auto placed = fixtures::activePickups(mem);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].y, 40) << "kind 24 is placed as 21, with 21's height";
    EXPECT_EQ(placed[1].y, 10);
}

TEST(PickupPopulationTest, WaitingEntriesAreCountedButNotPlaced) {
    // An entry with a limit waits: the tag with 3 and the battery with 1 get no record, and only
    // the tag without a limit is placed. The tag total does not depend on that, so it comes to 2.
    Populated level(LevelBuilder()
                        .size(4, 4)
                        .pickup({.kind = k::kIdentityTag, .counter = 2, .limit = 3})
                        .pickup({.column = 1, .kind = k::kIdentityTag})
                        .pickup({.column = 2, .kind = k::kBattery, .limit = 1}));
    const PlayerControlMemory mem = level.yard.mem;
    mem.write16(PL::kIdentityTagTotal, 0);
    level.populate();
    ASSERT_EQ(fixtures::activePickups(mem).size(), 1u);
    EXPECT_EQ(fixtures::activePickups(mem)[0].kind, k::kIdentityTag);
    EXPECT_EQ(mem.read16(PL::kIdentityTagTotal), 2) << "the waiting tag counts too";
    EXPECT_EQ(level.entry(0).counter(), 0);
}

TEST(PickupPopulationTest, The129thLevelStartPlacementFindsNoRecord) {
    LevelBuilder builder = LevelBuilder().size(16, 16);
    // Sixteen entries to a row: entry 128, the one too many, lies at column 0, row 8, still inside
    // the grid, so only the lack of a record can stop it.
    for (int n = 0; n < 129; ++n) {
        builder.pickup({.column = static_cast<std::uint8_t>(n % 16), .row = static_cast<std::uint8_t>(n / 16),
                        .kind = k::kBattery});
    }
    Populated level(builder);
    const PlayerControlMemory mem = level.yard.mem;
    level.populate(128);
    EXPECT_EQ(fixtures::activePickups(mem).size(), 128u);
    // A free head of 0 is an empty free list.
    EXPECT_EQ(mem.read32(PL::kFreeHead), 0u);

    Populated over(builder);
    EXPECT_THAT([&] { over.populate(129); },
                testing::ThrowsMessage<std::out_of_range>(
                    testing::StrEq("Original level pickup population requires free records")));
    EXPECT_EQ(fixtures::activePickups(over.yard.mem).size(), 128u) << "the records placed before stay";
}

// The relocation of the mode rules: waypoint cells named by random draws.
class PickupRelocationTest : public ::testing::Test {
protected:
    // `pickups` Medikits along row 0 (a Battery at table entry `battery`, none for -1) and
    // `waypoints` waypoints from row 8 on; the waypoint cell (0, 8) is raised by 128.
    static LevelBuilder level(int pickups, int waypoints, int battery = -1) {
        // 32 columns give each pickup of the longest case, 24, its own cell in row 0. Waypoints
        // begin at row 8, so a relocated pickup cannot land where it was.
        LevelBuilder b = LevelBuilder().size(32, 16);
        for (int n = 0; n < pickups; ++n) {
            b.pickup({.column = static_cast<std::uint8_t>(n), .row = 0,
                      .kind = static_cast<std::uint8_t>(n == battery ? k::kBattery : k::kMedikit)});
        }
        for (int w = 0; w < waypoints; ++w) {
            b.waypoint({.column = static_cast<std::uint8_t>(w % 16), .row = static_cast<std::uint8_t>(8 + w / 16)});
        }
        b.cell(0, 8, {.floor = 4});
        return b;
    }
    // Population, then the mode rules on, and the random generator at its level start values.
    static void start(const Populated& l) {
        l.populate();
        l.yard.mem.write8(layout::kNonCampaignModeFlag, 1);
        l.yard.mem.write8(layout::kNonCampaignModeCompanion, 1);
        l.yard.mem.write8(PL::kBatteryFlag, 1);
        RandomState(l.yard.mem).reset();
    }
    static std::uint8_t pointOf(PlayerControlMemory mem, const PickupValues& p) {
        // The point table has one byte per pool record, indexed by the record's place in the pool
        // and not on the list.
        return mem.read8(PL::kRandomPoints + (p.address - PL::kPool) / PickupRecordLayout::kSize);
    }
};

TEST_F(PickupRelocationTest, OutsideTheModeRulesOnlyTheTablesAreReset) {
    Populated l(level(14, 20));
    // Called without start(), so this test does not turn the mode flags on. The point table is
    // reset to 255 and not to 0, because 0 is a valid point.
    l.populate();
    const PlayerControlMemory mem = l.yard.mem;
    mem.write8(PL::kTakenFlags + 5, 1);
    mem.write8(PL::kTakenKinds + 5, 7);
    mem.write8(PL::kRandomPoints + 5, 3);
    const auto before = fixtures::activePickups(mem);
    resetPickupPlacement(mem);
    EXPECT_EQ(fixtures::activePickups(mem), before);
    EXPECT_EQ(mem.read8(PL::kTakenFlags + 5), 0);
    EXPECT_EQ(mem.read8(PL::kTakenKinds + 5), 0);
    EXPECT_EQ(mem.read8(PL::kRandomPoints + 5), 255);
}

TEST_F(PickupRelocationTest, FromTheTwelfthOnPickupsMoveToUnusedWaypointCornersAndBatteriesHide) {
    // Fifteen pickups leave four to relocate, at list positions 11 to 14.
    Populated l(level(15, 20, 0));  // table entry 0 ends last on the list
    start(l);
    const PlayerControlMemory mem = l.yard.mem;
    const auto before = fixtures::activePickups(mem);
    resetPickupPlacement(mem);
    const auto after = fixtures::activePickups(mem);
    ASSERT_EQ(after.size(), 15u);
    for (std::size_t j = 0; j < 11; ++j) EXPECT_EQ(after[j], before[j]) << "list position " << j;

    std::set<std::uint8_t> used;
    for (std::size_t j = 11; j < 15; ++j) {
        SCOPED_TRACE(j);
        const std::uint8_t p = pointOf(mem, after[j]);
        ASSERT_LT(p, 20);
        EXPECT_TRUE(used.insert(p).second) << "each point once";
        // The battery uses up a point like the others, but it is hidden instead of moved, so its
        // position is checked after the loop.
        if (after[j].kind == k::kBattery) continue;
        // Undoes the layout of level(): point 17 is column 1, row 9, so x is 512 - 8192 = -7680
        // and z is 4608 - 4096 = 512. A cell's centre would be 256 further on both axes.
        const int column = p % 16, row = 8 + p / 16;
        EXPECT_EQ(after[j].x, column * 512 - 8192) << "the cell's corner";
        EXPECT_EQ(after[j].z, row * 512 - 4096);
        EXPECT_EQ(after[j].y, column == 0 && row == 8 ? 128 : 0) << "the floor, without the kind's height";
    }
    EXPECT_EQ(after.back().kind, k::kBattery);
    EXPECT_EQ(after.back().x, -1) << "hidden";
    EXPECT_EQ(after.back().y, -1);
    EXPECT_EQ(after.back().z, -1);
    EXPECT_EQ(mem.read8(PL::kBatteryFlag), 0);
}

TEST_F(PickupRelocationTest, TheDrawStopsWhenNoUnusedPointCanComeUp) {
    // 14 pickups have 3 from the twelfth on, of which 0 or 2 can move here; 24 pickups have 13, of
    // which 12 move before the draw gives up.
    struct Case {
        const char* name;
        int pickups, waypoints;
        std::uint32_t randomState;  // all six words; 0 keeps the level start values
        int relocated;              // pickups from the twelfth on that move; the rest keep their place
    } cases[] = {
        {"no waypoints: nothing is drawn", 14, 0, 0, 0},
        {"fewer points than pickups from the twelfth on", 14, 2, 0, 2},
        // On this cycle of the generator (300 values) the low 7 bits never come to 12, 22, 51,
        // 65, 68, 76, 84, 89, 103 or 117: once points 0..11 are used, the console would draw for
        // ever for point 12.
        {"the generator cycles without the last free point", 11 + 13, 13, 0xD99B0CE2u, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Populated l(level(c.pickups, c.waypoints));
        start(l);
        const PlayerControlMemory mem = l.yard.mem;
        // Has to follow start(), which resets the generator and would wipe out these words.
        for (std::uint32_t i = 0; c.randomState != 0 && i < RandomState::kWordCount; ++i) {
            RandomState(mem).setWord(i, c.randomState);
        }
        const std::uint32_t randomBefore = RandomState(mem).word(1);
        const auto before = fixtures::activePickups(mem);
        resetPickupPlacement(mem);
        const auto after = fixtures::activePickups(mem);
        int moved = 0;
        for (std::size_t j = 11; j < after.size(); ++j) {
            // Comparing whole records is enough to tell a move: the start is a cell in row 0, the
            // target one in row 8.
            if (after[j] == before[j]) {
                EXPECT_EQ(pointOf(mem, after[j]), 255) << "a pickup left in place holds no point";
            } else {
                ++moved;
            }
        }
        EXPECT_EQ(moved, c.relocated);
        if (c.waypoints == 0) {
            EXPECT_EQ(RandomState(mem).word(1), randomBefore);
        }
    }
}

}  // namespace
}  // namespace morvath::original

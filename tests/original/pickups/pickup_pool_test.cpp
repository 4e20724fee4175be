/*
 * Checks the pool of 128 pickup records, which sit at fixed addresses and are tracked by a free
 * list and an active list. One test resets the pool and watches which level routines are called;
 * the other takes records, links and unlinks them, drains the pool and gives one back. Address 0
 * ends a list and stands for no record.
 */
#include "original/pickups/pickup_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fixtures/pickup_yard.h"
#include "fixtures/scripted_routines.h"
#include "original/pickups/pickup_record.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::LevelBuilder;
using fixtures::pickupRecordAddress;
using Call = fixtures::ScriptedRoutines::Call;

TEST(PickupPoolTest, ResetFreesAllRecordsWithTheLastFirstAndPopulatesOnlyWhenTheLevelPlacesPickups) {
    fixtures::PickupYard yard;  // a level without placements
    const PlayerControlMemory mem = yard.mem;
    // An active record beforehand gives the reset something to clear.
    yard.place({.column = 2, .row = 2});
    yard.routines.clearCalls();
    resetPickupPool(mem, yard.innermost);
    EXPECT_EQ(mem.read32(PickupPoolLayout::kActiveHead), 0u);
    const auto free = fixtures::freePickupAddresses(mem);
    ASSERT_EQ(free.size(), 128u);
    EXPECT_EQ(free.front(), pickupRecordAddress(127));
    EXPECT_EQ(free.back(), pickupRecordAddress(0));
    EXPECT_TRUE(yard.routines.calls().empty());

    fixtures::PickupYard placing(LevelBuilder().size(4, 4).pickup({.kind = 20}).pickup({.kind = 7}));
    const std::uint32_t table = placing.mem.read32(PickupPoolLayout::kLevelPlacementTable);
    resetPickupPool(placing.mem, placing.innermost);
    // The comparison covers order too: populating comes first, with the table and its count of 2,
    // then the placement reset.
    EXPECT_EQ(placing.routines.calls(), (std::vector<Call>{{kRoutinePopulateLevelPickups, table, 2, 0},
                                                           {kRoutineResetPickupPlacement, 0, 0, 0}}));
}

TEST(PickupPoolTest, ListOperations) {
    fixtures::PickupYard yard;
    const PlayerControlMemory mem = yard.mem;
    const std::uint32_t a = takeFreePickupRecord(mem);
    const std::uint32_t b = takeFreePickupRecord(mem);
    const std::uint32_t c = takeFreePickupRecord(mem);
    EXPECT_EQ(a, pickupRecordAddress(127));
    EXPECT_EQ(pickupRecordIndex(mem, c), 125u);
    // Each record is linked in at the head, so a, b, c comes out as c, b, a.
    for (const std::uint32_t r : {a, b, c}) linkActivePickup(mem, r);
    EXPECT_EQ(fixtures::activePickupAddresses(mem), (std::vector<std::uint32_t>{c, b, a}));

    struct Case {
        const char* name;
        std::uint32_t removed;
        std::vector<std::uint32_t> left;
    } cases[] = {{"the middle", b, {c, a}}, {"the tail", a, {c}}, {"the head", c, {}}};
    // The removals build on each other: b leaves c and a, then a leaves c, then c leaves the list
    // empty.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        unlinkActivePickup(mem, k.removed);
        EXPECT_EQ(fixtures::activePickupAddresses(mem), k.left);  // back links checked on the way
        EXPECT_EQ(PickupRecordView(mem, k.removed).next(), 0u);
        EXPECT_EQ(PickupRecordView(mem, k.removed).previous(), 0u);
    }

    while (takeFreePickupRecord(mem) != 0) {
    }
    EXPECT_EQ(takeFreePickupRecord(mem), 0u) << "an empty pool hands out nothing and stays empty";
    EXPECT_EQ(mem.read32(PickupPoolLayout::kFreeHead), 0u);
    // b goes into an empty free list, so it must become both its first and its last entry.
    freePickupRecord(mem, b);
    EXPECT_EQ(fixtures::freePickupAddresses(mem), std::vector<std::uint32_t>{b});
}

}  // namespace
}  // namespace morvath::original

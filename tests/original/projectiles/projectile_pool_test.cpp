/*
 * Checks the projectile pool: 128 records of 44 bytes in mapped game memory that move between a
 * free list and an active list, both reached through head words in that memory. A record leaves
 * the free head by allocation, joins the front of the active list by linking, and is taken off
 * that list before it is freed back to the free head. The fixture resets the pool before each
 * test, and its list readers follow the links so that whole lists can be compared.
 */
#include "original/projectiles/projectile_pool.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/scripted_routines.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

constexpr std::uint32_t kBase = layout::kProjectilePool;
// The highest of the 128 records starts 127 * 44 = 5588 (0x15D4) bytes above the base. A reset
// makes it the free head, so it is the first record handed out in these tests.
constexpr std::uint32_t kRecord127 = kBase + 127 * ProjectileRecordLayout::kSize;  // 0x3515D4

class ProjectilePoolTest : public ::testing::Test {
protected:
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    fixtures::ScriptedRoutines inner;
    OriginalHook hooks = inner.hook();

    // The base word has to be written first, because the reset finds the pool through it. Tests
    // that loop over cases call this again to start each one afresh.
    void SetUp() override {
        mem.write32(layout::kProjectilePoolBase, kBase);
        resetProjectilePool(mem);
    }
    std::uint32_t activeHead() const { return mem.read32(layout::kProjectileActiveHead); }
    std::uint32_t freeHead() const { return mem.read32(layout::kProjectileFreeHead); }
    ProjectileRecordView record(std::uint32_t address) const { return {mem, address}; }

    // Allocates, types and links one record. The allocation is not tested for 0, so a caller must
    // leave at least one record free.
    std::uint32_t spawn(std::uint8_t type = ProjectileType::kPistolShot) {
        const std::uint32_t r = allocProjectileRecord(mem);
        record(r).setType(type);
        linkProjectileRecord(mem, r);
        return r;
    }
    // The active list read forwards, with the back links checked on the way.
    std::vector<std::uint32_t> activeList() const {
        std::vector<std::uint32_t> out;
        std::uint32_t previous = 0;
        // The size bound ends the walk at 129 entries, one more than the pool holds, so a list
        // that loops gives a wrong length instead of hanging the test.
        for (std::uint32_t r = activeHead(); r != 0 && out.size() <= 128; r = record(r).next()) {
            EXPECT_EQ(record(r).previous(), previous) << "back link of " << r;
            out.push_back(r);
            previous = r;
        }
        return out;
    }
    std::vector<std::uint32_t> freeList() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t r = freeHead(); r != 0 && out.size() <= 128; r = record(r).next()) out.push_back(r);
        return out;
    }
};

TEST_F(ProjectilePoolTest, AllocationRunsFromTheHighestRecordDown) {
    EXPECT_EQ(allocProjectileRecord(mem), kRecord127);
    for (int i = 2; i < 128; ++i) allocProjectileRecord(mem);
    EXPECT_EQ(freeHead(), kBase);
    EXPECT_EQ(allocProjectileRecord(mem), kBase);  // the 128th
    EXPECT_EQ(allocProjectileRecord(mem), 0u);     // the 129th: an empty pool is not an error
    EXPECT_EQ(freeHead(), 0u);
}

TEST_F(ProjectilePoolTest, ResetSetsEveryRecordAndKeepsTheFieldsItDoesNotName) {
    const ProjectileRecordView r(mem, kBase + 44 * 5);
    r.setDamage(77);
    r.setGraphic(0xABCDEF);
    r.setBounce(16);
    r.setLife(9);
    r.setType(13);
    r.setHarmless(0);
    r.setInitialLife(64);
    r.setPrevious(0x1234);
    mem.write32(layout::kProjectileActiveHead, r.address());
    resetProjectilePool(mem);

    EXPECT_EQ(activeHead(), 0u);
    EXPECT_EQ(freeHead(), kRecord127);
    // Each record owns an 8-byte slot in a position array and one in a velocity array, chosen by
    // its index: record 5 has its position at 2316032 + 40 = 2316072.
    EXPECT_EQ(r.positionAddress(), 2316032u + 8 * 5);
    EXPECT_EQ(r.velocityAddress(), 2318080u + 8 * 5);
    EXPECT_EQ(r.bounce(), 0);
    EXPECT_EQ(r.life(), 0);
    EXPECT_EQ(r.type(), 0);
    EXPECT_EQ(r.harmless(), 1);
    // The free list runs downwards, so record 5 points to record 4 and record 0 ends the list.
    EXPECT_EQ(r.next(), kBase + 44 * 4);
    EXPECT_EQ(r.damage(), 77);  // untouched by the reset
    EXPECT_EQ(r.graphic(), 0xABCDEFu);
    EXPECT_EQ(r.initialLife(), 64);
    // A free record's back link can be stale, so it means nothing until the record is linked.
    EXPECT_EQ(r.previous(), 0x1234u);
    EXPECT_EQ(record(kBase).next(), 0u);
    EXPECT_EQ(freeList().size(), 128u);
}

TEST_F(ProjectilePoolTest, ResetFailingPartWayKeepsTheFreeHead) {
    // A base whose pool runs past the end of the image: the records before the edge are reset.
    const std::uint32_t base = kMappedImageSize - 44 * 3;
    // Only three records fit: 0, 1 and 2 are written and record 3 throws. The old free head
    // survives because the head is stored after the records, not before.
    mem.write32(layout::kProjectilePoolBase, base);
    EXPECT_THROW(resetProjectilePool(mem), std::out_of_range);
    EXPECT_EQ(freeHead(), kRecord127);
    EXPECT_EQ(record(base + 44 * 2).harmless(), 1);
    EXPECT_EQ(record(base + 44 * 2).next(), base + 44);
}

TEST_F(ProjectilePoolTest, LinkPutsRecordsAtTheFrontOfTheActiveList) {
    const std::uint32_t a = spawn();
    const std::uint32_t b = spawn();
    const std::uint32_t c = spawn();
    EXPECT_EQ(activeList(), (std::vector<std::uint32_t>{c, b, a}));
}

TEST_F(ProjectilePoolTest, RemoveUnlinksFromAnyPlace) {
    struct Case {
        const char* name;
        int removed;  // index into the list {c, b, a}
        std::vector<int> remaining;
    } cases[] = {
        {"head: its successor becomes head with previous 0", 0, {1, 2}},
        {"middle", 1, {0, 2}},
        {"tail", 2, {0, 1}},
    };
    for (const auto& c : cases) {
        SetUp();
        const std::uint32_t a = spawn(), b = spawn(), cc = spawn();
        // Linking works at the front, so the last spawned record has index 0. Removing index 1
        // must leave cc and a, with a's back link now pointing to cc.
        const std::vector<std::uint32_t> list = {cc, b, a};
        removeProjectileRecord(mem, list[c.removed], hooks);
        std::vector<std::uint32_t> expected;
        for (int i : c.remaining) expected.push_back(list[i]);
        EXPECT_EQ(activeList(), expected) << c.name;
        EXPECT_EQ(record(list[c.removed]).next(), 0u) << c.name;
        EXPECT_EQ(record(list[c.removed]).previous(), 0u) << c.name;
    }
}

TEST_F(ProjectilePoolTest, RemovingTheOnlyRecordEmptiesTheListAndDoesNotFreeIt) {
    const std::uint32_t r = spawn();
    const std::uint32_t headBefore = freeHead();
    removeProjectileRecord(mem, r, hooks);
    EXPECT_EQ(activeHead(), 0u);
    // The record is now on neither list; it is lost to the pool until the caller frees it.
    EXPECT_EQ(freeHead(), headBefore);
}

// Removal clears the two links but none of the values checked here, so a caller can still read the
// type, damage, position and velocity of a removed projectile.
TEST_F(ProjectilePoolTest, RemovedRecordKeepsItsFieldsAndVectors) {
    const std::uint32_t r = spawn(ProjectileType::kEnemyGrenade);
    const ProjectileRecordView view = record(r);
    view.setDamage(25);
    view.position().setY(-300);
    view.velocity().setZ(12);
    removeProjectileRecord(mem, r, hooks);
    EXPECT_EQ(view.type(), ProjectileType::kEnemyGrenade);
    EXPECT_EQ(view.damage(), 25);
    EXPECT_EQ(view.position().y(), -300);
    EXPECT_EQ(view.velocity().z(), 12);
    EXPECT_EQ(view.positionAddress(), 2316032u + 8 * 127);
}

TEST_F(ProjectilePoolTest, BouncingExplosivesRunTheirRoutineBeforeUnlinking) {
    for (std::uint8_t type = 0; type < 24; ++type) {
        inner.clearCalls();
        const std::uint32_t r = spawn(type);
        // The routine must still see the record on the active list.
        std::uint32_t headSeen = 0xFFFFFFFF;
        // The lambda holds this round's headSeen by reference, so each round registers its own.
        // Its start value differs from the 0 that an already emptied list would give.
        inner.onCall(kRoutineBouncingExplosiveRemoved, [&](const fixtures::ScriptedRoutines::Call&) {
            headSeen = activeHead();
            return 0u;
        });
        removeProjectileRecord(mem, r, hooks);
        // Freeing puts the record back at the free head, so each type is tried alone on the active
        // list.
        freeProjectileRecord(mem, r);
        const bool bounces = type == 6 || type == 15;
        if (bounces) {
            ASSERT_EQ(inner.calls().size(), 1u) << int(type);
            EXPECT_EQ(inner.calls()[0], (fixtures::ScriptedRoutines::Call{kRoutineBouncingExplosiveRemoved, r, 0, 0}));
            EXPECT_EQ(headSeen, r);
        } else {
            EXPECT_TRUE(inner.calls().empty()) << int(type);
        }
    }
}

TEST_F(ProjectilePoolTest, FreedRecordIsTheNextAllocated) {
    const std::uint32_t r = spawn();
    allocProjectileRecord(mem);
    removeProjectileRecord(mem, r, hooks);
    freeProjectileRecord(mem, r);
    EXPECT_EQ(allocProjectileRecord(mem), r);
}

TEST_F(ProjectilePoolTest, SecondFreeThrowsNamingTheRecordAndLeavesTheListIntact) {
    struct Case {
        const char* name;
        bool linkFirst;  // removed from the active list before the frees, or never linked
    } cases[] = {
        {"linked, removed, freed twice", true},
        {"never linked, freed twice", false},
    };
    for (const auto& c : cases) {
        SetUp();
        const std::uint32_t r = allocProjectileRecord(mem);
        if (c.linkFirst) {
            linkProjectileRecord(mem, r);
            removeProjectileRecord(mem, r, hooks);
        }
        freeProjectileRecord(mem, r);
        const std::vector<std::uint32_t> before = freeList();
        try {
            freeProjectileRecord(mem, r);
            ADD_FAILURE() << c.name << ": expected std::runtime_error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Projectile record 0x3515D4 freed twice") << c.name;
        }
        EXPECT_EQ(freeList(), before) << c.name;
        // Every record is still handed out exactly once.
        std::set<std::uint32_t> handedOut;
        // Drains the pool until allocation answers 0. A record listed twice would make insert
        // return false, and a lost one would leave the set below 128.
        for (std::uint32_t a; (a = allocProjectileRecord(mem)) != 0;) EXPECT_TRUE(handedOut.insert(a).second);
        EXPECT_EQ(handedOut.size(), 128u) << c.name;
    }
}

TEST_F(ProjectilePoolTest, SecondFreeOfARecordDeepInTheFreeListIsCaught) {
    const std::uint32_t r = allocProjectileRecord(mem);
    freeProjectileRecord(mem, r);
    // Another record freed on top of it puts it second on the list.
    allocProjectileRecord(mem);  // r again
    // y is record 126. Freeing y and then r gives the order 127, 126, 125 and so on down to 0,
    // with y in second place.
    const std::uint32_t y = allocProjectileRecord(mem);
    freeProjectileRecord(mem, y);
    freeProjectileRecord(mem, r);
    const std::vector<std::uint32_t> before = freeList();
    EXPECT_THROW(freeProjectileRecord(mem, y), std::runtime_error);
    // The tail's next link is 0, just like that of a record fresh off the active list, so the link
    // alone cannot show that it is already free.
    EXPECT_THROW(freeProjectileRecord(mem, kBase), std::runtime_error);  // the list's tail
    EXPECT_EQ(freeList(), before);
}

TEST_F(ProjectilePoolTest, NativesAnswerThroughALayerWithTheRecordInA0) {
    const HookEntry table[] = {
        {kRoutineFreeProjectileRecord, freeProjectileRecordNative},
        {kRoutineResetProjectilePool, resetProjectilePoolNative},
        {kRoutineAllocProjectileRecord, allocProjectileRecordNative},
        {kRoutineLinkProjectileRecord, linkProjectileRecordNative},
        {kRoutineRemoveProjectileRecord, removeProjectileRecordNative},
    };
    const OriginalHook chain = makeHookLayer(table, hooks);
    EXPECT_EQ(chain(mem, kRoutineResetProjectilePool, 0, 0, 0), 0u);
    const std::uint32_t r = chain(mem, kRoutineAllocProjectileRecord, 0, 0, 0);
    EXPECT_EQ(r, kRecord127);
    // The type has to be set before the removal, which goes by it to decide whether the
    // explosive's routine runs.
    record(r).setType(ProjectileType::kBouncingExplosiveWithSound);
    EXPECT_EQ(chain(mem, kRoutineLinkProjectileRecord, r, 0, 0), 0u);
    EXPECT_EQ(activeHead(), r);
    EXPECT_EQ(chain(mem, kRoutineRemoveProjectileRecord, r, 0, 0), 0u);
    EXPECT_EQ(activeHead(), 0u);
    EXPECT_EQ(inner.callsOf(kRoutineBouncingExplosiveRemoved).size(), 1u);  // run through the layer's next chain
    EXPECT_EQ(chain(mem, kRoutineFreeProjectileRecord, r, 0, 0), 0u);
    EXPECT_EQ(freeHead(), r);
}

}  // namespace
}  // namespace morvath::original

/*
 * Checks the routine that makes an enemy drop a pickup. It finds the enemy's placement entry in
 * the memory image, counts the call there, and once the limit is reached takes a record from the
 * free list, launches it and puts it at the head of the active list. The tests place the enemy
 * through the fixture, call the routine and read the result back from the same image. Counters,
 * lists and random words all live in that image, so one call affects the next. The last test
 * reaches the routine through a hook chain instead of directly.
 */
#include "original/pickups/triggered_drop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "fixtures/pickup_yard.h"
#include "original/enemies/enemy_record.h"
#include "original/geometry/render_geometry.h"
#include "original/image/image_layout.h"
#include "original/pickups/drop_rendering.h"
#include "original/pickups/pickup_population.h"
#include "original/pickups/pickup_record.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::LevelBuilder;
using fixtures::PickupYard;
using PL = PickupPoolLayout;
namespace k = pickup_kind;

// Image address of the enemy record. The fixture writes the enemy there, and the routine under
// test gets the same number as its argument, so the two must agree.
constexpr std::uint32_t kEnemy = 0x300000;

// The members depend on their order: the yard owns the level image, mem is a view of it, and enemy
// is a view made from mem.
class TriggeredDropTest : public ::testing::Test {
protected:
    // Entry 0: a Medikit after three deaths; entry 1: a kind-24 DermPatch at once; entry 2: an
    // Acid vest (50, 7) at every death.
    PickupYard yard{LevelBuilder()
                        .legend('^', {.floor = 4})
                        .grid({"....", ".^..", "....", "...."})
                        .pickup({.kind = k::kMedikit, .amountA = 25, .limit = 3})
                        .pickup({.kind = k::kPlacedDermPatch, .amountA = 40, .limit = 1})
                        .pickup({.kind = k::kAcidVest, .amountA = 50, .amountB = 7, .limit = 1})};
    PlayerControlMemory mem = yard.mem;
    EnemyRecord enemy{mem, kEnemy};

    TriggeredDropTest() {
        // The entries must be populated before any drop, because the drop looks them up and keeps
        // its count in them. The 3 matches the three pickups given to the builder.
        populateLevelPickups(mem, mem.read32(PL::kLevelPlacementTable), 3);
        RandomState(mem).reset();
        // The default enemy stands off-centre in cell (1, 1), on the raised floor, so a test can
        // tell the enemy's own position from the cell's centre. It faces octant 2 and uses entry
        // 0.
        enemyAt(yard.centreX(1) + 10, yard.centreZ(1) - 20, 2, 0);
    }
    // Can be const because the record is a view: the setters write into the image, not into this
    // object. Coordinates are narrowed to 16 bits as the record stores them.
    void enemyAt(std::int32_t x, std::int32_t z, std::uint8_t octant, std::uint8_t entry) const {
        enemy.setX(static_cast<std::int16_t>(x));
        enemy.setZ(static_cast<std::int16_t>(z));
        enemy.setHeadingOctant(octant);
        enemy.setDropEntry(entry);
    }
    // Reads the table's address from the image at each call, so it follows whatever table is
    // current there.
    PickupPlacementView entry(std::uint32_t n) const {
        return PickupPlacementView::entry(mem, mem.read32(PL::kPlacementTable), n);
    }
    std::size_t dropped() const { return fixtures::activePickups(mem).size(); }
};

// The counter stops at the limit while drops go on: calls 1 and 2 only count, call 3 reaches 3 and
// drops, and calls 4 and 5 drop again with the counter still at 3.
TEST_F(TriggeredDropTest, AnEntryWithLimit3DropsOnTheThirdCallAndOnEveryCallAfter) {
    std::vector<std::size_t> counts;
    std::vector<int> entryCounts;
    for (int call = 0; call < 5; ++call) {
        dropTriggeredPickup(mem, kEnemy);
        counts.push_back(dropped());
        entryCounts.push_back(entry(0).counter());
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 0, 1, 2, 3}));
    EXPECT_EQ(entryCounts, (std::vector<int>{1, 2, 3, 3, 3}));
}

TEST_F(TriggeredDropTest, TheDroppedPickupIsLaunchedFromTheEnemyAtTheHeadOfTheList) {
    // The graphic table holds one 4-byte word per kind. Setting the word of the dropped kind, not
    // that of kind 24, shows that the kind is converted before the graphic is looked up.
    mem.write32(PL::kGraphicWords + 4 * k::kDermPatch, 0x5151);
    // A pickup that is already active makes the insertion point visible: the new one must come
    // before it.
    const std::uint32_t older = yard.place({.kind = k::kBattery, .column = 3, .row = 3});
    enemyAt(yard.centreX(1) + 10, yard.centreZ(1) - 20, 4, 1);
    dropTriggeredPickup(mem, kEnemy);
    const auto list = fixtures::activePickups(mem);  // checks the back links
    ASSERT_EQ(list.size(), 2u);
    const fixtures::PickupValues& p = list[0];
    EXPECT_EQ(list[1].address, older);
    EXPECT_EQ(p.kind, k::kDermPatch) << "kind 24 drops as 21";
    EXPECT_EQ(p.amountA, 40);
    EXPECT_EQ(p.x, yard.centreX(1) + 10);
    EXPECT_EQ(p.z, yard.centreZ(1) - 20);
    // Floor 4 is 4 × 32 = 128 units high, so the pickup starts at y = 640.
    EXPECT_EQ(p.y, 128 + 512) << "512 above the floor under the enemy";
    EXPECT_EQ(p.cell, yard.cell(1, 1));
    EXPECT_EQ(p.vy, 64);
    EXPECT_EQ(p.bounce, 32);
    EXPECT_EQ(p.graphic, 0x5151u);
    for (std::uint32_t axis = 0; axis < 3; ++axis) EXPECT_EQ(PickupRecordView(mem, p.address).angle(axis), 0);

    // Entry 2 has limit 1, so this first use of it drops at once.
    enemyAt(0, 0, 2, 2);
    dropTriggeredPickup(mem, kEnemy);
    EXPECT_EQ(fixtures::activePickups(mem)[0].kind, k::kAcidVest) << "other kinds are copied unchanged";
    EXPECT_EQ(fixtures::activePickups(mem)[0].amountB, 7);
}

TEST_F(TriggeredDropTest, TheFacingOctantChoosesTheLaunchDirection) {
    // Expected from the same draws on a copy of the random state: a forward speed (r & 15) | 16,
    // a backward one -(r & 15) - 16, one draw per moving axis, x first; then the x jitter and the
    // z jitter, (r & 15) - 8 each.
    struct Case {
        std::uint8_t octant;
        int x, z;  // +1 forwards, -1 backwards, 0 not moving; 9: keeps the record's old velocity
    } cases[] = {{0, 0, -1}, {1, 1, -1}, {2, 1, 0}, {3, 1, 1}, {4, 0, 1}, {5, -1, 1}, {6, -1, 0}, {7, -1, -1}, {8, 9, 9}};
    // The expected draws are taken from a second image, since drawing from mem would advance the
    // very state the routine is about to use.
    MappedGameData copy;
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 24; ++seed) {
            SCOPED_TRACE(testing::Message() << "octant " << int{c.octant} << " seed " << seed);
            for (std::uint32_t i = 0; i < RandomState::kWordCount; ++i) RandomState(mem).setWord(i, seed * 0x9E3779B9u);
            // The copy must be made before the drop, while both generators still stand at the same
            // point.
            for (std::uint32_t i = 0; i < RandomState::kWordCount; ++i) {
                RandomState(copy.view()).setWord(i, RandomState(mem).word(i));
            }
            const auto draw = [&] { return nextRandom(copy.view()); };
            // A still axis takes no draw, so the number of draws varies: octant 2 takes three (x
            // speed and two jitters), octant 1 takes four and octant 8 only two.
            const auto speed = [&](int direction) -> std::int32_t {
                if (direction == 0) return 0;
                const std::uint32_t r = draw() & 15;
                return direction > 0 ? std::int32_t(r | 16) : -std::int32_t(r) - 16;
            };
            // Octant 8 is outside the eight directions, so the velocity left in the record stays
            // and just gets the jitter: x becomes -3 plus a value from -8 to 7.
            std::int32_t vx = c.x == 9 ? -3 : speed(c.x);
            std::int32_t vz = c.z == 9 ? 5 : speed(c.z);
            vx += std::int32_t(draw() & 15) - 8;
            vz += std::int32_t(draw() & 15) - 8;

            // The head of the free list is the record the drop will take, so the old velocity has
            // to be planted there.
            const std::uint32_t next = mem.read32(PL::kFreeHead);
            PickupRecordView(mem, next).setVelocityX(-3);  // what a record left from before holds
            PickupRecordView(mem, next).setVelocityZ(5);
            enemyAt(0, 0, c.octant, 2);
            dropTriggeredPickup(mem, kEnemy);
            const auto p = fixtures::activePickups(mem)[0];
            EXPECT_EQ(p.vx, vx);
            EXPECT_EQ(p.vz, vz);
            EXPECT_EQ(p.vy, 64);
            if (c.octant == 2) {
                // A forward speed of 16 to 31 plus a jitter of -8 to 7 gives 8 to 38; the still
                // axis has the jitter alone.
                EXPECT_TRUE(p.vx >= 8 && p.vx <= 38);
                EXPECT_TRUE(p.vz >= -8 && p.vz <= 7);
            }
            // Nine octants with 24 seeds make 216 drops. Each is removed again so that they do not
            // pile up in the active list.
            yard.remove(p.address);
        }
    }
}

TEST_F(TriggeredDropTest, NothingDropsWhileTheLevelPlacesNoPickups) {
    // With a placement count of zero the routine returns before it counts, so even entry 2, which
    // would drop at once, keeps its counter at 0.
    mem.write16(PL::kPlacementCount, 0);
    enemyAt(0, 0, 2, 2);
    dropTriggeredPickup(mem, kEnemy);
    EXPECT_EQ(dropped(), 0u);
    EXPECT_EQ(entry(2).counter(), 0);
}

TEST_F(TriggeredDropTest, AnEmptyPoolAtTheLimitFailsAndChangesNothing) {
    while (mem.read32(PL::kFreeHead) != 0) yard.place({.kind = k::kBattery});
    dropTriggeredPickup(mem, kEnemy);
    dropTriggeredPickup(mem, kEnemy);  // below the limit the empty pool does not matter
    ASSERT_EQ(entry(0).counter(), 2);
    // A copy of the whole image catches a stray write anywhere, not just in the fields the test
    // knows about.
    const std::vector<std::uint8_t> before(yard.level.image->bytes().begin(), yard.level.image->bytes().end());
    // This third call would reach the limit. The pool has to be checked before the counter, the
    // lists or the random state are written, or the comparison below would differ.
    EXPECT_THAT([&] { dropTriggeredPickup(mem, kEnemy); },
                testing::ThrowsMessage<std::out_of_range>(
                    testing::StrEq("Original triggered drop requires a nonempty pickup pool")));
    const std::vector<std::uint8_t> after(yard.level.image->bytes().begin(), yard.level.image->bytes().end());
    EXPECT_TRUE(before == after) << "the entry's count, the lists and the random state are as they were";
    EXPECT_EQ(entry(0).counter(), 2);
}

TEST_F(TriggeredDropTest, TheLayerAnswersTheDropAndTheRendererAndPassesTheRest) {
    std::vector<std::uint32_t> geometryCalls;
    const GeometryHook geometry = [&](PlayerControlMemory&, std::uint32_t routine, std::span<const std::uint32_t>) {
        geometryCalls.push_back(routine);
        return 0u;
    };
    OriginalHook chain = withDropRendering(yard.innermost, geometry);
    PlayerControlMemory view = mem;
    enemyAt(0, 0, 2, 2);
    EXPECT_EQ(chain(view, kRoutineDropTriggeredPickup, kEnemy, 0, 0), 0u);
    EXPECT_EQ(dropped(), 1u);

    // A spinning model goes to the geometry hook.
    const std::uint32_t shot = 0x350000;
    mem.write32(shot, 0x2D0000);  // its position vector
    mem.write8(shot + 30, 11);
    EXPECT_EQ(chain(view, kRoutineRenderProjectile, shot, 0, 0), 0u);
    mem.write16(0x2D0004, 1000);  // in view now
    // An identity matrix, with 4096 standing for one, leaves the position as it is when it is
    // taken into view space.
    writeMatrix(mem, RenderGeometryLayout::kViewMatrix, {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}});
    EXPECT_EQ(chain(view, kRoutineRenderProjectile, shot, 0, 0), 0u);
    EXPECT_EQ(geometryCalls.back(), kRoutineDrawModel);

    // Clears what was recorded so far, so the comparison sees the forwarded call alone, with its
    // three arguments unchanged.
    yard.routines.clearCalls();
    EXPECT_EQ(chain(view, kRoutineGivePickup, 1, 2, 3), 0u);
    EXPECT_EQ(yard.routines.calls(), (std::vector<fixtures::ScriptedRoutines::Call>{{kRoutineGivePickup, 1, 2, 3}}));
}

}  // namespace
}  // namespace morvath::original

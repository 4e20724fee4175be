/*
 * Checks that looking up enemies near a shot through an index gives the same answers as walking
 * the enemy list. One test runs two identically seeded skirmishes side by side, one with the index
 * and one without, and compares the whole memory image and the routine calls after each pass. The
 * query tests ask the index directly: which list positions it returns around a point, whether it
 * notices later writes to the records, and when it answers -1 so that the caller has to walk the
 * list.
 */
#include "original/projectiles/enemy_hit_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "fixtures/combat_arena.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/projectiles/projectile_flight.h"
#include "original/projectiles/projectile_impacts.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath::original {
namespace {

using Call = fixtures::ScriptedRoutines::Call;

constexpr std::uint32_t kTask = 0x351900;

// One arena of the comparison: a crowd of random enemies, shots flying through it, and routines
// that move, grow, hide and unlink enemies while the shots fly (the changes an index must see).
class Skirmish {
public:
    // Two skirmishes with one seed stay equal only while their passes call the same routines in
    // the same order, because the scripted routines draw from the same generator as the setup and
    // the launches. One call too many or too few shifts the later draws, so a small difference
    // soon grows into a visible one.
    explicit Skirmish(unsigned seed) : arena_(17), random_(seed) {
        const PlayerControlMemory mem = arena_.mem;
        mem.write8(layout::kRenderGate, 1);
        mem.write32(kTask + TaskRecordLayout::kNext, 0);
        for (int i = 0; i < 70; ++i) placeEnemy();
        for (int column = 0; column < 17; ++column) {
            // About one column in six gets one cell with a random visibility value from 0 to 3, so
            // the passes also meet cells that differ in that word.
            if (pick(0, 5) == 0) {
                arena_.editCell(column, pick(0, 16), [&](GridCell& cell) { cell.visibility = static_cast<std::uint16_t>(pick(0, 3)); });
            }
        }
        const auto disturb = [this](const Call& call) {
            if (pick(0, 3) == 0) disturbEnemy(call);
            return PlayerControlResult{0};
        };
        for (const std::uint32_t routine : {kRoutineEnemyHurt, kRoutineEnemyDeath, kRoutineHitEffect}) {
            arena_.routines.onCall(routine, disturb);
        }
        // This trigger runs at each sub-step of a swept shot, far more often than the routines
        // above, so it disturbs only once in 41 calls on average instead of once in 4.
        arena_.routines.onCall(kRoutineProjectileCellTrigger, [this](const Call& call) {
            if (pick(0, 40) == 0) disturbEnemy(call);
            return PlayerControlResult{0};
        });
    }

    PlayerControlMemory mem() const { return arena_.mem; }
    const std::vector<Call>& calls() const { return arena_.routines.calls(); }

    // New shots, then one pass of the flight.
    void tick(EnemyHitIndex* index) {
        for (int i = pick(0, 6); i > 0; --i) launch();
        // A null index makes the pass walk the list. Sweeping is on, so one shot asks for nearby
        // enemies several times per pass, with disturbances possible in between.
        updateProjectiles(arena_.mem, kTask, arena_.routines.hook(), true, {}, index);
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    std::int16_t near(int spread) { return static_cast<std::int16_t>(pick(-spread, spread)); }

    void placeEnemy() {
        constexpr std::uint8_t kinds[] = {2, 3, 4, 5, 6, 7, 10, 11, 12, 13};
        fixtures::EnemyRecordSpec spec;
        spec.kind = kinds[pick(0, 9)];
        spec.x = near(4000);
        spec.z = near(4000);
        spec.y = near(300);
        spec.health = static_cast<std::int16_t>(pick(1, 200));
        spec.aiState = static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(0, 8) : 0);
        // Mostly ordinary bodies; some without width, some wider than many buckets.
        const int shape = pick(0, 9);
        // Shape 0 gives a half width of 0 or 0xFF00, which is 65280 unsigned but -256 as a signed
        // 16-bit value; shape 1 gives a body that, doubled, reaches across several buckets of
        // 2048.
        spec.halfWidthX = static_cast<std::uint16_t>(shape == 0 ? pick(0, 1) * 0xFF00 : shape == 1 ? pick(3000, 9000) : pick(64, 400));
        spec.halfWidthZ = static_cast<std::uint16_t>(shape == 2 ? 0 : pick(64, 400));
        spec.bodyHeight = static_cast<std::uint16_t>(pick(200, 1000));
        // On a record of kind 7 this value marks the held enemy that shots miss everywhere; the
        // other kinds get it too.
        spec.recoveryTimer = static_cast<std::uint16_t>(pick(0, 5) == 0 ? 0xFFFF : 0);
        spec.occupyCell = false;
        enemies_.push_back(arena_.records.enemy(spec).address());
    }

    void launch() {
        constexpr std::uint8_t types[] = {0, 1, 2, 3, 4, 4, 4, 11, 12};
        const std::uint32_t record = allocProjectileRecord(arena_.mem);
        // With the pool full the shot is dropped before any of its values are drawn. Both
        // skirmishes drop the same one as long as their images are equal.
        if (record == 0) return;
        const ProjectileRecordView r(arena_.mem, record);
        r.setType(types[pick(0, 8)]);
        r.setLife(static_cast<std::uint8_t>(pick(2, 30)));
        // Drawn apart from the life above, so a shot may start at, below or above its initial
        // life.
        r.setInitialLife(static_cast<std::uint8_t>(pick(2, 30)));
        r.setDamage(static_cast<std::int16_t>(pick(1, 60)));
        r.setHarmless(static_cast<std::uint8_t>(pick(0, 9) == 0));
        r.position().setX(near(4000));
        r.position().setY(near(400));
        r.position().setZ(near(4000));
        r.velocity().setX(near(300));
        r.velocity().setY(near(20));
        r.velocity().setZ(near(300));
        linkProjectileRecord(arena_.mem, record);
    }

    // Moves an enemy onto the calling shot's path, grows or hides one, or unlinks one.
    void disturbEnemy(const Call& call) {
        // The enemy is drawn from the addresses noted at placement, not from the active list, so
        // records that were already unlinked can be changed as well.
        const EnemyRecord e(arena_.mem, enemies_[static_cast<std::size_t>(pick(0, static_cast<int>(enemies_.size()) - 1))]);
        switch (pick(0, 4)) {
            case 0:
            case 1: {
                // Both routines name the shot first.
                if (call.routine != kRoutineProjectileCellTrigger && call.routine != kRoutineHitEffect) return;
                const ProjectileVectorView p = ProjectileRecordView(arena_.mem, call.a0).position();
                e.setX(static_cast<std::int16_t>(p.x() + near(200)));
                e.setZ(static_cast<std::int16_t>(p.z() + near(200)));
                // Same height as the shot and at most 200 away in x and z, so a shot still in
                // flight can hit the enemy in the same pass.
                e.setY(p.y());
                // Clears a state such as 6, dead, in which the enemy would be missed wherever it
                // stands.
                e.setAiState(0);
                break;
            }
            case 2: e.setHalfWidthX(static_cast<std::uint16_t>(pick(2000, 6000))); break;
            case 3:
                e.setX(-1);
                e.setZ(-1);
                break;
            default: {
                // Unlinks the first enemy by moving the head to its successor, which also shifts
                // the list positions of those behind it; a head of 0 means the list is empty.
                const std::uint32_t head = arena_.mem.read32(layout::kEnemyActiveHead);
                if (head != 0) arena_.mem.write32(layout::kEnemyActiveHead, EnemyRecord(arena_.mem, head).next());
            }
        }
    }

    fixtures::CombatArena arena_;
    std::mt19937 random_;
    std::vector<std::uint32_t> enemies_;
};

// The index only spares reads: a projectile pass with it leaves every byte of the image and
// every routine call as the pass that walks the whole list for each test, hit order, list
// positions and damage included, also while routines move and unlink enemies mid-pass.
TEST(EnemyHitIndex, PassesWithTheIndexEqualPassesThatWalkTheList) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        Skirmish walked(seed), indexed(seed);
        // One index serves all 30 passes of a seed, so it must also notice what changed between
        // passes, not just during one.
        EnemyHitIndex index;
        for (int tick = 0; tick < 30; ++tick) {
            walked.tick(nullptr);
            indexed.tick(&index);
            // ASSERT rather than EXPECT: after the first difference the two skirmishes drift apart
            // and later ticks would only repeat the failure.
            ASSERT_EQ(std::memcmp(walked.mem().data, indexed.mem().data, walked.mem().size), 0) << "tick " << tick;
            ASSERT_EQ(walked.calls(), indexed.calls()) << "tick " << tick;
        }
        // Counting one side is enough, since the call lists were found equal above. The count
        // starts again for each seed, so each seed must reach more than 20 hits.
        std::size_t hits = 0;
        for (const Call& call : walked.calls()) hits += call.routine == kRoutineHitEffect;
        EXPECT_GT(hits, 20u) << "the shots hit often enough to prove something";
    }
}

class EnemyHitIndexQueries : public ::testing::Test {
protected:
    fixtures::CombatArena arena;
    // Has room for each record of the pool once, the most that a list without repeats can hold.
    std::array<EnemyHitIndex::Entry, EnemyRecordLayout::kPoolCount> out{};

    std::vector<std::uint32_t> nearAt(EnemyHitIndex& index, std::int16_t x, std::int16_t z) {
        const int count = index.near(arena.mem, x, z, out);
        std::vector<std::uint32_t> listPositions;
        for (int k = 0; k < count; ++k) listPositions.push_back(out[static_cast<std::size_t>(k)].listPosition);
        // A declined query becomes a position that no expected list contains, so it cannot pass
        // for an empty answer.
        if (count < 0) listPositions.push_back(0xFFFFFFFF);
        return listPositions;
    }
};

// Near enough means within twice the half width (a shotgun's reach), box edges and bucket edges
// (every 2048 units) included; the answer follows a write to the records at once.
TEST_F(EnemyHitIndexQueries, AnswersTheEnemiesWithinTwiceTheirHalfWidthsInListOrder) {
    arena.records.enemy({.x = 2040, .z = 0, .halfWidthX = 10, .halfWidthZ = 10});
    arena.records.enemy({.x = 0, .z = 0, .halfWidthX = 100, .halfWidthZ = 50});
    arena.records.enemy({.x = 2050, .z = 10, .halfWidthX = 10, .halfWidthZ = 10});
    // The dead and a held QUEEN miss everywhere, so not even a dead one's cell word counts.
    arena.records.enemy({.x = 0, .z = 0, .aiState = 6}).setCell(0xFFFFFFF0);
    arena.records.enemy({.kind = 7, .x = 0, .z = 0, .recoveryTimer = 0xFFFF});
    EnemyHitIndex index;
    // The limit itself is outside: with half width 100 a distance of 199 is near and 200 is not.
    // At (2045, 5) the first and third enemies are each 5 away in x and in z, well under their 20,
    // though they stand on either side of the bucket edge at 2048.
    struct Case {
        const char* name;
        std::int16_t x, z;
        std::vector<std::uint32_t> near;
    } cases[] = {
        {"the centre of the second", 0, 0, {1}},
        {"199 out along x is inside twice 100", 199, 0, {1}},
        {"200 out along x is not", 200, 0, {}},
        {"99 out along z is inside twice 50", -150, -99, {1}},
        {"100 out along z is not", 0, 100, {}},
        {"between the first and the third, across a bucket edge", 2045, 5, {0, 2}},
        {"far away", -20000, 20000, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(nearAt(index, c.x, c.z), c.near) << c.name;

    // The first enemy created sits at the start of the pool. The index has already answered
    // queries here, so these writes test whether it drops what it remembered.
    EnemyRecord(arena.mem, layout::kEnemyPool).setX(-20000);
    EnemyRecord(arena.mem, layout::kEnemyPool).setZ(20000);
    EXPECT_EQ(nearAt(index, -20000, 20000), std::vector<std::uint32_t>{0}) << "a moved enemy is found where it went";
    // An entry left behind in the old bucket would make this {0, 2}.
    EXPECT_EQ(nearAt(index, 2045, 5), std::vector<std::uint32_t>{2});
}

// Where its answer could differ from the walk's, the index declines and the walk answers.
TEST_F(EnemyHitIndexQueries, DeclinesListsItCannotWatch) {
    struct Case {
        const char* name;
        // Takes the memory view by value; its writes still reach the arena's image.
        void (*spoil)(PlayerControlMemory mem);
    } cases[] = {
        {"a record outside the pool",
         [](PlayerControlMemory mem) { EnemyRecord(mem, layout::kEnemyPool).setNext(0x200000); }},
        {"a list that comes back on itself",
         [](PlayerControlMemory mem) {
             EnemyRecord(mem, layout::kEnemyPool + EnemyRecordLayout::kSize).setNext(layout::kEnemyPool);
         }},
        {"a cell whose visibility word lies outside the image",
         [](PlayerControlMemory mem) { EnemyRecord(mem, layout::kEnemyPool).setCell(0xFFFFFFF0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new arena for each case, so that one damaged list does not decide the next result.
        fixtures::CombatArena fresh;
        fresh.records.enemy({});
        fresh.records.enemy({.x = 600});
        c.spoil(fresh.mem);
        EnemyHitIndex index;
        // -1 means that the index gives no answer, while 0 would claim that no enemy is near and
        // make the shot miss. The bad cell word matters here because the enemy is alive; the test
        // above has the same word on a dead one and still gets answers.
        EXPECT_EQ(index.near(fresh.mem, 0, 0, out), -1);
    }
    arena.records.enemy({});
    EnemyHitIndex index;
    // The copy shares the arena's bytes and only its size is cut, so the list is intact but the
    // pool no longer fits inside the image.
    PlayerControlMemory small = arena.mem;
    small.size = layout::kEnemyPool + 100;
    EXPECT_EQ(index.near(small, 0, 0, out), -1) << "an image that ends inside the pool";
}

}  // namespace
}  // namespace morvath::original

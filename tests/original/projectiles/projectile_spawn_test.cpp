#include "original/projectiles/projectile_spawn.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/combat_records.h"
#include "fixtures/projectile_room.h"
#include "fixtures/scripted_routines.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_flight.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "original/projectiles/projectile_runtime.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath::original {
namespace {

using Scripted = fixtures::ScriptedRoutines;
using RoutineCall = Scripted::Call;
using Vec = fixtures::Vec3;

constexpr PlayerControlResult kFired = 0xFFFFFFFF;

// The projectile room (x and z from -2048 to 2047) with its solid wall at column 6, row 4
// (x 1024..1535, z 0..511), and a reset pool.
class ProjectileSpawnTest : public ::testing::Test, protected fixtures::ProjectileRoom {
protected:
    void SetUp() override { resetPool(); }
    void eyeAt(std::int16_t x, std::int16_t y, std::int16_t z) {
        mem.write16(PlayerShotLayout::kEye, static_cast<std::uint16_t>(x));
        mem.write16(PlayerShotLayout::kEye + 2, static_cast<std::uint16_t>(y));
        mem.write16(PlayerShotLayout::kEye + 4, static_cast<std::uint16_t>(z));
    }
    std::vector<std::uint32_t> freeList() const { return fixtures::freeProjectiles(mem); }
    std::vector<std::uint32_t> activeList() const { return fixtures::activeProjectiles(mem); }
};

TEST_F(ProjectileSpawnTest, ShotsThatCannotFlyAreFreedAndNothingLeaks) {
    struct Case {
        const char* name;
        Vec eye;
        bool emptyPool;
        PlayerControlResult result;
        bool linked;
    } cases[] = {
        {"an open room links the shot", {0, 608, 0}, false, kFired, true},
        {"an eye outside the grid answers 0", {3000, 608, 0}, false, 0, false},
        {"a first step out of the grid answers 0", {0, 608, 2000}, false, 0, false},
        {"a spawn point inside a wall is fired but not linked", {1100, 608, 100}, false, kFired, false},
        {"a first step into a wall is fired but not linked", {1100, 608, -200}, false, kFired, false},
        {"an empty pool answers 0", {0, 608, 0}, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.emptyPool) mem.write32(layout::kProjectileFreeHead, 0);
        eyeAt(c.eye[0], c.eye[1], c.eye[2]);
        const auto freeBefore = freeList();

        EXPECT_EQ(spawnPlayerProjectile(mem, 0, ProjectileType::kPistolShot, hooks, 0), c.result);

        // A shot that struck the level at once shows neither an impact mark nor a sound.
        EXPECT_TRUE(log.callsOf(kRoutineImpactMark).empty());
        EXPECT_TRUE(log.callsOf(kRoutinePlaySoundAt).empty());
        if (c.linked) {
            ASSERT_EQ(activeList().size(), 1u);
            EXPECT_EQ(activeList()[0], freeBefore[0]);
            EXPECT_EQ(freeList(), std::vector<std::uint32_t>(freeBefore.begin() + 1, freeBefore.end()));
        } else {
            EXPECT_TRUE(activeList().empty());
            EXPECT_EQ(freeList(), freeBefore);
        }
    }
}

TEST_F(ProjectileSpawnTest, KindsSetLifeDamageAndStartingPoint) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint8_t life;
        std::int16_t damage;
        Vec position;  // after the first step, with the eye at (0, 608, 0) looking along +z
    } cases[] = {
        {"pistol", 0, 20, 16, {40 - 22, 512, 355}},
        {"shotgun", 1, 16, 80, {32 - 22, 512, 355}},
        {"carbine", 2, 28, 96, {32 - 27, 512, 355}},
        {"autogun", 4, 28, 160, {0, 352, 356}},
        {"another kind", 9, 20, 16, {-22, 512, 355}},
        {"a flame keeps its own life and damage", 3, 77, 55, {-33, 512, 354}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        eyeAt(0, 608, 0);
        // What a flame's builder left in the record it is about to spawn from.
        const std::uint32_t next = mem.read32(layout::kProjectileFreeHead);
        ProjectileRecordView(mem, next).setLife(77);
        ProjectileRecordView(mem, next).setDamage(55);
        ProjectileRecordView(mem, next).setHarmless(1);

        ASSERT_EQ(spawnPlayerProjectile(mem, 100, c.kind, hooks, 60), kFired);
        const ProjectileRecordView r(mem, next);
        EXPECT_EQ(r.type(), c.kind);
        EXPECT_EQ(r.life(), c.life);
        EXPECT_EQ(r.initialLife(), c.life);
        EXPECT_EQ(r.damage(), c.damage);
        EXPECT_EQ(r.harmless(), 0);
        EXPECT_EQ(fixtures::positionOf(mem, next), c.position);
        const std::uint32_t column = static_cast<std::uint32_t>(c.position[0] + 2048) >> 9;
        const std::uint32_t row = static_cast<std::uint32_t>(c.position[2] + 2048) >> 9;
        EXPECT_EQ(r.cell(), mem.read32(layout::kGridCellTable) + 16 * (column + row * 8));
    }
}

TEST_F(ProjectileSpawnTest, VelocityFollowsPitchAndViewAndLeavesTheViewMatrix) {
    eyeAt(0, 608, 0);
    mem.write16(PlayerShotLayout::kViewAngles + 2, 1024);   // view yaw: along +x
    mem.write16(PlayerShotLayout::kViewPitch, 1024);  // the pitch turns the shot straight up
    ASSERT_EQ(spawnPlayerProjectile(mem, -256 + 300, ProjectileType::kAutogunShot, hooks, 0), kFired);
    const ProjectileRecordView r(mem, activeList().at(0));
    EXPECT_EQ(fixtures::velocityOf(mem, r.address()), (Vec{0, 300, 0}));
    // The matrix of the last rotation: the view triple (0, 1024, 0).
    const std::int16_t expected[9] = {0, 0, -4096, 0, 4096, 0, 4096, 0, 0};
    for (std::uint32_t i = 0; i < 9; ++i) EXPECT_EQ(mem.readI16(PlayerShotLayout::kRotationMatrix + 2 * i), expected[i]) << i;
}

// The speed arrives as a whole word; speed + 256 is cut to 16 bits (not held in the 16-bit
// range): a word whose low 16 bits are 0xFFFF sends the shot off at 255 whatever its high bits
// hold, the high bits of any other word are dropped, and a sum of 65536 wraps to 0.
TEST_F(ProjectileSpawnTest, SpeedPlusBoostIsCutToSixteenBits) {
    struct Case {
        const char* name;
        std::uint32_t speed;
        std::int16_t forward;
    } cases[] = {
        {"all bits set", 0xFFFFFFFF, 255},
        {"the largest positive word", 0x7FFFFFFF, 255},
        {"only the top and the low 16 bits set", 0x8000FFFF, 255},
        {"high bits dropped, no cap", 0x12340010, 272},
        {"a sum of 65536 wraps to 0", 0x0000FF00, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        eyeAt(0, 608, 0);
        const OriginalHook chain = withProjectileRuntime(hooks);
        ASSERT_EQ(chain(mem, kRoutineSpawnPlayerProjectile, c.speed, ProjectileType::kAutogunShot, 0), kFired);
        const ProjectileRecordView r(mem, activeList().at(0));
        EXPECT_EQ(fixtures::velocityOf(mem, r.address()), (Vec{0, 0, c.forward}));
    }
}

TEST_F(ProjectileSpawnTest, LayerPassesFlameSpawnsOnAndAnswersTheOthers) {
    eyeAt(0, 608, 0);
    const OriginalHook chain = withProjectileRuntime(hooks);
    log.answer(kRoutineSpawnPlayerProjectile, 0x1234);
    EXPECT_EQ(chain(mem, kRoutineSpawnPlayerProjectile, 5, 3, 7), 0x1234u);
    EXPECT_EQ(chain(mem, kRoutineSpawnPlayerProjectile, 5, 0x103, 0), 0x1234u);
    EXPECT_EQ(log.calls(), (std::vector<RoutineCall>{{kRoutineSpawnPlayerProjectile, 5, 3, 7},
                                                     {kRoutineSpawnPlayerProjectile, 5, 0x103, 0}}));
    EXPECT_TRUE(activeList().empty());

    EXPECT_EQ(chain(mem, kRoutineSpawnPlayerProjectile, 5, 0x102, 0), kFired);  // the low byte is the kind
    EXPECT_EQ(log.calls().size(), 2u);
    ASSERT_EQ(activeList().size(), 1u);
    EXPECT_EQ(ProjectileRecordView(mem, activeList()[0]).type(), 2);
}

TEST_F(ProjectileSpawnTest, LayerRunsTheFlightPassWithTheTaskItIsGiven) {
    constexpr std::uint32_t kTask = 0x310040;
    mem.write32(kTask + TaskRecordLayout::kNext, 0x310060);
    const OriginalHook chain = withProjectileRuntime(hooks);
    EXPECT_EQ(chain(mem, kRoutineUpdateProjectiles, kTask, 0, 0), 0u);
    EXPECT_EQ(mem.read32(layout::kTaskCursor), 0x310060u);
    // Pool and random routines answer through the same layer.
    EXPECT_EQ(chain(mem, kRoutineAllocProjectileRecord, 0, 0, 0), 0x3515D4u);
    EXPECT_NE(chain(mem, kRoutineNextRandom, 0, 0, 0), 0u);
    EXPECT_TRUE(log.calls().empty());
}

}  // namespace
}  // namespace morvath::original

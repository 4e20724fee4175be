/*
 * Runs projectile ticks in a firing range fixture and checks the outcome in the record lists, the
 * player's health, the kill and hit counters and the hooks. The sweep, lifetime and enemy shot
 * tests build records by hand, and each record has to be linked before the tick. The Chain
 * Reaction and hit hook tests launch through the weapon calls instead, with their hooks set first
 * so that nothing is missed. Each scenario has its own FiringRange, so no flag, hook or random
 * word carries over between cases.
 */
#include <gtest/gtest.h>

#include <map>

#include "enemies/weapons/player_fire.h"
#include "fixtures/combat_records.h"
#include "fixtures/firing_range.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/random_state.h"

namespace morvath {
namespace {

using fixtures::activeProjectiles;
using fixtures::CellSpec;
using fixtures::FiringRange;
using fixtures::LevelBuilder;
using namespace original;

// Column 9 of row 8 is a wall (blocked), column 10 of row 8 has its ceiling on its floor;
// column 6 of row 8 is a projectile wall (shape 20).
LevelBuilder sweepLevel() {
    return LevelBuilder()
        .size(16, 16)
        .cell(9, 8, CellSpec{.type = cell_type::kWall})  // the load marks walls blocked
        .cell(10, 8, CellSpec{.floor = 10, .ceiling = 10})
        .cell(6, 8, CellSpec{.type = 20});
}

// From the centre of column 8 a vx of 600 ends in the blocked column 9 and costs the jet its
// record, while 100 leaves it alive. The closed cell case has no speed at all: standing in column
// 10 is enough. The two type 17 cases share start and speed and differ only in whether column 9 is
// recorded as the emitter's cell.
TEST(ProjectileTick, HazardJetsFlyingIntoWallsAreRemovedButNotForTheirOwnEmitterCell) {
    struct Case {
        const char* name;
        std::uint8_t type;
        int column;             // start cell in row 8
        std::int16_t vx;        // units per tick along x
        bool emitterIsStart;    // the start cell is the jet's emitter
        bool survives;
    } cases[] = {
        {"open path", 16, 8, 100, false, true},
        {"into a blocked cell", 16, 8, 600, false, false},
        {"into a closed cell", 14, 10, 0, false, false},
        {"into a projectile wall", 18, 7, -600, false, false},
        {"leaving its emitter's blocked cell", 17, 9, -300, true, true},
        {"in a blocked cell not its emitter's", 17, 9, -300, false, false},
        {"a pistol shot is never swept", 0, 8, 600, false, true},
        {"out of the grid", 16, 15, 900, false, false},
    };
    for (const auto& c : cases) {
        FiringRange range(sweepLevel());
        range.mem.write8(layout::kRenderGate, 0);  // the projectile pass stands still: only the sweep acts
        const auto x = range.records.centreX(c.column), z = range.records.centreZ(8);
        const auto jet = range.records.projectile({.type = c.type, .x = x, .y = 100, .z = z, .vx = c.vx});
        linkProjectileRecord(range.mem, jet.address());
        // The emitter entry is keyed by the record's address and holds the cell it stands in, so
        // it can be written only once the record exists, and it must be there before the tick.
        if (c.emitterIsStart) range.enemies->emitterCells[jet.address()] = range.records.cellAt(x, z);
        range.enemies->tickProjectiles();
        EXPECT_EQ(activeProjectiles(range.mem).size(), c.survives ? 1u : 0u) << c.name;
        if (!c.survives) {
            // A removed jet has to come back at the head of the free list, not merely vanish from
            // the active one.
            EXPECT_EQ(fixtures::freeProjectiles(range.mem).front(), jet.address()) << c.name << ": freed";
        }
    }
}

TEST(ProjectileTick, PlayerShotsLiveAtLeastTwoTicks) {
    FiringRange range;
    range.mem.write8(layout::kRenderGate, 0);
    const auto shot = range.records.projectile({.type = fired_type::kAutogun, .x = range.x, .z = range.z, .life = 0});
    const auto flame = range.records.projectile({.type = fired_type::kFlame, .x = range.x, .z = range.z, .life = 1});
    linkProjectileRecord(range.mem, shot.address());
    linkProjectileRecord(range.mem, flame.address());
    range.enemies->tickProjectiles();
    // The autogun shot's life of 0 is raised to 2, while the flame's 1 stays 1, so the minimum
    // does not reach the flame. The render gate is 0 here too, as in the sweep test.
    EXPECT_EQ(shot.life(), 2);
    EXPECT_EQ(flame.life(), 1);
}

TEST(ProjectileTick, EnemyShotsThatHurtThePlayerAreCounted) {
    FiringRange range;
    // The shot starts 40 units from the player along z and flies back at 40 a tick, so one tick of
    // travel covers the gap.
    const auto shot = range.records.projectile(
        {.type = 14, .x = range.x, .y = 400, .z = static_cast<std::int16_t>(range.z + 40), .vz = -40, .damage = 10});
    linkProjectileRecord(range.mem, shot.address());
    // Four ticks leave time for a second hit; the count must still be exactly 1.
    for (int t = 0; t < 4; ++t) range.enemies->tickProjectiles();
    EXPECT_LT(range.mem.readI16(WeaponComponentLayout::kHealth), 100);
    EXPECT_EQ(range.enemies->playerHitsByProjectiles, 1u);
}

}  // namespace
}  // namespace morvath

namespace morvath {
namespace {

// A tracked grenade killing an enemy under Chain Reaction: when the draw has bit 8 set, a second
// blast goes off at the enemy, reported at its position. Returns the explosions reported there.
int blastsAtEnemy(std::uint32_t seed, bool chainReaction, bool tracked) {
    FiringRange range;
    range.enemies->arenaRules = tracked;
    if (chainReaction) range.enemies->skullMask = skullBit(Skull::ChainReaction);
    // The seed goes in before the launch, so that the draws made during the flight and the kill
    // follow from it.
    RandomState(range.mem).setWord(5, seed);
    const auto enemy = range.enemyAhead(700, 0, 10);
    int reports = 0;
    // Only x and z are compared and the height is ignored. The grenade's own explosion would count
    // as well if it were centred exactly on the enemy.
    range.enemies->explosionHook = [&](int x, int, int z) { reports += x == enemy.x() && z == enemy.z(); };
    range.setAmmunition(WeaponComponentLayout::kGrenades, 1);
    // Negative results keep a failed setup apart from a count of blasts: -1 when nothing was
    // launched, -2 when no enemy died within 80 ticks.
    if (!range.enemies->launchExplosive(range.x, range.y, range.z, 0, 0, 1, 0, false)) return -1;
    for (int t = 0; t < 80 && range.enemies->enemyKills == 0; ++t) range.enemies->tickProjectiles();
    if (range.enemies->enemyKills == 0) return -2;
    // The loop ends on the tick of the kill, so a second blast must have been queued and carried
    // out within that same tick to be in the count.
    EXPECT_TRUE(range.enemies->queuedBlasts.empty());
    return reports;
}

TEST(ProjectileTick, ChainReactionMaySetOffASecondBlastAtAKilledEnemy) {
    int withSkull = 0;
    for (std::uint32_t seed = 0; seed < 16; ++seed) {
        // The multiplication spreads the small seeds over all 32 bits and wraps as unsigned
        // arithmetic does: seed 2 becomes 0x3C6EF372.
        const int n = blastsAtEnemy(seed * 0x9E3779B9u, true, true);
        // This has to stop the test, because a negative result would be added to the sum. The two
        // comparisons with 0 below catch the negative results by themselves.
        ASSERT_GE(n, 0) << "the grenade must kill the enemy (seed " << seed << ")";
        withSkull += n;
        EXPECT_EQ(blastsAtEnemy(seed * 0x9E3779B9u, false, true), 0) << "no skull, seed " << seed;
        EXPECT_EQ(blastsAtEnemy(seed * 0x9E3779B9u, true, false), 0) << "an untracked grenade, seed " << seed;
    }
    EXPECT_GT(withSkull, 0) << "about half the draws have bit 8 set";
}

}  // namespace
}  // namespace morvath

namespace morvath {
namespace {

// What the hit hook sees of each object: its begin and end calls with the blast flags as they
// stand at that moment.
struct HookCall {
    std::uint32_t object;
    bool begin, blast, type13, chain;
    bool operator==(const HookCall&) const = default;
};

std::vector<HookCall> hookCallsOver(bool tracked) {
    FiringRange range;
    range.enemies->arenaRules = tracked;
    std::vector<HookCall> calls;
    KelvarinEnemies& c = *range.enemies;
    c.projectileHitHook = [&](std::uint32_t object, bool begin) {
        // The flags are read through the reference at the moment of the call; reading them after
        // the tick would show only their last state.
        calls.push_back({object, begin, c.blastInProgress, c.blastIsType13, c.chainBlastEligible});
    };
    std::vector<std::uint32_t> owned;
    c.projectileOwnerHook = [&](std::uint32_t object) { owned.push_back(object); };
    range.setAmmunition(WeaponComponentLayout::kGrenades, 1);
    range.setAmmunition(kWeaponTable[kPistol].roundsWord, 5);
    EXPECT_TRUE(c.launchExplosive(range.x, range.y, range.z, 0, 0, 1, 0, false));
    EXPECT_TRUE(range.fire(kPistol));
    const auto records = activeProjectiles(range.mem);  // the pistol shot, then the grenade
    // The grenade is launched first yet stands second in the active list, since a new record goes
    // to the front. The owner hook reports in launch order, hence the swapped indices.
    EXPECT_EQ(owned, (std::vector<std::uint32_t>{records[1], records[0]})) << "each new record is reported once";
    c.tickProjectiles();
    std::vector<HookCall> ofRecords;
    for (const auto& call : calls) {
        // Calls for other objects are dropped, so the callers can expect exactly two per record,
        // four in all.
        if (call.object == records[0] || call.object == records[1]) ofRecords.push_back(call);
    }
    return ofRecords;
}

TEST(ProjectileTick, TheHitHookSeesTheBlastFlagsOnlyWhileShotsAreNumbered) {
    const auto tracked = hookCallsOver(true);
    ASSERT_EQ(tracked.size(), 4u);
    // Per object a begin call, then an end call.
    std::map<std::uint32_t, std::vector<HookCall>> byObject;
    // Grouping keeps the order of calls within one object, and the checks do not depend on which
    // record the tick handles first.
    for (const auto& call : tracked) byObject[call.object].push_back(call);
    ASSERT_EQ(byObject.size(), 2u);
    int grenades = 0;
    for (const auto& [object, calls] : byObject) {
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(calls[0].begin);
        EXPECT_FALSE(calls[1].begin);
        // The addresses do not tell which record is the grenade, so the blast flag at its begin
        // call does; the sum below then demands exactly one.
        const bool grenade = calls[0].blast;
        grenades += grenade;
        EXPECT_FALSE(calls[0].type13);
        EXPECT_EQ(calls[0].chain, grenade) << "a numbered grenade may set off a chain";
        EXPECT_FALSE(calls[1].blast) << "the blast ends with its object";
        EXPECT_EQ(calls[1].chain, grenade) << "the chain flag lasts until the next object";
    }
    EXPECT_EQ(grenades, 1);

    const auto untracked = hookCallsOver(false);
    EXPECT_EQ(untracked.size(), 4u) << "the hook is called without numbered shots too";
    for (const auto& call : untracked) {
        EXPECT_FALSE(call.blast || call.type13 || call.chain) << "the plain hook leaves the flags alone";
    }
}

}  // namespace
}  // namespace morvath

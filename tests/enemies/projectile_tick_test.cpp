/*
 * Runs the enemy component's projectile tick on small levels in memory and judges it by its
 * effects. Each test builds projectile records, links them by address into the list the tick works
 * on, ticks, and then reads list membership, remaining life or the player's health. Linking has to
 * come before the tick, because a record that is merely filled in is not yet an active projectile.
 */
#include <gtest/gtest.h>

#include "enemies/player_fire.h"
#include "fixtures/combat_records.h"
#include "fixtures/firing_range.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"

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
        // A fresh range for each case gives it its own lists, which the expected counts of 1 and 0
        // depend on.
        FiringRange range(sweepLevel());
        range.mem.write8(layout::kRenderGate, 0);  // the projectile pass stands still: only the sweep acts
        const auto x = range.records.centreX(c.column), z = range.records.centreZ(8);
        const auto jet = range.records.projectile({.type = c.type, .x = x, .y = 100, .z = z, .vx = c.vx});
        linkProjectileRecord(range.mem, jet.address());
        // Emitter cells are keyed by record address. The two type 17 rows start in the same
        // blocked cell with the same speed, so this entry alone decides that one survives and the
        // other is removed.
        if (c.emitterIsStart) range.enemies->emitterCells[jet.address()] = range.records.cellAt(x, z);
        range.enemies->tickProjectiles();
        EXPECT_EQ(activeProjectiles(range.mem).size(), c.survives ? 1u : 0u) << c.name;
        if (!c.survives) {
            // A removed jet has to come back at the head of the free list; being unlinked from the
            // active list is not enough.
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
    // The autogun shot starts at life 0 and is raised to 2, while the flame keeps its 1, so the
    // minimum does not cover the flame type.
    EXPECT_EQ(shot.life(), 2);
    EXPECT_EQ(flame.life(), 1);
}

TEST(ProjectileTick, EnemyShotsThatHurtThePlayerAreCounted) {
    FiringRange range;
    // The shot starts 40 units from the player's z and moves 40 towards it, so the hit falls
    // within the four ticks. The count of 1 shows that the remaining ticks do not count the same
    // shot again.
    const auto shot = range.records.projectile(
        {.type = 14, .x = range.x, .y = 400, .z = static_cast<std::int16_t>(range.z + 40), .vz = -40, .damage = 10});
    linkProjectileRecord(range.mem, shot.address());
    for (int t = 0; t < 4; ++t) range.enemies->tickProjectiles();
    EXPECT_LT(range.mem.readI16(WeaponComponentLayout::kHealth), 100);
    EXPECT_EQ(range.enemies->playerHitsByProjectiles, 1u);
}

}  // namespace
}  // namespace morvath

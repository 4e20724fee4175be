/*
 * Checks how an enemy turns, picks its sprite view, aims at a waypoint and notices the player. The
 * routines are called by id through the room, and the tests then read either the changed record or
 * the returned result. Inputs come from the enemy record, from its grid cell and from level-wide
 * words such as the visibility mask and the noise word, so a test sets all those its routine
 * depends on before the call. Angles run 4096 to a full turn, which makes an octant 512.
 */
#include "original/enemies/enemy_perception.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/enemy_room.h"
#include "original/animation/animation_state.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::EnemyRoom;
using fixtures::LevelBuilder;

// The difference is wrapped to at most half a turn before it is compared with the rate. From 100
// toward 3000 the way up is 2900 but the way down 1196, so one rate is taken off: 100 − 512 =
// −412, masked to 3684. An exact half turn goes upward, 0 to 512. Within the rate the wanted
// heading is copied as it stands, which is why 5000 survives although it exceeds a full turn.
TEST(TurnEnemyToward, TurnsTheShorterWayAtMostTheTurnRate) {
    struct Case {
        const char* name;
        std::uint16_t heading, wanted;
        std::int16_t rate;
        std::uint16_t want;
    } cases[] = {
        {"100 toward 4000 at 512: the difference 196 is within the rate", 100, 4000, 512, 4000},
        {"0 toward 2048 at 512: half a turn counts as -2048", 0, 2048, 512, 512},
        {"0 toward 1000 at 512: one rate", 0, 1000, 512, 512},
        {"1000 toward 0 at 512: one rate back", 1000, 0, 512, 488},
        {"4000 toward 100 at 512: across 0", 4000, 100, 512, 100},
        {"100 toward 3000 at 512: back across 0, masked", 100, 3000, 512, 3684},
        {"a difference of exactly the rate takes one rate", 0, 512, 512, 512},
        {"904 toward 5000 (whole turns apart): taken unmasked", 904, 5000, 512, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room;
        const auto e = room.records.enemy({.kind = 11});
        e.setHeading(c.heading);
        e.setTurnRate(c.rate);
        room.call(kRoutineTurnEnemyToward, e.address(), c.wanted);
        EXPECT_EQ(e.heading(), c.want);
        EXPECT_EQ(e.wantedHeading(), c.wanted);
        // Adding 256 rounds to the nearest octant and the mask wraps the top one: heading 3684
        // gives 3940 >> 9 = 7, and one of 4000 would give 8, masked to 0.
        EXPECT_EQ(e.headingOctant(), ((c.want + 256) >> 9) & 7);
    }
}

TEST(TurnEnemyToward, FacingTheWantedHeadingChangesNothingElse) {
    EnemyRoom room;
    const auto e = room.records.enemy({.kind = 11});
    e.setHeading(1024);
    // Heading 1024 belongs to octant 2, so a 7 that survives shows the routine returned without
    // recomputing it.
    e.setHeadingOctant(7);
    room.call(kRoutineTurnEnemyToward, e.address(), 1024);
    EXPECT_EQ(e.heading(), 1024);
    EXPECT_EQ(e.headingOctant(), 7) << "the octant is left as it was";
}

// With the bearing at 0 the view is the octant plus 4, modulo 8: octant 1 gives 5 and octant 7
// gives 11, wrapped to 3. A bearing of 2048 cancels the 4. Bearing 2303 still rounds to octant 4,
// as 2303 + 256 = 2559 is one short of the next. An old view of 255 matches no real view and so
// forces a change. When the view is unchanged the mirror flag is not corrected either: view 5
// keeps flags 0.
TEST(UpdateEnemyFacing, ViewFromOctantAndBearingWithMirrorAndSequence) {
    struct Case {
        const char* name;
        std::uint8_t kind, octant;
        std::uint16_t bearing;
        std::uint8_t oldView, oldFlags, wantView, wantFlags;
        bool started;
    } cases[] = {
        {"facing away from the player: view 0", 11, 0, 2048, 255, 0, 0, 0, true},
        {"facing the player: view 4", 11, 0, 0, 255, kAnimationMirrored, 4, 0, true},
        {"view 5 is mirrored", 11, 1, 0, 255, 0, 5, kAnimationMirrored, true},
        {"view 3 is not", 11, 7, 0, 255, kAnimationMirrored, 3, 0, true},
        {"bearing rounds to the nearest octant", 11, 0, 2048 + 255, 255, 0, 0, 0, true},
        {"an unchanged view restarts nothing", 11, 1, 0, 5, 0, 5, 0, false},
        {"EGGS take the view but start nothing", 1, 1, 0, 255, 0, 5, 0, false},
        {"a COLONIST keeps its mirror flag", 10, 1, 0, 255, 0, 5, 0, true},
        {"a SYNTH keeps its mirror flag", 13, 7, 0, 255, kAnimationMirrored, 3, kAnimationMirrored, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room;
        const auto e = room.records.enemy({.kind = c.kind, .playerBearing = c.bearing, .spriteView = c.oldView});
        e.setHeadingOctant(c.octant);
        e.setAnimationFlags(c.oldFlags);
        room.call(kRoutineUpdateEnemyFacing, e.address());
        EXPECT_EQ(e.spriteView(), c.wantView);
        EXPECT_EQ(e.animationFlags(), c.wantFlags);
        // The sequence started has the same number as the new view.
        const std::vector<std::uint32_t> started =
            c.started ? std::vector<std::uint32_t>{c.wantView} : std::vector<std::uint32_t>{};
        EXPECT_EQ(room.sequencesStarted(e.address()), started);
    }
}

// The zone number picks the waypoint in the order added, so zone 1 means column 5, row 6. Flags 3
// moves both axes by half a cell, giving x 2560 + 256 − 2048 = 768 and z 3072 + 256 − 2048 = 1280.
TEST(TargetZoneWaypoint, TheZonesWaypointWithItsHalfCellShifts) {
    EnemyRoom room(LevelBuilder().size(8, 8).waypoint({.column = 1, .row = 1}).waypoint({.column = 5, .row = 6, .flags = 3}));
    const auto e = room.records.enemy({.kind = 11});
    e.setZone(1);
    // A non-zero start value makes it visible that the routine writes 0 to the target's y.
    e.setTargetY(99);
    room.call(kRoutineTargetZoneWaypoint, e.address());
    EXPECT_EQ(e.targetX(), 5 * 512 + 256 - 2048);
    EXPECT_EQ(e.targetY(), 0);
    EXPECT_EQ(e.targetZ(), 6 * 512 + 256 - 2048);
    e.setZone(0);
    room.call(kRoutineTargetZoneWaypoint, e.address());
    EXPECT_EQ(e.targetX(), 512 - 2048) << "no shift: the cell's corner";
    EXPECT_EQ(e.targetZ(), 512 - 2048);
}

// Velocities count by size, so −40 reaches a difference of 40. An axis with no velocity is
// ignored, even with 999 left on it, but at least one axis must be moving: an enemy at rest gets 0
// although both differences are 0.
TEST(TargetWithinStep, TheVelocityReachesTheTargetDifferences) {
    struct Case {
        const char* name;
        std::int16_t vx, vz;
        std::uint32_t dx, dz;
        PlayerControlResult want;
    } cases[] = {
        {"at rest, even on the target point", 0, 0, 0, 0, 0},
        {"x only, reaching", -40, 0, 40, 999, kResultTrue},
        {"x only, short", 39, 0, 40, 0, 0},
        {"z only, reaching", 0, 50, 0, 50, kResultTrue},
        {"z only, short", 0, -49, 999, 50, 0},
        {"both reaching", 40, -50, 40, 50, kResultTrue},
        {"both, x short", 39, 50, 40, 50, 0},
        {"both, z short", 40, 49, 40, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room;
        const auto e = room.records.enemy({.kind = 11});
        e.setVelocityX(c.vx);
        e.setVelocityZ(c.vz);
        e.setTargetDeltaX(c.dx);
        e.setTargetDeltaZ(c.dz);
        EXPECT_EQ(room.call(kRoutineTargetWithinStep, e.address()), c.want);
    }
}

// Both conditions must hold. The angle limit is inclusive, 612 − 100 = 512, and is measured the
// short way round: from 4000 to 200 is 296. In the last case a half-angle of 2048 covers the whole
// circle, so the refusal can come from 0x0004 & 0x0003 = 0 alone.
TEST(EnemySeesPlayer, VisibleCellAndBearingWithinTheHalfAngle) {
    struct Case {
        const char* name;
        std::uint16_t visibility, mask, heading, bearing;
        std::int16_t halfAngle;
        PlayerControlResult want;
    } cases[] = {
        {"bearing exactly the half-angle away", 0x0004, 0xFFFF, 100, 612, 512, 1},
        {"one unit further", 0x0004, 0xFFFF, 100, 613, 512, 0},
        {"across 0", 0x0004, 0xFFFF, 4000, 200, 512, 1},
        {"facing the player but the visibility bits miss the mask", 0x0004, 0x0003, 100, 100, 2048, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room;
        const auto e = room.records.enemy({.kind = 11, .playerBearing = c.bearing});
        room.mem.write16(e.cell() + GridCellLayout::kVisibility, c.visibility);
        room.mem.write16(layout::kVisibilityMask, c.mask);
        e.setHeading(c.heading);
        e.setViewHalfAngle(c.halfAngle);
        EXPECT_EQ(room.call(kRoutineEnemySeesPlayer, e.address()), c.want);
        // The cell test ignores direction, so it still holds in the second case, where the enemy
        // does not see the player. Comparing the mask works as the expected value because 0xFFFF
        // contains the bit set in the cell and 0x0003 does not.
        EXPECT_EQ(cellVisibleToPlayer(room.mem, e.address()), c.mask == 0xFFFF);
    }
}

// The distance must be strictly below the limit, which is 2000 / 2 = 1000 in quiet and the full
// 2000 with noise. The range has to be compared as signed: read as unsigned 32-bit, −2 would
// become 4294967294 and any nearby player would be heard.
TEST(EnemyHearsPlayer, HalfTheRangeOrTheWholeRangeWhileThePlayerMakesNoise) {
    struct Case {
        const char* name;
        std::int16_t range;
        std::uint32_t distance;
        bool noise, faces, visible;
        PlayerControlResult want;
    } cases[] = {
        {"999 of 2000 is heard", 2000, 999, false, true, true, kResultTrue},
        {"1000 of 2000 is not", 2000, 1000, false, true, true, 0},
        {"with noise 1999 is heard", 2000, 1999, true, true, true, kResultTrue},
        {"with noise 2000 is not", 2000, 2000, true, true, true, 0},
        {"a cell with faces the player cannot see hears nothing", 2000, 10, true, true, false, 0},
        {"a cell without faces hears though unseen", 2000, 10, false, false, false, kResultTrue},
        {"a negative range hears nothing", -2, 10, true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyRoom room;
        const auto e = room.records.enemy({.kind = 11});
        e.setHearingRange(c.range);
        e.setPlayerDistance(c.distance);
        room.mem.write16(layout::kNoiseWord, c.noise ? 1 : 0);
        // Visibility matters just for a cell with a non-zero face word. With 0 here, the sixth
        // case hears the player although the mask set below hides the cell.
        room.mem.write32(e.cell() + GridCellLayout::kFace, c.faces ? 0x100040 : 0);
        room.mem.write16(layout::kVisibilityMask, c.visible ? 0xFFFF : 0);
        EXPECT_EQ(room.call(kRoutineEnemyHearsPlayer, e.address()), c.want);
    }
}

}  // namespace
}  // namespace morvath::original

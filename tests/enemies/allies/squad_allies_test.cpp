/*
 * Drives the allies of room.enemies: makeHandler turns a placed enemy record into an ally, and
 * each tickHandler call then lets it shoot, chase, keep formation, sidestep, jump or, when downed,
 * just animate. Its timers, last position and downed state sit outside the record, in containers
 * keyed by its address, so the tests seed and read these directly. makeHandler has to run first,
 * since it stores the maximum health that reviveHandler looks up. The player's position is passed
 * in, and counted kRoutineSetHeadingVelocity calls tell walking from standing. Cells are 512 wide
 * and a full turn is 4096.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "enemies/kelvarin_enemies.h"
#include "enemies/allies/squad_formation.h"
#include "fixtures/enemy_component_room.h"
#include "fixtures/error_of.h"
#include "fixtures/level_builder.h"
#include "original/animation/animation_state.h"
#include "original/combat/combat_routines.h"
#include "original/enemies/enemy_kinds.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/runtime/routine_ids.h"

namespace morvath {
namespace {

using namespace original;
using fixtures::EnemyComponentRoom;
using fixtures::LevelBuilder;
using testing::errorOf;

constexpr std::uint8_t kSoldier = 12;
constexpr std::uint32_t kHandlerTable = 639996;

double gap(const EnemyRecord& a, std::int32_t x, std::int32_t z) { return std::hypot(a.x() - x, a.z() - z); }

// An ally made from a SOLDIER record on (column, row).
EnemyRecord ally(EnemyComponentRoom& room, int column, int row, std::int16_t health = 30) {
    const auto a = room.place({.kind = kSoldier, .health = health}, column, row);
    // With the default health of 30 the ally gets a maximum and current health of 120. Allies made
    // one after another in a fresh room take formation slots 0, 1 and 2.
    room.enemies.makeHandler(a.address());
    return a;
}

// The health a record brings along is raised to at least 1 and then multiplied by 4, so 0, 1 and
// -20 all give 4. The result is stored as the maximum and also written back as the current health.
TEST(MakeHandler, FourTimesTheHealthAtLeastFourAndTheHandlersLook) {
    struct Case {
        const char* name;
        std::int16_t health;
        std::uint32_t maximum;
    } cases[] = {
        {"health 0 counts as 1", 0, 4},
        {"health 1", 1, 4},
        {"a negative health counts as 1", -20, 4},
        {"health 30", 30, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyComponentRoom room;
        const auto e = room.place({.kind = kSoldier, .health = c.health}, 4, 4);
        e.setHeading(1000);
        room.mem.write8(e.cell() + GridCellLayout::kOccupant, 13);
        room.enemies.makeHandler(e.address());
        EXPECT_EQ(room.enemies.handlerMaxHealth.at(e.address()), c.maximum);
        EXPECT_EQ(e.health(), static_cast<std::int16_t>(c.maximum));
        EXPECT_EQ(e.kind(), static_cast<std::uint8_t>(EnemyKind::Handler));
        EXPECT_EQ(e.recoveryTimer(), 0xFFFF);
        EXPECT_EQ(e.sequenceTable(), kHandlerTable);
        EXPECT_EQ(e.spriteScale(), 2304);
        EXPECT_EQ(e.headingOctant(), 2) << "((1000 + 256) >> 9) & 7";
        EXPECT_EQ(e.sequenceNumber(), 4) << "the standing view";
        EXPECT_EQ(room.mem.read8(e.cell() + GridCellLayout::kOccupant), 0) << "the object mark 13 is cleared";
    }
}

// The neighbouring marks 12 and 15 must survive, so the routine cannot simply clear whatever it
// finds. A cell address of 0 means the record has no grid cell.
TEST(ClearCellMark, OnlyTheObjectMarks13And14) {
    for (const std::uint8_t mark : {12, 13, 14, 15}) {
        SCOPED_TRACE(mark);
        EnemyComponentRoom room;
        const auto e = room.place({.kind = kSoldier}, 4, 4);
        room.mem.write8(e.cell() + GridCellLayout::kOccupant, mark);
        room.enemies.clearCellMark(e.address());
        EXPECT_EQ(room.mem.read8(e.cell() + GridCellLayout::kOccupant), mark == 13 || mark == 14 ? 0 : mark);
    }
    EnemyComponentRoom room;
    const auto e = room.place({.kind = kSoldier}, 4, 4);
    e.setCell(0);
    room.enemies.clearCellMark(e.address());  // no cell: nothing is read
}

// The gain is a share of the maximum, not of the current health: 2 * 120 / 5 = 48. So 100 would
// become 148 and is cut to 120. The downed ally gets nothing, since getting it up is
// reviveHandler's work.
TEST(RegenerateHandlers, TwoFifthsOfTheMaximumUpToItButNotForTheDowned) {
    EnemyComponentRoom room;
    const auto hurt = ally(room, 3, 3);
    const auto nearlyWell = ally(room, 5, 3);
    const auto down = ally(room, 7, 3);
    hurt.setHealth(10);
    nearlyWell.setHealth(100);
    down.setHealth(0);
    room.enemies.downedHandlers.insert(down.address());
    room.enemies.regenerateHandlers();
    EXPECT_EQ(hurt.health(), 58) << "10 + 2 * 120 / 5";
    EXPECT_EQ(nearlyWell.health(), 120);
    EXPECT_EQ(down.health(), 0);
}

TEST(ReviveHandler, AThirdOfTheMaximumOnceAndOnlyWhenDown) {
    struct Case {
        const char* name;
        std::int16_t joinHealth;
        std::int16_t revived;
    } cases[] = {{"maximum 4 revives with 1", 1, 1}, {"maximum 120 revives with 40", 30, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyComponentRoom room;
        const auto a = ally(room, 4, 4, c.joinHealth);
        EXPECT_FALSE(room.enemies.reviveHandler(a.address())) << "not down";
        a.setHealth(0);
        room.enemies.downedHandlers.insert(a.address());
        room.enemies.handlerHitFlash[a.address()] = 5;
        room.enemies.handlerFiringPose[a.address()] = 3;
        startAnimationSequence(room.mem, a.address(), 9);
        EXPECT_TRUE(room.enemies.reviveHandler(a.address()));
        EXPECT_EQ(a.health(), c.revived);
        // The timer entries must stay in their maps with the value 0, whereas the entry in
        // downedHandlers is removed. That removal makes the second call answer false.
        EXPECT_EQ(room.enemies.handlerHitFlash.at(a.address()), 0u);
        EXPECT_EQ(room.enemies.handlerFiringPose.at(a.address()), 0u);
        EXPECT_EQ(a.sequenceNumber(), 4);
        EXPECT_EQ(room.enemies.downedHandlers.count(a.address()), 0u);
        EXPECT_FALSE(room.enemies.reviveHandler(a.address())) << "a second call";
    }
    EnemyComponentRoom room;
    const auto stranger = room.place({.kind = kSoldier}, 4, 4);
    // Entering the stranger as downed gets it past the check that returns false; the call then
    // fails because the record never went through makeHandler and has no maximum health.
    room.enemies.downedHandlers.insert(stranger.address());
    EXPECT_EQ(errorOf([&] { room.enemies.reviveHandler(stranger.address()); }), "out_of_range");
}

// The offset is fixed in the player's own frame and then turned by the view. Slot 0 has (-600,
// -700) at view 0; a view of 1024, a quarter of 4096, turns that into (700, -600). Slots 3 and 6
// share one point.
TEST(FormationPoint, BesideAndBehindThePlayer) {
    struct Case {
        const char* name;
        std::size_t slot;
        std::int16_t view;
        std::int32_t x, z;
    } cases[] = {
        {"view 0, first ally: left and behind", 0, 0, 1000 - 600, 2000 - 700},
        {"view 0, second ally: right and behind", 1, 0, 1000 + 600, 2000 - 700},
        {"view 0, third ally: farther behind", 2, 0, 1000, 2000 - 1300},
        {"view 0, every further ally: behind", 3, 0, 1000, 2000 - 700},
        {"view 0, the seventh", 6, 0, 1000, 2000 - 700},
        {"view 1024 turns the square a quarter", 0, 1024, 1000 + 700, 2000 - 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FormationPoint f = formationPoint(c.slot, 1000, 2000, c.view);
        EXPECT_EQ(f.x, c.x);
        EXPECT_EQ(f.z, c.z);
    }
}

// A ring is walked from its corner along the row: round (8, 8), ring 1 starts with (7, 7) and goes
// on to (8, 7). Since a case touches only (7, 7), the cell taken shows whether that one condition
// was applied.
TEST(FindFreeCell, TheFirstSuitableCellOfTheRingsAroundThePosition) {
    struct Case {
        const char* name;
        std::function<void(EnemyComponentRoom&)> spoil;  // what makes cell (7, 7) unsuitable
        int column, row;                                 // the cell taken
    } cases[] = {
        {"ring 1 starts at (-1, -1)", [](EnemyComponentRoom&) {}, 7, 7},
        {"a blocked cell is passed", [](EnemyComponentRoom& r) { r.mem.write8(r.cell(7, 7) + GridCellLayout::kFlags, 0x80); }, 8, 7},
        {"a marked cell is passed", [](EnemyComponentRoom& r) { r.mem.write8(r.cell(7, 7) + GridCellLayout::kOccupant, 20); }, 8, 7},
        {"a floor 288 away from the position is passed", [](EnemyComponentRoom& r) { r.mem.write8(r.cell(7, 7) + GridCellLayout::kFloor, 9); }, 8, 7},
        {"a floor 256 away is taken", [](EnemyComponentRoom& r) { r.mem.write8(r.cell(7, 7) + GridCellLayout::kFloor, 8); }, 7, 7},
        {"headroom of 31 is too low", [](EnemyComponentRoom& r) { r.mem.write8(r.cell(7, 7) + GridCellLayout::kCeiling, 31); }, 8, 7},
        {"headroom of 32 fits", [](EnemyComponentRoom& r) { r.mem.write8(r.cell(7, 7) + GridCellLayout::kCeiling, 32); }, 7, 7},
        {"a solid cell fails the line test", [](EnemyComponentRoom& r) { r.setCellType(7, 7, 20); }, 8, 7},
        {"another ally's cell is passed",
         [](EnemyComponentRoom& r) {
             // The other ally's x and z stay at (2, 2) and only its cell address moves, so the
             // search has to compare recorded cells, not coordinates.
             const auto other = ally(r, 2, 2);
             other.setCell(r.cell(7, 7));
         },
         8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyComponentRoom room;
        const auto a = ally(room, 3, 12);
        a.setVelocityX(50);
        a.setVelocityZ(-50);
        // Floor values count in steps of 32: 8 lies 256 away and passes, 9 lies 288 away and does
        // not. Like headroom 31 and 32, the pair pins the limit from both sides.
        c.spoil(room);
        const PlayerPosition p = room.putPlayer(8, 8, 100, 100);
        ASSERT_TRUE(room.enemies.findFreeCell(a.address(), p, 1));
        const GridCell taken = readGridCell(room.mem, room.cell(c.column, c.row));
        EXPECT_EQ(a.x(), room.centreX(c.column));
        EXPECT_EQ(a.z(), room.centreZ(c.row));
        EXPECT_EQ(a.y(), taken.floorHeight());
        EXPECT_EQ(a.cell(), room.cell(c.column, c.row));
        EXPECT_EQ(a.velocityX(), 0);
        EXPECT_EQ(a.velocityZ(), 0);
    }
}

// The last argument is the ring the search starts from. Starting at 5 leaves no ring to look at,
// so the call answers false and the ally keeps its place.
TEST(FindFreeCell, RingsBeyondFourAreNeverSearched) {
    EnemyComponentRoom room;
    const auto a = ally(room, 3, 12);
    const PlayerPosition p = room.putPlayer(8, 8);
    EXPECT_FALSE(room.enemies.findFreeCell(a.address(), p, 5));
    EXPECT_EQ(a.x(), room.centreX(3));
    EXPECT_EQ(a.z(), room.centreZ(12));
    // Ring 2 from the start: the first cell is (6, 6), two out.
    ASSERT_TRUE(room.enemies.findFreeCell(a.address(), p, 2));
    EXPECT_EQ(a.cell(), room.cell(6, 6));
    // A grid border inside the rings: cells at column 0 or the last row are never taken.
    const PlayerPosition corner = room.putPlayer(1, 14);
    ASSERT_TRUE(room.enemies.findFreeCell(a.address(), corner, 1));
    EXPECT_EQ(a.cell(), room.cell(1, 13)) << "(0, 13) lies on the border";
}

// The allies are placed one after another, and a later search sees the cells already given out.
// The remembered position and still ticks are erased because they describe the old place.
TEST(RelocateHandlers, EveryAllyOnItsOwnCellOrOnThePositionItself) {
    EnemyComponentRoom room;
    const auto first = ally(room, 2, 2);
    const auto second = ally(room, 3, 2);
    room.enemies.handlerLastPos[first.address()] = {1, 2};
    room.enemies.handlerStillTicks[first.address()] = 30;
    const PlayerPosition p = room.putPlayer(8, 8);
    room.enemies.relocateHandlers(p);
    EXPECT_EQ(first.cell(), room.cell(7, 7));
    EXPECT_EQ(second.cell(), room.cell(8, 7)) << "the first ally's cell is taken";
    EXPECT_EQ(room.enemies.handlerLastPos.count(first.address()), 0u);
    EXPECT_EQ(room.enemies.handlerStillTicks.count(first.address()), 0u);

    // Walled in on every ring: the allies stand on the position itself.
    EnemyComponentRoom walled(LevelBuilder().legend('X', {.type = 20}).grid({
        "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXX.XXXXXX",
        "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX"}));
    const auto lone = ally(walled, 5, 5);
    const PlayerPosition q = walled.putPlayer(5, 5, 30, 40, 0);
    lone.setX(0);
    walled.enemies.relocateHandlers(q);
    EXPECT_EQ(lone.x(), q.x);
    EXPECT_EQ(lone.z(), q.z);
    EXPECT_EQ(lone.cell(), walled.cell(5, 5));
}

// The answer is an ally's address, or 0 for the player. From the creature at column 8 the player
// is 4 * 512 = 2048 away and the ally at column 5 is 1536; the one at column 6 is only 1024 away,
// but down.
TEST(ChooseEnemyTarget, NearestOfPlayerAndStandingAlliesKeptFor15Ticks) {
    EnemyComponentRoom room;
    const auto near = ally(room, 5, 8);
    const auto nearer = ally(room, 6, 8);
    const auto creature = room.place({.kind = 6, .health = 40}, 8, 8);
    const PlayerPosition p = room.putPlayer(12, 8);
    room.enemies.downedHandlers.insert(nearer.address());
    const std::uint32_t e = creature.address();
    EXPECT_EQ(room.enemies.chooseEnemyTarget(e, p, 100), near.address()) << "the downed ally is passed over";
    EXPECT_EQ(room.enemies.enemyTargetTimer.at(e), 15u);

    // Kept while the timer runs, even when the player comes closer.
    const PlayerPosition close = room.putPlayer(8, 8, 100);
    // Each of these 15 calls takes one off the timer and repeats the stored choice. The sixteenth,
    // finding the timer at 0, compares distances again.
    for (int tick = 0; tick < 15; ++tick) EXPECT_EQ(room.enemies.chooseEnemyTarget(e, close, 100), near.address());
    EXPECT_EQ(room.enemies.enemyTargetTimer.at(e), 0u);
    EXPECT_EQ(room.enemies.chooseEnemyTarget(e, close, 100), 0u) << "chosen again: the player is nearest now";

    // A current choice that goes down is dropped at once.
    room.enemies.enemyTarget[e] = near.address();
    // With 10 ticks left the choice would normally be kept, so the switch shows that being downed
    // overrides the timer. Both allies are down by then, which leaves the player.
    room.enemies.enemyTargetTimer[e] = 10;
    room.enemies.downedHandlers.insert(near.address());
    EXPECT_EQ(room.enemies.chooseEnemyTarget(e, p, 100), 0u);
}

// A blocked line adds to the distance instead of ruling the target out. The wall makes the ally
// cost 7024 against the player's 2048, yet it still wins when the player's health is 0.
TEST(ChooseEnemyTarget, BlockedLinesCost6000AndADeadPlayerIsNoChoice) {
    struct Case {
        const char* name;
        bool wallBeforeAlly;
        std::uint32_t playerHealth;
        bool allyChosen;
    } cases[] = {
        {"the ally 1024 away is nearer than the player 2048 away", false, 100, true},
        {"behind a solid cell it costs 1024 + 6000", true, 100, false},
        {"a dead player: even a blocked ally is chosen", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyComponentRoom room;
        const auto a = ally(room, 4, 8);
        const auto creature = room.place({.kind = 6}, 6, 8);
        if (c.wallBeforeAlly) room.setCellType(5, 8, 20);
        const PlayerPosition p = room.putPlayer(10, 8);
        EXPECT_EQ(room.enemies.chooseEnemyTarget(creature.address(), p, c.playerHealth), c.allyChosen ? a.address() : 0u);
    }
    // A tie keeps the player.
    EnemyComponentRoom room;
    const auto a = ally(room, 4, 8);
    const auto creature = room.place({.kind = 6}, 6, 8);
    EXPECT_EQ(room.enemies.chooseEnemyTarget(creature.address(), room.putPlayer(8, 8), 100), 0u);
    (void)a;
}

// EGGS have a shorter range of their own, ending somewhere from 2000 up to 2100, while the WAR is
// still hit at 6700. The lift is how far above the target's base the tracer ends, and it differs
// by kind: 96 for the LEAPER, 560 for the WAR.
TEST(TickHandler, ShootsTheNearestCreatureInSightEggsOnlyClose) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::int16_t distance;  // along +x
        bool wall;
        bool shot;
        std::int16_t lift;
    } cases[] = {
        {"EGGS 2000 away with a clear line are shot", 1, 2000, false, true, 224},
        {"EGGS 2100 away are never shot", 1, 2100, false, false, 0},
        {"a WAR 6700 away is shot", 6, 6700, false, true, 560},
        {"a WAR behind a solid cell is not", 6, 2000, true, false, 0},
        {"a LEAPER low down", 2, 1500, false, true, 96},
        {"a DOG", 5, 1500, false, true, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyComponentRoom room(LevelBuilder().size(24, 8));
        const auto a = ally(room, 2, 4);
        const auto s = room.place({.kind = c.kind, .health = 40}, 2, 4, c.distance, 0);
        if (c.wall) room.setCellType(4, 4, 20);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sounds;
        room.enemies.soundAtObjectHook = [&](std::uint32_t sound, std::uint32_t object) { sounds.push_back({sound, object}); };
        room.stubStateMachines = true;
        room.freezeWalks = true;
        room.enemies.tickHandler(a.address(), room.putPlayer(2, 6));
        EXPECT_EQ(room.enemies.handlerShots, c.shot ? 1u : 0u);
        // Without a shot there must be no trace of one. The checks after this block read
        // tracers[0] and the firing timers, which such a case need not have.
        if (!c.shot) {
            EXPECT_EQ(s.health(), 40);
            EXPECT_TRUE(room.enemies.tracers.empty());
            continue;
        }
        EXPECT_EQ(s.health(), 40 - 18);
        ASSERT_EQ(room.enemies.tracers.size(), 1u);
        const TracerSegment& t = room.enemies.tracers[0];
        EXPECT_EQ(a.heading(), 1024) << "turned toward the target along +x";
        EXPECT_EQ(a.wantedHeading(), 1024);
        EXPECT_EQ(a.headingOctant(), 2);
        EXPECT_EQ(t.x0, a.x() - 160) << "160 behind the ally, as the console's tracers start";
        EXPECT_EQ(t.y0, a.y() + 620);
        EXPECT_EQ(t.z0, a.z());
        EXPECT_EQ(t.x1, s.x());
        EXPECT_EQ(t.y1, s.y() + c.lift);
        EXPECT_EQ(t.z1, s.z());
        EXPECT_EQ(t.age, 0u);
        // One shot starts two countdowns, and the pose's 8 is shorter than the cooldown's 12, so
        // the pose can end before the ally fires again.
        EXPECT_EQ(room.enemies.handlerFireCooldown.at(a.address()), 12u);
        EXPECT_EQ(room.enemies.handlerFiringPose.at(a.address()), 8u);
        EXPECT_EQ(sounds, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{6, a.address()}}));
        EXPECT_EQ(room.combatCount(kRoutineSetHeadingVelocity), 0u) << "an ally with a target does not walk";
    }
}

// The first shot comes at once, as no cooldown is set yet; it sets 12, so the ally is ready again
// at ticks 13 and 25. Health 2000 keeps the target standing, where 40 would not outlast three
// shots of 18.
TEST(TickHandler, FiresEvery12TicksAtATargetInSight) {
    EnemyComponentRoom room;
    const auto a = ally(room, 2, 8);
    const auto s = room.place({.kind = 6, .health = 2000}, 8, 8);
    room.stubStateMachines = true;
    std::vector<int> shotTicks;
    for (int tick = 1; tick <= 26; ++tick) {
        const std::uint32_t before = room.enemies.handlerShots;
        room.enemies.tickHandler(a.address(), room.putPlayer(2, 12));
        if (room.enemies.handlerShots != before) shotTicks.push_back(tick);
    }
    EXPECT_EQ(shotTicks, (std::vector<int>{1, 13, 25}));
    (void)s;
}

TEST(TickHandler, WithinReachOfItsFormationPointItStands) {
    EnemyComponentRoom room;
    const PlayerPosition p = room.putPlayer(8, 8);
    // Offsets (-400, -500) against slot 0's (-600, -700) leave 200 on both axes, about 283 in all.
    // That is near enough to stay, and standing on purpose collects no still ticks, which could
    // otherwise lead to a jump.
    const auto a = room.place({.kind = kSoldier}, 8, 8, -600 + 200, -700 + 200);  // F is 283 away
    room.enemies.makeHandler(a.address());
    for (int tick = 0; tick < 3; ++tick) room.enemies.tickHandler(a.address(), p);
    EXPECT_EQ(a.x(), p.x - 400);
    EXPECT_EQ(a.z(), p.z - 500);
    EXPECT_EQ(room.combatCount(kRoutineSetHeadingVelocity), 0u);
    EXPECT_EQ(room.enemies.handlerStillTicks.at(a.address()), 0u);
}

TEST(TickHandler, FollowsThePlayerIntoFormationThroughTheGrid) {
    // Three allies across a wall from the player; each walks round it to its own formation point.
    EnemyComponentRoom room(LevelBuilder().legend('X', {.type = 20}).grid({
        "................", "................", "................", "..XXXXXXXXXXXX..", "................",
        "................", "................", "................", "................", "................",
        "................", "................", "................", "................", "................",
        "................"}));
    const auto first = ally(room, 6, 1);
    const auto second = ally(room, 7, 1);
    const auto third = ally(room, 8, 1);
    const PlayerPosition p = room.putPlayer(8, 11);
    // The wall fills columns 2 to 13 of row 3, so the way leads round one of its ends. The three
    // allies hold slots 0, 1 and 2, hence the three different points below.
    for (int tick = 0; tick < 400; ++tick) {
        for (const auto& a : {first, second, third}) room.enemies.tickHandler(a.address(), p);
    }
    EXPECT_LE(gap(first, p.x - 600, p.z - 700), 350 + 116);
    EXPECT_LE(gap(second, p.x + 600, p.z - 700), 350 + 116);
    EXPECT_LE(gap(third, p.x, p.z - 1300), 350 + 116);
}

// The solid cell stands halfway between the ally and the creature, which start 4 * 512 = 2048
// apart. Over 21 ticks the gap must shrink by more than 512, so a target that cannot be shot is
// still approached.
TEST(TickHandler, ChasesACreatureOutOfSight) {
    EnemyComponentRoom room;
    room.setCellType(8, 5, 20);
    const auto a = ally(room, 8, 3);
    const auto creature = room.place({.kind = 6, .health = 40}, 8, 7);
    room.stubStateMachines = true;
    const PlayerPosition p = room.putPlayer(2, 14);
    const double before = std::hypot(a.x() - creature.x(), a.z() - creature.z());
    room.enemies.tickHandler(a.address(), p);
    EXPECT_EQ(room.enemies.handlerShots, 0u) << "no line: no shot";
    EXPECT_EQ(room.combatCount(kRoutineSetHeadingVelocity), 1u) << "a walk";
    for (int tick = 0; tick < 20; ++tick) room.enemies.tickHandler(a.address(), p);
    EXPECT_LT(std::hypot(a.x() - creature.x(), a.z() - creature.z()), before - 512);
}

TEST(TickHandler, SidestepsOnTheFifteenthStillTickOfARoutedWalk) {
    EnemyComponentRoom room;
    room.freezeWalks = true;  // routes are found, but the ally never moves
    const auto a = ally(room, 2, 2);
    // Seeding the last position with the present one makes the very first tick count as still, so
    // the loop's tick number equals the still count.
    room.enemies.handlerLastPos[a.address()] = {a.x(), a.z()};
    const PlayerPosition p = room.putPlayer(10, 10);
    for (int tick = 1; tick <= 15; ++tick) {
        room.combatCalls.clear();
        // Read before the call, as the sidestep is measured from it. Adding 3072 and masking is
        // the same as subtracting 1024: a heading of 1024 gives 4096, which wraps to 0.
        const std::uint16_t heading = a.heading();
        room.enemies.tickHandler(a.address(), p);
        const std::size_t walks = room.combatCount(kRoutineSetHeadingVelocity);
        if (tick < 15) {
            EXPECT_EQ(walks, 1u) << "tick " << tick;
            continue;
        }
        EXPECT_EQ(walks, 2u) << "the walk and the sidestep";
        EXPECT_EQ(room.combatCalls.back().a1, static_cast<std::uint32_t>((heading + 3072) & 0xFFF))
            << "a quarter turn right of the route's heading";
        (void)heading;
    }
    EXPECT_EQ(room.enemies.handlerStillTicks.at(a.address()), 15u);
}

TEST(TickHandler, JumpsToAFreeCellNearThePlayerAfter45StillTicksWithoutARoute) {
    // The ally is shut in by solid cells: no route, and it stays put.
    EnemyComponentRoom room(LevelBuilder().legend('X', {.type = 20}).grid({
        "................", ".XXX............", ".X.X............", ".XXX............", "................",
        "................", "................", "................", "................", "................",
        "................", "................", "................", "................", "................",
        "................"}));
    const auto a = ally(room, 2, 2);
    room.enemies.handlerLastPos[a.address()] = {a.x(), a.z()};
    const PlayerPosition p = room.putPlayer(10, 10);
    // Stopping at 44 checks the limit from below; the next call jumps. The search then begins at
    // ring 2, two cells out from (10, 10), whereas relocateHandlers begins at ring 1.
    for (int tick = 1; tick <= 44; ++tick) room.enemies.tickHandler(a.address(), p);
    EXPECT_EQ(a.cell(), room.cell(2, 2));
    EXPECT_EQ(room.enemies.handlerStillTicks.at(a.address()), 44u);
    room.enemies.tickHandler(a.address(), p);
    EXPECT_EQ(a.cell(), room.cell(8, 8)) << "ring 2 round the player, first cell";
    EXPECT_EQ(a.x(), room.centreX(8));
    EXPECT_EQ(a.z(), room.centreZ(8));
    // The count restarts and the landing place becomes the last position, so the next tick
    // compares with the right spot. relocateHandlers erases these entries instead.
    EXPECT_EQ(room.enemies.handlerStillTicks.at(a.address()), 0u);
    EXPECT_EQ(room.enemies.handlerLastPos.at(a.address()).x, a.x());
}

TEST(TickHandler, DownedAlliesOnlyAnimate) {
    EnemyComponentRoom room;
    const auto a = ally(room, 4, 4);
    // The creature is 1024 away in the same row with nothing between, a target a standing ally
    // would shoot, so the missing shot is due to the downed entry.
    const auto s = room.place({.kind = 6, .health = 40}, 6, 4);
    a.setVelocityX(40);
    a.setVelocityZ(40);
    room.enemies.downedHandlers.insert(a.address());
    room.enemies.tickHandler(a.address(), room.putPlayer(10, 10));
    EXPECT_EQ(a.velocityX(), 0);
    EXPECT_EQ(a.velocityZ(), 0);
    EXPECT_EQ(s.health(), 40);
    EXPECT_EQ(room.enemies.handlerShots, 0u);
    EXPECT_EQ(room.combatCalls.size(), 0u);
}

// With the player along +z, heading 2048 gives (2048 + 256) >> 9 = view 4, and 3072 gives view 6,
// drawn as 8 - 6 = 2 mirrored. Hurt replaces the view's sequence with 8 and firing with 11, the
// latter at view 4 but not at view 0.
TEST(TickHandler, PoseByTheViewTheHurtAndTheFiringPose) {
    struct Case {
        const char* name;
        std::uint16_t heading;  // the player stands straight along +z
        std::uint32_t flash, pose;
        std::uint16_t sequence;
        bool mirrored;
    } cases[] = {
        {"facing the player: view 4", 2048, 0, 0, 4, false},
        {"turned away: view 0", 0, 0, 0, 0, false},
        {"view 2 plain", 1024, 0, 0, 2, false},
        {"view 6 is view 2 mirrored", 3072, 0, 0, 2, true},
        {"hurt", 2048, 5, 0, 8, false},
        {"the firing pose shows toward the player", 2048, 0, 5, 11, false},
        {"but not from behind", 0, 0, 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyComponentRoom room;
        room.freezeWalks = true;
        const PlayerPosition p = room.putPlayer(8, 10);
        // These two only fill slots 0 and 1. Without them the tested ally would belong to another
        // point and would walk there, turning away from the heading under test.
        ally(room, 2, 2);
        ally(room, 3, 2);
        // The third ally's formation point lies 1300 straight behind the player: it stands there.
        const auto a = room.place({.kind = kSoldier}, 8, 10, 0, -1300);
        room.enemies.makeHandler(a.address());
        a.setHeading(c.heading);
        // makeHandler worked out the octant from the earlier heading, so it is recomputed here to
        // agree with the case's heading.
        a.setHeadingOctant(static_cast<std::uint8_t>(((c.heading + 256) >> 9) & 7));
        // A running timer starts one above the case's value to leave room for one countdown inside
        // the tick; a timer of 0 stays 0 and its pose is off.
        room.enemies.handlerHitFlash[a.address()] = c.flash + (c.flash ? 1 : 0);
        room.enemies.handlerFiringPose[a.address()] = c.pose + (c.pose ? 1 : 0);
        room.enemies.tickHandler(a.address(), p);
        EXPECT_EQ(a.sequenceNumber(), c.sequence);
        EXPECT_EQ((a.animationFlags() & kAnimationMirrored) != 0, c.mirrored);
        EXPECT_EQ(room.combatCount(kRoutineSetHeadingVelocity), 0u) << "it stands";
    }
}

}  // namespace
}  // namespace morvath

/*
 * Tests the enemy AI routines through the hook layer that answers them by routine id. They cover
 * the geometry helpers, spawn counters, ceiling drops, the choice of attack and the strike on the
 * player. The arena holds the memory image, the chain of layers and a scripted component that logs
 * what the AI layer hands on. A typical test spawns an enemy, sets the fields the routine reads,
 * runs the id and checks both the record and that log. The last tests look at the layer itself:
 * which ids it keeps, how copies share its state, and what an empty next does.
 */
#include "original/enemies/enemy_ai.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fixtures/enemy_ai_arena.h"
#include "original/animation/animation_state.h"
#include "original/enemies/enemy_pool.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::EnemyAiArena;
using fixtures::nextDrawIs;
using Call = fixtures::ScriptedRoutines::Call;

// Two objects in scratch memory: x at +0, z at +4.
constexpr std::uint32_t kFrom = 0x2D0000;
// 16 bytes after the first object, clear of its fields, which end at +6.
constexpr std::uint32_t kTo = 0x2D0010;

// Leaves the halfword at +2 alone, since the horizontal measurements tested with it take x and z.
// The casts keep the bit pattern of negative coordinates.
void place(PlayerControlMemory mem, std::uint32_t at, std::int16_t x, std::int16_t z) {
    mem.write16(at, static_cast<std::uint16_t>(x));
    mem.write16(at + 4, static_cast<std::uint16_t>(z));
}

// The value is scaled down by a power of 4 until it fits the 256-entry table, and the root is
// scaled back up by the matching power of 2. For 256 that is 64 x 4: entry 64 holds 8 x 1024 =
// 8192, and shifting by 1 gives 16384, which is 16 x 1024.
TEST(EnemyAiGeometry, IntegerSquareRootShiftsIntoTheTable) {
    EnemyAiArena arena;
    const auto entry = [&](std::uint32_t i) { return std::uint32_t{arena.mem.read16(layout::kSquareRootTable + 2 * i)}; };
    struct Case {
        const char* name;
        std::uint32_t value, expected;
    } cases[] = {
        {"0 reads entry 0", 0, entry(0)},
        {"255 reads entry 255 unshifted", 255, entry(255)},
        {"256 reads entry 64 shifted by 1", 256, entry(64) << 1},
        {"65536 reads entry 1 shifted by 8", 65536, entry(1) << 8},
        {"0xFFFFFFFF reads entry 255 shifted by 12", 0xFFFFFFFF, entry(255) << 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(arena.run(kRoutineIntegerSquareRoot, c.value), c.expected);
    }
    // Anchors the expectations above, which are themselves read from the table and would agree
    // with a wrongly scaled one.
    EXPECT_EQ(entry(1), 1024u) << "the table holds sqrt(i) x 1024";
}

TEST(EnemyAiGeometry, BearingsFromTheOrigin) {
    EnemyAiArena arena;
    struct Case {
        const char* name;
        std::int16_t x, z;
        // A full turn is 4096 and bearings grow from -z through +x. The raw result can be 4096
        // itself, so code that needs a value below a full turn has to mask it. The diagonal gives
        // 1535, one under the exact eighth, as the lookup rounds down.
        std::uint32_t bearing;
    } cases[] = {
        {"along -z is 4096 (0 once masked)", 0, -100, 4096},
        {"along +x is 1024", 100, 0, 1024},
        {"along +z is 2048", 0, 100, 2048},
        {"along -x is 3072", -100, 0, 3072},
        {"the +x +z diagonal is about 1536", 100, 100, 1535},
        {"far points are scaled down first", 20000, 0, 1024},
        {"the same point is 0", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(arena.mem, kFrom, 0, 0);
        place(arena.mem, kTo, c.x, c.z);
        EXPECT_EQ(arena.run(kRoutineBearingBetween, kFrom, kTo), c.bearing);
    }
}

// The cap looks at each axis and not at the result: one difference of 0x4000 returns 0x4000
// unmeasured, while 0x3FFF on both axes is measured and gives 23078, more than the cap value. The
// true distance there is about 23169; the gap comes from the coarse root table.
TEST(EnemyAiGeometry, HorizontalDistanceCapsBeyond0x3FFF) {
    EnemyAiArena arena;
    struct Case {
        const char* name;
        std::int16_t x, z;
        std::uint32_t distance;
    } cases[] = {
        {"3-4-5 loses a unit to the table", 300, -400, 499},
        {"dx 0x4000 is not measured", 0x4000, 0, 0x4000},
        {"dz 0x4000 is not measured", 5, -0x4000, 0x4000},
        {"dx = dz = 0x3FFF is measured beyond 0x3FFF", 0x3FFF, 0x3FFF, 23078},
        {"the 16-bit difference wraps: 32767 to -32767 is 2 apart", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(arena.mem, kFrom, 0, 0);
        place(arena.mem, kTo, c.x, c.z);
        EXPECT_EQ(arena.run(kRoutineHorizontalDistance, kFrom, kTo), c.distance);
    }
    // The loop keeps one point at the origin and cannot reach the wrap, so it is checked here:
    // 32767 and -32767 differ by 65534, which is -2 in 16 bits, hence a distance of 2.
    place(arena.mem, kFrom, 32767, 0);
    place(arena.mem, kTo, -32767, 0);
    EXPECT_EQ(arena.run(kRoutineHorizontalDistance, kFrom, kTo), 2u) << "coordinates subtract in 16 bits";
}

// The tests run in a fixed order and the first match wins: under 1024, under near, under far, up
// to 0x3FFF, then the rest. That is why 0x4000 is class 2 when far is 0x5000 and class 4 when far
// is 4000. Comparisons are strict, so a distance equal to a threshold falls into the next class.
TEST(EnemyAiGeometry, RangeClassesInTheirOrder) {
    struct Case {
        const char* name;
        std::uint32_t distance;
        // Signed on purpose: read as unsigned, a near range of -1 would be huge and would put 1200
        // into class 1.
        std::int16_t nearRange, farRange;
        std::uint8_t range;
    } cases[] = {
        {"under 1024 is 0 whatever the thresholds", 1023, 0, 0, 0},
        {"1024 is 1 when near is above it", 1024, 1025, 4000, 1},
        {"a distance equal to near is 2 when far is larger", 1536, 1536, 4000, 2},
        {"a distance equal to far is 3", 4000, 1536, 4000, 3},
        {"0x3FFF is 3", 0x3FFF, 1536, 4000, 3},
        {"0x4000 is 4", 0x4000, 1536, 4000, 4},
        {"0x4000 is 2 when far exceeds it", 0x4000, 1536, 0x5000, 2},
        {"a negative near never holds", 1200, -1, 4000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rangeClass(c.distance, c.nearRange, c.farRange), c.range);
    }
}

TEST(EnemyAiGeometry, MeasuringWritesDifferencesDistanceAndClass) {
    EnemyAiArena arena;
    const auto war = arena.spawn({.kind = 6});
    arena.putPlayer(war, -1200, 300);
    // Moves the player sideways as well, so that all three differences are distinct and a mix-up
    // of axes would show. The exact distance for 100 and 1200 is about 1204, which the table
    // brings down to 1200.
    arena.mem.write16(layout::kPlayerPosition, static_cast<std::uint16_t>(war.x() + 100));
    arena.run(kRoutineMeasurePlayerRange, war.address());
    EXPECT_EQ(war.playerDeltaX(), 100u);
    EXPECT_EQ(war.playerDeltaY(), 300u);
    EXPECT_EQ(war.playerDeltaZ(), 1200u);
    EXPECT_EQ(war.playerDistance(), 1200u) << "the root table loses the odd units";
    EXPECT_EQ(war.playerRangeClass(), 1);

    // The target lies on the negative side, yet the stored difference is 3000: differences are
    // kept as magnitudes.
    war.setTargetX(static_cast<std::int16_t>(war.x() - 3000));
    war.setTargetZ(war.z());
    arena.run(kRoutineMeasureTargetRange, war.address());
    EXPECT_EQ(war.targetDeltaX(), 3000u);
    EXPECT_EQ(war.targetDeltaZ(), 0u);
    EXPECT_EQ(war.targetDistance(), 2996u);
    EXPECT_EQ(war.targetRangeClass(), 2);
    EXPECT_EQ(war.playerRangeClass(), 1) << "the target measurement leaves the player's";
}

TEST(AdvanceSpawnCounter, CountsUpToTheTargetAndSpawnsThere) {
    struct Case {
        const char* name;
        std::uint8_t counter, target;
        // A signed amount that reaches the routine as a byte. From counter 0, -1 does not count
        // down but wraps to a large value, which is then capped to the target and spawns.
        std::int8_t amount;
        std::uint8_t counterAfter;
        bool spawns;
    } cases[] = {
        {"4 + 1 with target 5 spawns", 4, 5, 1, 5, true},
        {"4 + 3 caps at 5 and spawns", 4, 5, 3, 5, true},
        {"1 + 1 counts without spawning", 1, 5, 1, 2, false},
        {"a rise at the target does nothing", 5, 5, 1, 5, false},
        {"amount 0 at the target spawns again", 5, 5, 0, 5, true},
        {"a fall below 0 reads huge and jumps to the target", 0, 5, -1, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const std::uint8_t n = arena.entry({.kind = 6, .counter = c.counter, .target = c.target});
        // The cast keeps -1 as 0xFF in the argument and stops it from being widened to 0xFFFFFFFF.
        arena.run(kRoutineAdvanceSpawnCounter, static_cast<std::uint8_t>(c.amount), n);
        EXPECT_EQ(SpawnEntry::at(arena.mem, arena.mem.read32(EnemyPoolLayout::kSpawnTable), n).counter(), c.counterAfter);
        EXPECT_EQ(arena.activeEnemies().size(), c.spawns ? 1u : 0u);
    }
}

// Spawning depends on arriving at the target. The first call goes from 4 to 5 and spawns; the
// second finds the counter already at 5 and must add no other enemy.
TEST(AdvanceSpawnCounter, ASecondRiseAfterTheSpawnSpawnsNothing) {
    EnemyAiArena arena;
    const std::uint8_t n = arena.entry({.kind = 4, .counter = 4, .target = 5});
    arena.run(kRoutineAdvanceSpawnCounter, 1, n);
    arena.run(kRoutineAdvanceSpawnCounter, 1, n);
    EXPECT_EQ(arena.activeEnemies().size(), 1u);
}

TEST(DropFromCeiling, CeilingKindsBecomeTheirFloorKinds) {
    struct Case {
        const char* name;
        std::uint8_t kind, newKind;
        std::uint32_t table;
        // A requested sequence of kNoSequence means that the drop starts none. 0xEEEE is the value
        // set before the call, so finding it afterwards shows the number was not touched.
        std::uint16_t sequence, sequenceAfter;
    } cases[] = {
        {"WARCEIL becomes a WAR and starts 9", 8, 6, 639636, 9, 9},
        {"DOGCEIL becomes a DOG and starts 8", 9, 5, 640796, 8, 8},
        {"no sequence with 0xFFFF", 8, 6, 639636, kNoSequence, 0xEEEE},
        {"a WAR is left alone", 6, 6, 639636, 9, 0xEEEE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto e = arena.spawn({.kind = c.kind});
        e.setSequenceNumber(0xEEEE);
        e.setFlags(e.flags() | kEnemyFlagAware);
        // The body size is checked just for enemies that changed kind; the WAR row keeps whatever
        // size it was spawned with.
        const bool wasCeiling = c.kind != c.newKind;
        arena.run(kRoutineDropFromCeiling, e.address(), c.sequence);
        EXPECT_EQ(e.kind(), c.newKind);
        EXPECT_EQ(e.sequenceTable(), c.table);
        EXPECT_EQ(e.sequenceNumber(), c.sequenceAfter);
        EXPECT_EQ(e.flags(), kEnemyFlagAware) << "only the ceiling flag goes";
        if (wasCeiling) {
            EXPECT_EQ(e.halfWidthX(), 256);
            EXPECT_EQ(e.bodyHeight(), 768);
            EXPECT_EQ(e.halfWidthZ(), 256);
        }
    }
}

// One row of the attack table. The last two members have defaults because few rows expect a
// mirrored sprite or a flag, so the others can leave them out.
struct AlertCase {
    const char* name;
    std::uint8_t kind, range;
    std::uint32_t draw;  // the next random draw
    std::uint8_t state;
    std::uint16_t sequence;  // kNoSequence: none started
    std::int16_t speed;      // of a leap, 0 for none
    bool mirrored = false;
    std::uint8_t flags = 0;
};

// The range class selects between near and far attacks, and for some kinds a random draw decides
// further. A near QUEEN maps draws 0 to 3 to sequences 12, 11, 14 and 14 mirrored. A far one takes
// a second draw after 0, 1, 4 or 5: an odd one attacks with 12, an even one leaves her waiting in
// state 2.
TEST(AlertEnemy, AttackByKindAndRange) {
    const AlertCase cases[] = {
        {"LEAPER near without a latch leaps at 96", 2, 1, 0, 5, 10, 96},
        {"LEAPER far leaps at 96", 2, 3, 0, 5, 10, 96},
        {"HATCHLING leaps at 64", 3, 0, 0, 5, 12, 64},
        {"RUNNER 12 near", 4, 0, 0, 5, 12, 0},
        {"RUNNER 12 far", 4, 2, 0, 5, 12, 0},
        {"DOG near 10", 5, 1, 0, 5, 10, 0},
        {"DOG far 11", 5, 2, 0, 5, 11, 0},
        {"WAR near 11", 6, 0, 0, 5, 11, 0},
        {"WAR far 12", 6, 4, 0, 5, 12, 0},
        {"QUEEN near, draw 0: 12", 7, 0, 0, 5, 12, 0},
        {"QUEEN near, draw 1: 11", 7, 1, 1, 5, 11, 0},
        {"QUEEN near, draw 2: 14", 7, 0, 2, 5, 14, 0},
        {"QUEEN near, draw 3: 14 mirrored", 7, 0, 3, 5, 14, 0, true},
        {"QUEEN far, draw 2: 14", 7, 2, 2, 5, 14, 0},
        {"QUEEN far, draw 3: 14 mirrored", 7, 3, 3, 5, 14, 0, true},
        {"QUEEN far, draw 0 then odd: 12", 7, 2, 0, 5, 12, 0},
        {"QUEEN far, draw 4 then odd: 12", 7, 2, 4, 5, 12, 0},
        {"QUEEN far, draw 1 then even: waits alerted", 7, 2, 1, 2, kNoSequence, 0},
        {"QUEEN far, draw 5 then even: waits alerted", 7, 4, 5, 2, kNoSequence, 0},
        {"WARCEIL near drops as a WAR with 9", 8, 0, 0, 5, 9, 0},
        {"WARCEIL far stays idle for 2", 8, 2, 0, 0, kNoSequence, 0, false, kEnemyFlagCeiling},
        {"DOGCEIL near drops as a DOG with 8", 9, 1, 0, 5, 8, 0},
        {"GUARD 9", 11, 3, 0, 5, 9, 0},
        {"SOLDIER 9", 12, 0, 0, 5, 9, 0},
        {"SYNTH 10", 13, 2, 0, 5, 10, 0},
        {"HANDLER near 11", 14, 1, 0, 5, 11, 0},
        {"HANDLER far, draw 2: 11", 14, 2, 2, 5, 11, 0},
        {"HANDLER far, draw 3: alternate attack 10", 14, 3, 3, 5, 10, 0, false, kEnemyFlagAlternateAttack},
    };
    for (const AlertCase& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto e = arena.spawn({.kind = c.kind});
        // Heading 1024 is +x, so the whole speed of a leap shows up in the x velocity and can be
        // compared directly with the row.
        e.setHeading(1024);
        e.setPlayerRangeClass(c.range);
        e.setSequenceNumber(kNoSequence);
        // Fixes the first draw; a second one follows from the generator's state, which is how the
        // rows for a far QUEEN get their odd or even value.
        nextDrawIs(arena.mem, c.draw);
        arena.run(kRoutineAlertEnemy, e.task(), e.address());
        // The timer is restarted in every row, also where the enemy ends up waiting or stays idle
        // on the ceiling.
        EXPECT_EQ(e.attackTimer(), 60u);
        EXPECT_EQ(e.aiState(), c.state);
        EXPECT_EQ(e.sequenceNumber(), c.sequence);
        EXPECT_EQ(e.velocityX(), c.speed) << "a leap runs along the heading (+x)";
        EXPECT_EQ(e.velocityY(), c.speed != 0 ? 128 : 0) << "a standing leap rises at 128";
        EXPECT_EQ((e.animationFlags() & kAnimationMirrored) != 0, c.mirrored);
        EXPECT_EQ(e.flags(), c.flags);
        // A WARCEIL out of range does not drop; it stays in state 0 with a short idle time.
        if (c.kind == 8 && c.state == 0) {
            EXPECT_EQ(e.idleTimer(), 2);
        }
    }
}

// Latching needs three things in order: a free player, a height difference of at most 1536, and a
// yes from the component. Whenever one of them fails, the leaper falls back to its ordinary leap
// with sequence 10, and the first two fail without asking.
TEST(AlertEnemy, ALeaperCloseByLatchesOnWhenTheComponentAgrees) {
    struct Case {
        const char* name;
        // The answer is judged by its low 16 bits, so 0xFFFF0000 counts as a no although the word
        // is not zero.
        std::uint32_t answer;
        std::uint32_t heightDifference;
        bool alreadyHeld;
        bool latched, asked;
    } cases[] = {
        {"latches", kResultTrue, 1536, false, true, true},
        {"only the low 16 bits count", 0xFFFF0000, 0, false, false, true},
        {"too far below asks nothing", kResultTrue, 1537, false, false, false},
        {"a player already held asks nothing", kResultTrue, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto leaper = arena.spawn({.kind = 2});
        leaper.setPlayerRangeClass(0);
        leaper.setPlayerDeltaY(c.heightDifference);
        if (c.alreadyHeld) arena.mem.write8(EnemyAiLayout::kLeaperHoldsPlayer, EnemyAiLayout::kLeaperHoldsPlayerBit);
        arena.component.answer(kRoutineLatchLeaper, c.answer);
        const auto task = arena.taskOf(leaper);
        arena.run(kRoutineAlertEnemy, task.address(), leaper.address());
        EXPECT_EQ(arena.component.callsOf(kRoutineLatchLeaper).size(), c.asked ? 1u : 0u);
        if (c.latched) {
            // A latched leaper is run by another task routine from now on, with its two task words
            // set up for it. It also gives up its grid cell, which must therefore be freed at this
            // point.
            EXPECT_EQ(task.routine(), kRoutineRunLatchedLeaper);
            EXPECT_EQ(task.word(1), 64u);
            EXPECT_EQ(task.word(2), 0u);
            EXPECT_EQ(arena.mem.read8(EnemyAiLayout::kLeaperHoldsPlayer) & 1, 1);
            EXPECT_EQ(arena.mem.read8(leaper.cell() + GridCellLayout::kOccupant), 0) << "it leaves its cell";
            EXPECT_EQ(leaper.velocityY(), 0) << "no leap";
        } else {
            EXPECT_EQ(task.routine(), kRoutineRunEnemyAI);
            EXPECT_EQ(leaper.sequenceNumber(), 10);
        }
        // Both outcomes end in state 5, so the state alone does not tell a latched leaper from a
        // leaping one.
        EXPECT_EQ(leaper.aiState(), 5);
    }
}

// A hit needs the enemy to face the player and a range class of at most 2. At class 0 no line of
// sight is needed, as the LEAPER and WAR rows without a line show; at 1 and 2 the component has to
// confirm it. The damage can fall with distance: WAR deals 15 at class 0 and 10 at class 2.
TEST(EnemyStrike, DamageByKindAndRangeWhenTheEnemySeesThePlayer) {
    struct Case {
        const char* name;
        std::uint8_t kind, range;
        bool facing, line;
        // For the kick routine, second is the push direction and third the damage type. The marked
        // routine, used by LEAPER and HATCHLING, gets 4 and 0 there.
        std::uint32_t routine, amount, second, third;
    } cases[] = {
        {"LEAPER at 0 hits 5", 2, 0, true, false, kRoutineApplyPlayerDamageMarked, 5, 4, 0},
        {"HATCHLING at 2 with a line hits 1", 3, 2, true, true, kRoutineApplyPlayerDamageMarked, 1, 4, 0},
        {"RUNNER at 1 hits 10 of type 1", 4, 1, true, true, kRoutineApplyPlayerDamageWithKick, 10, 0x400, 1},
        {"DOG at 2 hits 5", 5, 2, true, true, kRoutineApplyPlayerDamageWithKick, 5, 0x400, 1},
        {"WAR at 0 hits 15 of type 0", 6, 0, true, false, kRoutineApplyPlayerDamageWithKick, 15, 0x400, 0},
        {"WAR at 2 hits 10", 6, 2, true, true, kRoutineApplyPlayerDamageWithKick, 10, 0x400, 0},
        {"QUEEN at 1 hits 25 of type 2", 7, 1, true, true, kRoutineApplyPlayerDamageWithKick, 25, 0x400, 2},
        {"QUEEN at 2 hits 15", 7, 2, true, true, kRoutineApplyPlayerDamageWithKick, 15, 0x400, 2},
        {"no line at class 1: no hit", 6, 1, true, false, 0, 0, 0, 0},
        {"facing away: no hit", 6, 0, false, true, 0, 0, 0, 0},
        {"class 3: no hit", 6, 3, true, true, 0, 0, 0, 0},
        {"a GUARD never strikes", 11, 0, true, true, 0, 0, 0, 0},
        {"EGGS never strike", 1, 0, true, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto e = arena.spawn({.kind = c.kind});
        e.setHeading(0xC00);  // the hit pushes the player along heading ^ 0x800 = 0x400
        // Facing away is half a turn: 0x400 and 0xC00 differ by 0x800 out of 4096.
        e.setPlayerBearing(c.facing ? 0xC00 : 0x400);
        e.setPlayerRangeClass(c.range);
        e.setPlayerDistance(1000);
        arena.component.answer(kRoutineLineOfSightFar, c.line ? kResultTrue : 0);
        arena.run(kRoutineEnemyStrike, e.address());
        // Calls to both damage routines are joined in one list, so that the size check also
        // catches an enemy that strikes through both.
        std::vector<Call> hits = arena.component.callsOf(kRoutineApplyPlayerDamageMarked);
        for (const Call& k : arena.component.callsOf(kRoutineApplyPlayerDamageWithKick)) hits.push_back(k);
        if (c.routine == 0) {
            EXPECT_TRUE(hits.empty());
            // Skips the line check as well, because rows without a hit may or may not have asked
            // for it.
            continue;
        }
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0], (Call{c.routine, c.amount, c.second, c.third}));
        // At class 0 a hit does not depend on the line, so the query is checked for the farther
        // classes: it carries the enemy, its direction and the stored distance.
        if (c.range != 0) {
            EXPECT_EQ(arena.component.callsOf(kRoutineLineOfSightFar),
                      (std::vector<Call>{{kRoutineLineOfSightFar, e.address(), 0xC00, 1000}}));
        }
    }
}

TEST(WithEnemyAI, TaskRoutinesRunOverTheLayerItselfAndCopiesShareIt) {
    EnemyAiArena arena;
    const auto war = arena.spawn({.kind = 6});
    arena.putPlayer(war, 1200);
    const OriginalHook copy = arena.chain;  // a copy of the layer
    PlayerControlMemory view = arena.mem;
    copy(view, kRoutineRunEnemyAI, war.task(), 0, 0);
    // A distance of 1200 reads as 1193 because of the table's rounding. The field being filled at
    // all shows that the task routine called back into the layer that runs it.
    EXPECT_EQ(war.playerDistance(), 1193u) << "the measurement was answered by the AI layer";
    EXPECT_EQ(arena.component.callsOf(kRoutineMeasurePlayerRange).size(), 0u);
    EXPECT_EQ(arena.component.callsOf(kRoutineMoveEnemy).size(), 1u) << "the move reaches the component";

    const auto egg = arena.spawn({.kind = 1});
    arena.putPlayer(egg, 700);
    arena.tick(egg);
    EXPECT_EQ(egg.playerDistance(), 698u);
}

// The layer's next, counting how often it is copied: building the task routines' chain copies it.
struct CountedNext {
    std::shared_ptr<int> copies;
    // Holds the wrapped chain, so a counted next behaves like the plain one apart from the
    // counting.
    OriginalHook inner;
    CountedNext(std::shared_ptr<int> c, OriginalHook i) : copies(std::move(c)), inner(std::move(i)) {}
    // Copies share one counter through the pointer. Declaring this constructor also removes the
    // implicit move, so moving the object counts as a copy too; the test therefore compares counts
    // and does not expect exact numbers.
    CountedNext(const CountedNext& o) : copies(o.copies), inner(o.inner) { ++*copies; }
    PlayerControlResult operator()(PlayerControlMemory& mem, std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                                   std::uint32_t a2) const {
        return inner(mem, routine, a0, a1, a2);
    }
};

TEST(WithEnemyAI, TheTaskRoutinesChainIsBuiltOnceAndSharedByCopies) {
    EnemyAiArena arena;
    const auto war = arena.spawn({.kind = 6});
    const auto egg = arena.spawn({.kind = 1});
    arena.putPlayer(war, 1200);
    const auto copies = std::make_shared<int>(0);
    // The layer over the arena chain's inner layers, reached through a counted next.
    const OriginalHook layer = withEnemyAI(CountedNext(copies, fixtures::enemyAiChain(arena.component.hook(), false)), false);
    // Copied before the first task call, when the chain does not exist yet. The copy can then find
    // the finished chain only if both share the place where it is kept.
    const OriginalHook copy = layer;
    PlayerControlMemory view = arena.mem;
    // Read after the layer and its copy are made, since storing the next in them already raises
    // the counter.
    const int before = *copies;
    layer(view, kRoutineRunEnemyAI, war.task(), 0, 0);
    const int afterFirst = *copies;
    EXPECT_GT(afterFirst, before) << "the first task call builds the chain";
    layer(view, kRoutineRunEnemyAI, war.task(), 0, 0);
    // Uses another task routine as well as the copy, so one chain has to serve different routines
    // and enemies.
    copy(view, kRoutineRunEggAI, egg.task(), 0, 0);
    EXPECT_EQ(*copies, afterFirst) << "later calls, and calls through a copy, use the same chain";
    EXPECT_EQ(war.playerDistance(), 1193u);
}

TEST(WithEnemyAI, ForeignIdsPassThroughUnchanged) {
    EnemyAiArena arena;
    // An id the AI layer does not own must arrive at the component with all three arguments
    // intact, and the component's answer, 0 when nothing is scripted, must come back.
    EXPECT_EQ(arena.run(kRoutineLineOfSightNear, 1, 2, 3), 0u);
    EXPECT_EQ(arena.component.calls(), (std::vector<Call>{{kRoutineLineOfSightNear, 1, 2, 3}}));
}

TEST(WithEnemyAI, AnEmptyNextThrowsForForeignIdsOnly) {
    const OriginalHook layer = withEnemyAI(OriginalHook{}, false);
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    EXPECT_THROW(layer(mem, kRoutineLineOfSightFar, 0, 0, 0), std::bad_function_call);
    // The layer answers its own ids without touching next, so the square root works over an empty
    // one; for 0 it reads entry 0 and returns 0.
    EXPECT_EQ(layer(mem, kRoutineIntegerSquareRoot, 0, 0, 0), 0u);
}

}  // namespace
}  // namespace morvath::original

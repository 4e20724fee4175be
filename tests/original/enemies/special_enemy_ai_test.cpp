/*
 * Drives one special enemy at a time through scripted ticks and checks what its state machine
 * leaves behind. A helper spawns the enemy, forces its state, phase and timers and places the
 * player; the test then scripts routine answers, animation signals or the next random draw, runs
 * the tick, and reads back the record, its task and the log of routine calls. Overrides of the
 * helper's values must come after it and before the tick. The tables build a fresh arena for each
 * case, so no timer, scripted answer or spawned creature carries over to the next.
 */
#include "original/enemies/enemy_state_machines.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/enemy_ai_arena.h"
#include "original/animation/animation_state.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::EnemyAiArena;
using fixtures::nextDrawIs;
using fixtures::SpawnSpec;
using Call = fixtures::ScriptedRoutines::Call;
using S = EnemyAiState;

// The record hands back its state as a raw byte, so the enumerator is cast before comparing. The
// case tables write the same bytes as plain numbers: 0 Idle, 2 Alerted, 3 Moving, 4 ClosingIn, 5
// Attacking, 6 Hurt, 8 Dead.
constexpr std::uint8_t kState(S s) { return static_cast<std::uint8_t>(s); }
constexpr std::uint8_t kEggs = 1, kLeaper = 2, kHatchling = 3, kQueen = 7, kColonist = 10;

// A special enemy in `state` and `phase`, the player at a distance of class `range` along +z,
// its current sequence running without signals.
EnemyRecord special(EnemyAiArena& arena, std::uint8_t kind, S state, std::uint32_t phase, std::uint8_t range,
                        SpawnSpec entry = {}) {
    // The kind argument wins over whatever kind the caller put in the entry, so callers fill in
    // only the other fields.
    entry.kind = kind;
    if (entry.facing == 8) entry.facing = 4;  // facing the player along +z
    const auto e = arena.spawn(entry);
    // The state and timers are forced after spawning, replacing what the spawn set up. Both timers
    // start at 0, so a test that needs one running must set it on the returned record.
    e.setAiState(state);
    e.setIdleTimer(0);
    e.setRecoveryTimer(0);
    // Word 1 of the task holds the phase, separate from the AI state. For eggs 0 is closed, 1
    // opening, 2 open and 3 hatched; for the queen 0 is resting, 1 rising, 2 risen and 3 ready. A
    // hurt enemy finds its way back by this word.
    arena.taskOf(e).setWord(1, phase);
    arena.putPlayer(e, EnemyAiArena::kClassDistance[range]);
    return e;
}

// ---- EGGS ----

TEST(EggAI, FarAwayAnEggNeitherOpensNorAnimates) {
    EnemyAiArena arena;
    const auto egg = special(arena, kEggs, S::Idle, 0, 4);
    // The stop signal is already up and the idle timer is 0, which would wake a closed egg at
    // class 2. At class 4 it must change nothing.
    egg.setAnimationFlags(kAnimationStoppedOther);
    const std::uint32_t program = egg.programPosition();
    arena.tick(egg);
    EXPECT_EQ(egg.aiState(), kState(S::Idle));
    EXPECT_EQ(egg.programPosition(), program);
    // Even when the egg is skipped, the tick must move the task cursor on to the next task, or the
    // tasks behind it would not run. Only the usual end of tick is left out.
    EXPECT_EQ(arena.mem.read32(layout::kTaskCursor), arena.taskOf(egg).next());
    EXPECT_TRUE(arena.component.callsOf(kRoutineEnemyTickEnd).empty());
}

TEST(EggAI, AClosedEggWakesWhenItsClosingSequenceEnds) {
    EnemyAiArena arena;
    // Scripts sequence 0, the closing one, to raise its stop signal once it has started. The
    // signal comes from the tail of a tick, so the state code can see it only on the following
    // tick.
    arena.programs.signalAfterStart(kEggs, 0, kAnimationStoppedOther);
    const auto egg = special(arena, kEggs, S::Idle, 0, 2);
    // A timer of 2 is 1 after the first tick and 0 on the second. The signal is therefore up
    // before the timer has run out, which shows that both are needed to wake the egg.
    egg.setIdleTimer(2);
    arena.tick(egg);  // the tail raises the signal; the idle timer still runs
    EXPECT_EQ(egg.aiState(), kState(S::Idle));
    arena.tick(egg);
    EXPECT_EQ(egg.aiState(), kState(S::Alerted)) << "idle timer 0 and the signal";
}

TEST(EggAI, AWokenEggOpensNearThePlayerAndClosesAgainFarFromHim) {
    // An alerted egg decides by distance: class 2 starts the opening sequence 2 in phase 1, while
    // class 3 sends it back to Idle with sequence 0 and a random wait.
    struct Case {
        const char* name;
        std::uint8_t range;
        std::uint8_t state;
        std::uint32_t phase;
        std::uint16_t sequence, idle;
    } cases[] = {
        {"class 2 opens", 2, 3, 1, 2, 0},
        {"class 3 closes for 64 + 5", 3, 0, 0, 0, 69},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto egg = special(arena, kEggs, S::Alerted, 0, c.range);
        // 0xEEEE is a marker that the tables expect back wherever no new sequence is asked for.
        // Here it also makes a real request for sequence 0 visible.
        egg.setSequenceNumber(0xEEEE);
        // The top bit of the draw is set on purpose: masked, the wait is 64 + 5 = 69, while an
        // unmasked draw of 133 would give 197.
        nextDrawIs(arena.mem, 0x85);  // AND 0x7F = 5
        arena.tick(egg);
        EXPECT_EQ(egg.aiState(), c.state);
        EXPECT_EQ(arena.taskOf(egg).word(1), c.phase);
        EXPECT_EQ(egg.sequenceNumber(), c.sequence);
        EXPECT_EQ(egg.idleTimer(), c.idle);
    }
}

TEST(EggAI, AnOpeningEggIsOpenWhenItsSequenceEnds) {
    EnemyAiArena arena;
    // The first tick starts sequence 2 and its tail raises the signal; the second tick sees the
    // signal and moves the egg to phase 2.
    arena.programs.signalAfterStart(kEggs, 2, kAnimationStoppedOther);
    const auto egg = special(arena, kEggs, S::Alerted, 0, 2);
    arena.tick(egg);
    ASSERT_EQ(egg.aiState(), kState(S::Moving));
    arena.tick(egg);
    EXPECT_EQ(egg.aiState(), kState(S::ClosingIn));
    EXPECT_EQ(arena.taskOf(egg).word(1), 2u);
}

TEST(EggAI, AnOpenEggHatchesOnceWhenThePlayerIsCloseAndInLine) {
    EnemyAiArena arena;
    // The creature's entry names its own column and row and a speed of 40. The checks below show
    // that neither is used for the hatching: the position is the egg's, and the leap has a fixed
    // velocity of 64 forward and 96 in y.
    const std::uint8_t inner = arena.entry({.kind = kLeaper, .column = 1, .row = 1, .speed = 40});
    // An egg keeps the index of its creature in the drop field, the field that holds a real drop
    // for the queen.
    const auto egg = special(arena, kEggs, S::ClosingIn, 2, 1, {.drop = inner});
    arena.component.answer(kRoutineLineOfSightNear, kResultTrue);
    arena.tick(egg);
    const auto enemies = arena.activeEnemies();
    ASSERT_EQ(enemies.size(), 2u);
    // The newly spawned creature is expected at the front of the active list, ahead of the egg.
    const EnemyRecord creature(arena.mem, enemies.front());
    EXPECT_EQ(creature.kind(), kLeaper);
    EXPECT_EQ(creature.x(), egg.x()) << "the creature leaves from the egg's cell";
    EXPECT_EQ(creature.z(), egg.z());
    EXPECT_EQ(creature.aiState(), kState(S::Attacking));
    // Heading 2048 points along +z, where the player stands, and belongs to octant 4, that is 512
    // units to an octant. The creature is turned to him at once, so its current and wanted
    // headings agree.
    EXPECT_EQ(creature.heading(), 2048) << "toward the player";
    EXPECT_EQ(creature.wantedHeading(), 2048);
    EXPECT_EQ(creature.headingOctant(), 4);
    EXPECT_EQ(creature.spriteView(), 4);
    EXPECT_EQ(creature.flags() & kEnemyFlagAware, kEnemyFlagAware);
    EXPECT_EQ(creature.idleTimer(), 0);
    EXPECT_EQ(creature.velocityZ(), 64);
    EXPECT_EQ(creature.velocityX(), 0);
    EXPECT_EQ(creature.velocityY(), 96);
    EXPECT_EQ(creature.sequenceNumber(), 10);

    // Clearing the index is what keeps the egg from releasing a second creature. The phase of 3
    // also matters later, since a hurt egg in that phase does not open again.
    EXPECT_EQ(egg.dropEntry(), kNoSpawnEntry) << "the egg hatches once";
    EXPECT_EQ(arena.taskOf(egg).word(1), 3u);
    EXPECT_EQ(egg.aiState(), kState(S::Dying));
    EXPECT_EQ(egg.sequenceNumber(), 1) << "the empty egg's death sequence";
}

TEST(EggAI, AnOpenEggWaitsForThePlayer) {
    // Distance and line of sight are both required. In line at class 2 is too far, and class 0
    // without a line is not enough either, so the egg stays open and remains the only active
    // enemy.
    struct Case {
        const char* name;
        std::uint8_t range;
        bool line;
    } cases[] = {
        {"class 2 in line", 2, true},
        {"class 0 out of line", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const std::uint8_t inner = arena.entry({.kind = kLeaper});
        const auto egg = special(arena, kEggs, S::ClosingIn, 2, c.range, {.drop = inner});
        arena.component.answer(kRoutineLineOfSightNear, c.line ? kResultTrue : 0);
        arena.tick(egg);
        EXPECT_EQ(egg.aiState(), kState(S::ClosingIn));
        EXPECT_EQ(arena.activeEnemies().size(), 1u);
    }
}

TEST(EggAI, AnEggWithoutACreatureStillHatches) {
    // Neither index leads to a spawn entry: 0xFF marks none, and nothing is registered at 7 in
    // this arena. No creature may appear, yet the egg must still go through phase 3 into its death
    // and clear the index.
    struct Case {
        const char* name;
        std::uint8_t inner;
    } cases[] = {
        {"creature index 0xFF", kNoSpawnEntry},
        {"creature index past the table", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto egg = special(arena, kEggs, S::ClosingIn, 2, 0, {.drop = c.inner});
        arena.component.answer(kRoutineLineOfSightNear, kResultTrue);
        arena.tick(egg);
        EXPECT_EQ(arena.activeEnemies().size(), 1u);
        EXPECT_EQ(arena.taskOf(egg).word(1), 3u);
        EXPECT_EQ(egg.aiState(), kState(S::Dying));
        EXPECT_EQ(egg.dropEntry(), kNoSpawnEntry);
    }
}

TEST(EggAI, AHurtEggResumesByItsPhase) {
    // The recovery timer comes first: at 3 nothing happens, even with the signal up. After that
    // the phase decides. An opening egg resumes without waiting for a signal, a closed or open one
    // waits for its hurt sequence to end, and a hatched one stays hurt. Only the closed egg asks
    // for a new sequence, 2.
    struct Case {
        const char* name;
        std::uint32_t phase;
        std::uint16_t recovery;
        std::uint8_t signal;
        std::uint8_t state;
        std::uint32_t phaseAfter;
        std::uint16_t sequence;
    } cases[] = {
        {"recovering: nothing", 1, 3, kAnimationStopped, 6, 1, 0xEEEE},
        {"opening: opening again at once", 1, 0, 0, 3, 1, 0xEEEE},
        {"closed: waits for its sequence", 0, 0, 0, 6, 0, 0xEEEE},
        {"closed: then opens", 0, 0, kAnimationStopped, 3, 1, 2},
        {"open: then open again", 2, 0, kAnimationStopped, 4, 2, 0xEEEE},
        {"hatched: stays hurt", 3, 0, kAnimationStopped, 6, 3, 0xEEEE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto egg = special(arena, kEggs, S::Hurt, c.phase, 2);
        egg.setRecoveryTimer(c.recovery);
        egg.setAnimationFlags(c.signal);
        egg.setSequenceNumber(0xEEEE);
        arena.tick(egg);
        EXPECT_EQ(egg.aiState(), c.state);
        EXPECT_EQ(arena.taskOf(egg).word(1), c.phaseAfter);
        EXPECT_EQ(egg.sequenceNumber(), c.sequence);
    }
}

TEST(EggAI, ADyingEggIsDeadOnItsSecondSignal) {
    EnemyAiArena arena;
    const auto egg = special(arena, kEggs, S::Dying, 3, 2);
    arena.tick(egg);
    EXPECT_EQ(egg.aiState(), kState(S::Dying));
    // Dying ends on kAnimationStoppedOther, like closing and opening, whereas the hurt cases above
    // end on kAnimationStopped. The two flags are not interchangeable when scripting a test.
    egg.setAnimationFlags(kAnimationStoppedOther);
    arena.tick(egg);
    EXPECT_EQ(egg.aiState(), kState(S::Dead));
    egg.setAnimationFlags(0);
    arena.ticks(egg, 2);
    EXPECT_EQ(egg.aiState(), kState(S::Dead)) << "dead eggs stay";
}

// ---- QUEEN ----

TEST(QueenAI, FarAwaySheStopsAndWaits) {
    EnemyAiArena arena;
    const auto queen = special(arena, kQueen, S::Moving, 3, 4);
    // A speed is set by hand because a queen skipped for distance must not go on drifting: her
    // velocity is cleared although her state stays Moving and her sequence stands still.
    queen.setVelocityX(30);
    const std::uint32_t program = queen.programPosition();
    arena.tick(queen);
    EXPECT_EQ(queen.velocityX(), 0);
    EXPECT_EQ(queen.aiState(), kState(S::Moving));
    EXPECT_EQ(queen.programPosition(), program);
}

TEST(QueenAI, SheRisesThroughHerRestingPhases) {
    // The range needed tightens as she rises: class 2 is near enough to start from phase 0, but on
    // reaching the top she needs class 1, or she sinks back with sequence 8 and waits 128. Once
    // ready, in phase 3, distance no longer holds her back and class 3 still alerts her.
    struct Case {
        const char* name;
        std::uint32_t phase;
        std::uint8_t range, signal;
        bool wake;
        std::uint16_t idle;
        std::uint8_t state;
        std::uint32_t phaseAfter;
        std::uint16_t sequence, idleAfter;
    } cases[] = {
        {"resting, player near: rises with 9", 0, 2, 0, true, 0, 0, 1, 9, 0},
        {"resting, player distant: rests", 0, 3, 0, true, 0, 0, 0, 0xEEEE, 0},
        {"resting, waking forbidden: rests", 0, 1, 0, false, 0, 0, 0, 0xEEEE, 0},
        {"resting, idle timer running: rests", 0, 1, 0, true, 5, 0, 0, 0xEEEE, 4},
        {"rising, not yet done", 1, 1, 0, true, 0, 0, 1, 0xEEEE, 0},
        {"rising done, player near: 10", 1, 1, kAnimationStopped, true, 0, 0, 2, 10, 0},
        {"rising done, player at class 2: sinks back", 1, 2, kAnimationStopped, true, 0, 0, 0, 8, 128},
        {"risen done: ready", 2, 1, kAnimationStopped, true, 0, 0, 3, 0xEEEE, 0},
        {"ready: alerted", 3, 3, 0, true, 0, 2, 3, 0xEEEE, 0},
        {"ready, waking forbidden: waits", 3, 3, 0, false, 0, 0, 3, 0xEEEE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto queen = special(arena, kQueen, S::Idle, c.phase, c.range);
        queen.setSpriteView(4);
        queen.setIdleTimer(c.idle);
        queen.setAnimationFlags(c.signal);
        queen.setSequenceNumber(0xEEEE);
        // A zero in the wake gate forbids waking. It holds her both at rest in phase 0 and when
        // ready in phase 3, whatever the player's distance.
        if (!c.wake) arena.mem.write8(EnemyAiLayout::kWakeGate, 0);
        arena.tick(queen);
        EXPECT_EQ(queen.aiState(), c.state);
        EXPECT_EQ(arena.taskOf(queen).word(1), c.phaseAfter);
        EXPECT_EQ(queen.sequenceNumber(), c.sequence);
        EXPECT_EQ(queen.idleTimer(), c.idleAfter);
    }
}

TEST(QueenAI, AlertedSheListensLooksAndFindsAPath) {
    // Hearing works without facing, so the first case keeps heading 0, away from the player. Sight
    // needs heading 2048; class 0 then needs no line, while class 2 needs the far line of sight,
    // and a yes from the near one leaves her unaware. In the last case path A is available but not
    // taken, as she has noticed nobody.
    struct Case {
        const char* name;
        std::uint8_t range;
        std::int16_t hearing;
        std::uint16_t heading;
        std::vector<std::uint32_t> yes;
        std::uint8_t state;
        bool aware;
    } cases[] = {
        {"hearing the player she looks for a path at once", 2, 20000, 0, {kRoutineFindPathC}, 3, true},
        {"seeing him close by", 0, 0, 2048, {}, 2, true},
        {"seeing him in line", 2, 0, 2048, {kRoutineLineOfSightFar}, 2, true},
        {"seeing him out of line", 2, 0, 2048, {kRoutineLineOfSightNear}, 2, false},
        {"facing away", 0, 0, 0, {kRoutineFindPathA}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto queen = special(arena, kQueen, S::Alerted, 3, c.range, {.hearing = c.hearing});
        queen.setHeading(c.heading);
        for (std::uint32_t routine : c.yes) arena.component.answer(routine, kResultTrue);
        arena.tick(queen);
        EXPECT_EQ(queen.aiState(), c.state);
        EXPECT_EQ((queen.flags() & kEnemyFlagAware) != 0, c.aware);
    }
}

TEST(QueenAI, MovingSheClosesInOrGivesUpWithoutALine) {
    // The attack timer drops by one each tick, 5 to 4, and stops at 0. Closing in on the player
    // sets it to 60, but merely reaching the target, 50 units ahead here, leaves it at 0. With a
    // line she walks on at her entry speed of 90; without one she stops and idles for 8.
    struct Case {
        const char* name;
        std::uint8_t range;
        std::uint32_t attackTimer;
        std::int16_t targetAhead, vz;
        bool line;
        std::uint8_t state;
        std::uint32_t attackTimerAfter;
        std::int16_t vzAfter;
        std::uint16_t idle;
    } cases[] = {
        {"the target reached", 3, 0, 50, 100, false, 4, 0, 0, 0},
        {"close to the player", 0, 0, 3000, 0, false, 4, 60, 0, 0},
        {"in line at class 2", 2, 0, 3000, 0, true, 4, 60, 0, 0},
        {"on her way with a line", 3, 5, 3000, 0, true, 3, 4, 90, 0},
        {"on her way without a line she stops", 3, 5, 3000, 0, false, 0, 4, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto queen = special(arena, kQueen, S::Moving, 3, c.range, {.speed = 90});
        queen.setHeading(2048);
        queen.setHeadingOctant(4);
        queen.setSpriteView(4);
        queen.setAttackTimer(c.attackTimer);
        queen.setVelocityZ(c.vz);
        queen.setTargetX(queen.x());
        queen.setTargetZ(static_cast<std::int16_t>(queen.z() + c.targetAhead));
        arena.component.answer(kRoutineLineOfSightFar, c.line ? kResultTrue : 0);
        arena.tick(queen);
        EXPECT_EQ(queen.aiState(), c.state);
        EXPECT_EQ(queen.attackTimer(), c.attackTimerAfter);
        EXPECT_EQ(queen.velocityZ(), c.vzAfter);
        EXPECT_EQ(queen.idleTimer(), c.idle);
    }
}

TEST(QueenAI, ClosingInSheAttacksOrLooksAgain) {
    // Class 0 attacks without asking for a line and class 3 looks again even with one, so the line
    // of sight decides only at class 2.
    struct Case {
        const char* name;
        std::uint8_t range;
        bool line;
        std::uint8_t state;
    } cases[] = {
        {"class 3: looks again", 3, true, 2},
        {"class 0: attacks", 0, false, 5},
        {"class 2 in line: attacks", 2, true, 5},
        {"class 2 out of line: looks again", 2, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto queen = special(arena, kQueen, S::ClosingIn, 3, c.range);
        queen.setHeading(2048);
        arena.component.answer(kRoutineLineOfSightFar, c.line ? kResultTrue : 0);
        nextDrawIs(arena.mem, 2);
        arena.tick(queen);
        EXPECT_EQ(queen.aiState(), c.state);
    }
}

TEST(QueenAI, AfterHerAttackSheStrikesAndChoosesWhatNext) {
    // The timer starts at 8, so a result of 7 means that it only ticked down and no branch set it.
    // A strike sets 60, following a path from class 2 sets 30, and doing so from class 3 leaves
    // the 7 alone. Damage is expected only at class 0.
    struct Case {
        const char* name;
        std::uint8_t range;
        std::vector<std::uint32_t> yes;
        std::uint8_t state;
        std::uint32_t attackTimer;
        std::uint16_t idle;
        std::uint32_t damage;
    } cases[] = {
        {"close by she strikes 25 and attacks again", 0, {}, 5, 60, 0, 25},
        {"class 2 out of line she follows a path", 2, {kRoutineFindPathA}, 3, 30, 0, 0},
        {"class 2 with nothing she idles", 2, {}, 0, 7, 4, 0},
        {"class 3 she follows a path, keeping her timer", 3, {kRoutineFindPathA}, 3, 7, 0, 0},
        {"class 3 with nothing she idles", 3, {}, 0, 7, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto queen = special(arena, kQueen, S::Attacking, 3, c.range);
        queen.setHeading(2048);
        queen.setAttackTimer(8);
        // The mirror flag starts set, so the cases that do not attack again can show that it gets
        // cleared.
        queen.setAnimationFlags(kAnimationStopped | kAnimationMirrored);
        for (std::uint32_t routine : c.yes) arena.component.answer(routine, kResultTrue);
        nextDrawIs(arena.mem, 3);
        arena.tick(queen);
        EXPECT_EQ(queen.aiState(), c.state);
        EXPECT_EQ(queen.attackTimer(), c.attackTimer);
        EXPECT_EQ(queen.idleTimer(), c.idle);
        const auto hits = arena.component.callsOf(kRoutineApplyPlayerDamageWithKick);
        // The call log shows one strike at most in a tick; its first argument is the damage.
        EXPECT_EQ(hits.size(), c.damage != 0 ? 1u : 0u);
        if (!hits.empty()) {
            EXPECT_EQ(hits[0].a0, c.damage);
        }
        if (c.state == 5) {
            EXPECT_EQ(queen.animationFlags() & kAnimationMirrored, kAnimationMirrored) << "the flag is cleared, then draw 3 asks for 14 mirrored";
        } else {
            EXPECT_EQ(queen.animationFlags() & kAnimationMirrored, 0);
        }
    }
}

TEST(QueenAI, HitWhileRestingSheRises) {
    EnemyAiArena arena;
    arena.programs.signalAfterStart(kQueen, 16, kAnimationStopped);
    const auto queen = special(arena, kQueen, S::Idle, 0, 2);
    // Goes through the real hurt routine instead of forcing the state, so that the choice of
    // sequence 16 is tested as well.
    arena.run(kRoutineEnemyHurt, queen.address());
    ASSERT_EQ(queen.aiState(), kState(S::Hurt));
    ASSERT_EQ(queen.sequenceNumber(), 16);
    // The recovery time set by the hit is cut short, leaving only the end of sequence 16 to wait
    // for. The first tick raises that signal and the second acts on it.
    queen.setRecoveryTimer(0);
    arena.tick(queen);
    EXPECT_EQ(queen.aiState(), kState(S::Hurt));
    arena.tick(queen);
    EXPECT_EQ(queen.aiState(), kState(S::Idle));
    // A hit takes her from phase 0 straight to 2, past the rising phase and its distance check,
    // and she then waits 64.
    EXPECT_EQ(arena.taskOf(queen).word(1), 2u);
    EXPECT_EQ(queen.sequenceNumber(), 10);
    EXPECT_EQ(queen.idleTimer(), 64);
}

TEST(QueenAI, HitWhenRisenSheFightsBack) {
    // Phases 2 and 3 both come out as 3, ready to fight. She attacks at class 0, otherwise tries a
    // path, and idles for 8 if there is none. Any phase outside the known ones leaves her hurt
    // although her sequence has ended.
    struct Case {
        const char* name;
        std::uint32_t phase;
        std::uint8_t range;
        std::vector<std::uint32_t> yes;
        std::uint8_t state;
        std::uint32_t phaseAfter, attackTimer;
        std::uint16_t idle;
    } cases[] = {
        {"risen and close: attacks", 2, 0, {}, 5, 3, 60, 0},
        {"ready and out of line: path C", 3, 2, {kRoutineFindPathC}, 3, 3, 60, 0},
        {"ready with nothing: idles 8", 3, 3, {}, 0, 3, 0, 8},
        {"a phase past ready: stays hurt", 4, 0, {}, 6, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto queen = special(arena, kQueen, S::Hurt, c.phase, c.range);
        queen.setHeading(2048);
        queen.setAnimationFlags(kAnimationStopped);
        for (std::uint32_t routine : c.yes) arena.component.answer(routine, kResultTrue);
        arena.tick(queen);
        EXPECT_EQ(queen.aiState(), c.state);
        EXPECT_EQ(arena.taskOf(queen).word(1), c.phaseAfter);
        EXPECT_EQ(queen.attackTimer(), c.attackTimer);
        EXPECT_EQ(queen.idleTimer(), c.idle);
    }
}

TEST(QueenAI, DyingOnASlideCellSheSlidesAlongIt) {
    // On a slide cell the entry speed of 90 replaces both velocity components, one of them with 0.
    // The uneven 33 and 44 set beforehand show that a plain cell leaves both as they were.
    struct Case {
        const char* name;
        std::uint8_t shape;
        std::int16_t vx, vz;
    } cases[] = {
        {"shape 45: along -z", 45, 0, -90},
        {"shape 46: along +x", 46, 90, 0},
        {"shape 47: along -x", 47, -90, 0},
        {"shape 52: along +z", 52, 0, 90},
        {"shape 0: no slide", 0, 33, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto queen = special(arena, kQueen, S::Dying, 3, 2, {.speed = 90});
        arena.editCell(queen, c.shape);
        queen.setVelocityX(33);
        queen.setVelocityZ(44);
        queen.setAnimationFlags(kAnimationStoppedOther);
        arena.tick(queen);
        EXPECT_EQ(queen.aiState(), kState(S::Dead));
        EXPECT_EQ(queen.velocityX(), c.vx);
        EXPECT_EQ(queen.velocityZ(), c.vz);
    }
}

TEST(QueenAI, HerBodyHandsOnItsDropAndLiesLikeAnyOther) {
    EnemyAiArena arena;
    arena.component.answer(kRoutineReadDifficulty, 1);
    const auto queen = special(arena, kQueen, S::Dead, 3, 2, {.drop = 6});
    // The second tick proves that the drop is handed on once: the first clears the index, which
    // leaves the next tick nothing to pass on.
    arena.ticks(queen, 2);
    EXPECT_EQ(arena.component.callsOf(kRoutineQueenDrop), (std::vector<Call>{{kRoutineQueenDrop, 6, 0, 0}}))
        << "once";
    EXPECT_EQ(queen.dropEntry(), kNoSpawnEntry);
    EXPECT_EQ(arena.mem.read8(queen.cell() + GridCellLayout::kType), kCorpseAcidShape);

    arena.editCell(queen, cell_type::kClosingCeiling, 10, 12);
    arena.tick(queen);
    EXPECT_TRUE(arena.isFree(queen.address())) << "a closing ceiling takes her";
}

// ---- COLONIST ----

// A colonist facing the player along +z (view 4) with a HATCHLING inside and drop entry 9.
EnemyRecord colonist(EnemyAiArena& arena, S state, std::uint8_t range, std::int16_t inner = -1) {
    // A negative index asks for a HATCHLING entry to be registered. Any other value is used as
    // given, so a test can pass kNoSpawnEntry to get an empty colonist.
    const std::int16_t creature = inner >= 0 ? inner : arena.entry({.kind = kHatchling, .column = 1, .row = 1});
    // A colonist carries the index of its creature in the speed field, because the drop field
    // holds its real drop.
    return special(arena, kColonist, state, 0, range, {.facing = 4, .drop = 9, .speed = creature});
}

// Moves the player round the colonist to a bearing of 1024 (along +x): view 6.
void playerToTheSide(EnemyAiArena& arena, const EnemyRecord& e) {
    // Call this after the colonist is spawned: it needs the colonist's position and replaces the
    // one the player got from the range. He then stands 700 units away in x whatever class was
    // asked for.
    arena.mem.write16(layout::kPlayerPosition, static_cast<std::uint16_t>(e.x() + 700));
    arena.mem.write16(layout::kPlayerPosition + 4, static_cast<std::uint16_t>(e.z()));
}

TEST(ColonistAI, FarAwayItNeitherWatchesNorAnimates) {
    EnemyAiArena arena;
    const auto e = colonist(arena, S::Idle, 4);
    e.setIdleTimer(3);
    const std::uint32_t program = e.programPosition();
    arena.tick(e);
    EXPECT_EQ(e.idleTimer(), 3) << "not even the timers run";
    EXPECT_EQ(e.programPosition(), program);
}

TEST(ColonistAI, WatchingItTurnsAndReachesOutOrBeginsToBurst) {
    // Bursting needs the player both close and in front, in view 4; from class 2 or from the side
    // it only reaches out. The draw adds 5 to a base of 40 or 120. The watching sequences fit 8 +
    // view, so view 6 gives 14, and a change of view is shown even while the idle timer runs from
    // 3 to 2.
    struct Case {
        const char* name;
        std::uint8_t range;
        std::uint16_t idle;
        bool side;
        std::uint8_t state;
        std::uint16_t sequence, idleAfter;
    } cases[] = {
        {"facing the player close by: bursting begins with 26", 1, 0, false, 3, 26, 40 + 5},
        {"facing him at class 2: reaches out with 24", 2, 0, false, 2, 24, 120 + 5},
        {"seen from the side at class 0: reaches out without a sequence", 0, 0, true, 2, 0xEEEE, 120 + 5},
        {"at class 3: keeps watching", 3, 0, false, 0, 0xEEEE, 0},
        {"idle timer running, the player moves round: view 6 shows 14", 1, 3, true, 0, 14, 2},
        {"idle timer running, the same view: nothing", 1, 3, false, 0, 0xEEEE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto e = colonist(arena, S::Idle, c.range);
        e.setSpriteView(4);
        e.setIdleTimer(c.idle);
        e.setSequenceNumber(0xEEEE);
        if (c.side) playerToTheSide(arena, e);
        nextDrawIs(arena.mem, 0x85);
        arena.tick(e);
        EXPECT_EQ(e.aiState(), c.state);
        EXPECT_EQ(e.sequenceNumber(), c.sequence);
        EXPECT_EQ(e.idleTimer(), c.idleAfter);
    }
}

TEST(ColonistAI, ReachingOutEndsWithItsSequenceOrWhenThePlayerMovesRound) {
    struct Case {
        const char* name;
        std::uint8_t signal;
        bool side;
        std::uint8_t state;
        std::uint16_t sequence;
    } cases[] = {
        {"still reaching", 0, false, 2, 0xEEEE},
        {"the sequence ends: watching with 12", kAnimationStopped, false, 0, 12},
        {"the player moves round: watching with 14", 0, true, 0, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto e = colonist(arena, S::Alerted, 1);
        // The idle timer is left running at 50 to show that it does not hold the colonist here:
        // the end of the sequence or a change of view ends the reaching at once.
        e.setIdleTimer(50);
        e.setAnimationFlags(c.signal);
        e.setSequenceNumber(0xEEEE);
        if (c.side) playerToTheSide(arena, e);
        arena.tick(e);
        EXPECT_EQ(e.aiState(), c.state);
        EXPECT_EQ(e.sequenceNumber(), c.sequence);
    }
}

TEST(ColonistAI, BurstingReleasesTheCreatureAndTheDrop) {
    EnemyAiArena arena;
    const auto e = colonist(arena, S::Moving, 1);
    // The index must be read before the tick, since bursting overwrites the speed field with
    // kNoSpawnEntry.
    const std::uint8_t inner = static_cast<std::uint8_t>(e.speed());
    e.setAnimationFlags(kAnimationStopped);
    arena.tick(e);
    EXPECT_EQ(e.aiState(), kState(S::ClosingIn));
    EXPECT_EQ(e.speed(), kNoSpawnEntry) << "the cocoon is empty";
    const auto enemies = arena.activeEnemies();
    ASSERT_EQ(enemies.size(), 2u);
    const EnemyRecord creature(arena.mem, enemies.front());
    EXPECT_EQ(creature.spawnEntry(), inner);
    EXPECT_EQ(creature.aiState(), kState(S::Attacking));
    EXPECT_EQ(creature.sequenceNumber(), 13);
    // The HATCHLING comes out 64 above the floor and leaps at 96 forward and 120 in y with
    // sequence 13, unlike the LEAPER from an egg, which gets 64, 96 and 10.
    EXPECT_EQ(creature.y(), creature.floorHeight() + 64);
    EXPECT_EQ(creature.velocityZ(), 96) << "toward the player";
    EXPECT_EQ(creature.velocityY(), 120);
    EXPECT_EQ(creature.flags() & kEnemyFlagAware, kEnemyFlagAware);
    // This routine is given the record's address rather than a drop index, unlike the call made
    // for the queen's drop.
    EXPECT_EQ(arena.component.callsOf(kRoutineDropTriggeredPickup),
              (std::vector<Call>{{kRoutineDropTriggeredPickup, e.address(), 0, 0}}));
}

TEST(ColonistAI, AColonistWithNoCreatureInsideStillDropsItsPickup) {
    EnemyAiArena arena;
    const auto e = colonist(arena, S::Moving, 0, kNoSpawnEntry);
    // No stop signal is set in this test; the player moving round to view 6 is what ends the
    // bursting sequence early.
    playerToTheSide(arena, e);
    arena.tick(e);
    EXPECT_EQ(e.aiState(), kState(S::ClosingIn));
    EXPECT_EQ(arena.activeEnemies().size(), 1u);
    EXPECT_EQ(arena.component.callsOf(kRoutineDropTriggeredPickup).size(), 1u);
}

TEST(ColonistAI, BurstHurtAndDeadCocoonsTurnWithThePlayer) {
    // Each condition has its own set of views: a burst cocoon shows the view number itself, so 6
    // for view 6, and a dead one fits 27 + view, so 31 for view 4 and 33 for view 6. The idle
    // timer drops from 50 to 49 even when dead; only the return to watching sets it anew, to 8.
    struct Case {
        const char* name;
        S state;
        std::uint8_t signal;
        bool side;
        std::uint8_t stateAfter;
        std::uint16_t sequence, idle;
    } cases[] = {
        {"burst: view 6 shows 6", S::ClosingIn, 0, true, 4, 6, 49},
        {"burst: the same view shows nothing new", S::ClosingIn, 0, false, 4, 0xEEEE, 49},
        {"hurt: waits for its sequence", S::Hurt, 0, false, 6, 0xEEEE, 49},
        {"hurt: then watches with 12 for 8", S::Hurt, kAnimationStopped, false, 0, 12, 8},
        {"dying: dead with 31 on its second signal", S::Dying, kAnimationStoppedOther, false, 8, 31, 49},
        {"dead: view 6 shows 33", S::Dead, 0, true, 8, 33, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto e = colonist(arena, c.state, 1);
        e.setSpriteView(4);
        e.setIdleTimer(50);
        e.setAnimationFlags(c.signal);
        e.setSequenceNumber(0xEEEE);
        if (c.side) playerToTheSide(arena, e);
        arena.tick(e);
        EXPECT_EQ(e.aiState(), c.stateAfter);
        EXPECT_EQ(e.sequenceNumber(), c.sequence);
        EXPECT_EQ(e.idleTimer(), c.idle);
    }
}

// ---- every machine ----

TEST(EnemyStateMachines, StatesNoRoutineSetsDoNothingButTheTail) {
    struct Case {
        const char* name;
        std::uint8_t kind, state;
    } cases[] = {
        {"general machine, state 1", 6, 1},
        {"general machine, state 9", 11, 9},
        {"EGGS, state 1", kEggs, 1},
        {"EGGS, state 5", kEggs, 5},
        {"QUEEN, state 1", kQueen, 1},
        {"QUEEN, state 200", kQueen, 200},
        {"COLONIST, state 1", kColonist, 1},
        {"COLONIST, state 5", kColonist, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto e = special(arena, c.kind, S::Idle, 0, 0);
        // The raw byte is written over the Idle set by the helper, because some of these values
        // have no enumerator to pass in.
        e.setAiState(c.state);
        // Everything that could tempt a state into acting is in place: the enemy is aware, the
        // player is at class 0, and lines of sight and a path are granted. The state must still be
        // unchanged after three ticks, with three ends of tick logged and the cursor moved on to
        // the next task.
        e.setFlags(kEnemyFlagAware);
        arena.component.answer(kRoutineLineOfSightFar, kResultTrue);
        arena.component.answer(kRoutineLineOfSightNear, kResultTrue);
        arena.component.answer(kRoutineFindPathA, kResultTrue);
        arena.ticks(e, 3);
        EXPECT_EQ(e.aiState(), c.state);
        EXPECT_EQ(arena.component.callsOf(kRoutineEnemyTickEnd).size(), 3u) << "the tick still ends as usual";
        EXPECT_EQ(arena.mem.read32(layout::kTaskCursor), arena.taskOf(e).next());
    }
}

}  // namespace
}  // namespace morvath::original

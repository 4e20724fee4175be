/*
 * Drives the general enemy AI tick by tick through its states, from idle over moving and attacking
 * to hurt, dying and dead. A test puts an enemy in a chosen state with `ready`, scripts the
 * answers of line of sight and path routines, runs ticks and checks the state, timers and calls
 * that follow. The arena is built for the campaign or the spawning chain, and several rules differ
 * between the two. Timers count down at the start of a tick, before the state acts, so a value set
 * during the tick is read back in full.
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
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::EnemyAiArena;
using fixtures::SpawnSpec;
using Call = fixtures::ScriptedRoutines::Call;
using S = EnemyAiState;

// Records hold the state as a byte. The tables below write it as a number: 0 idle, 2 alerted, 3
// moving, 4 closing in and 5 attacking.
constexpr std::uint8_t kState(S s) { return static_cast<std::uint8_t>(s); }

// An enemy of `kind` in `state`, facing the player, who stands at a distance of range class
// `range` along +z; its view sequence (4) is running and never signals.
EnemyRecord ready(EnemyAiArena& arena, std::uint8_t kind, S state, std::uint8_t range, SpawnSpec entry = {}) {
    // The `kind` argument wins over a kind set in `entry`.
    entry.kind = kind;
    const auto e = arena.spawn(entry);
    // Heading 2048 is +z, and 2048 / 512 = 4 gives the matching octant and view. With all of them
    // in agreement a facing update has nothing to change, so a test sees just what its own state
    // does.
    e.setHeading(2048);
    e.setWantedHeading(2048);
    e.setHeadingOctant(4);
    e.setSpriteView(4);
    // With both timers at 0 the enemy may act on its first tick. Tests that need a waiting enemy
    // set the timers after this call.
    e.setIdleTimer(0);
    e.setRecoveryTimer(0);
    e.setAiState(state);
    arena.putPlayer(e, EnemyAiArena::kClassDistance[range]);
    PlayerControlMemory view = arena.mem;
    arena.chain(view, kRoutineStartAnimationSequence, e.address(), 4, 0);
    // Clears what spawning and starting the sequence recorded, so call counts in the tests begin
    // at 0.
    arena.component.clearCalls();
    return e;
}

TEST(GeneralEnemyAI, ClosedGateOnlyMovesTheTaskWalkOn) {
    EnemyAiArena arena;
    const auto war = ready(arena, 6, S::Idle, 0);
    war.setIdleTimer(5);
    arena.mem.write8(layout::kRenderGate, 0);
    // A value that cannot be mistaken for the next task's address, so the check at the end proves
    // that the tick wrote the cursor. If it stayed put behind a closed gate, the walk over the
    // tasks could not go on.
    arena.mem.write32(layout::kTaskCursor, 0x1234);
    arena.tick(war);
    EXPECT_EQ(arena.component.calls(), (std::vector<Call>{{kRoutineEnemyTickEnd, war.address(), 0, 0}}));
    EXPECT_EQ(war.idleTimer(), 5) << "no timer counts";
    EXPECT_EQ(arena.mem.read32(layout::kTaskCursor), arena.taskOf(war).next());
}

// Two ticks take the recovery timer from 2 to 0, and the idle timer from 1 to 0, where it must
// stay and not wrap. The attack timer goes from 0x10000 to 0xFFFE; read as 16 bits it would look
// like 0 and never count.
TEST(GeneralEnemyAI, TimersCountDownToZeroAndStop) {
    EnemyAiArena arena;
    const auto war = ready(arena, 6, S::Hurt, 0);
    war.setRecoveryTimer(2);
    war.setIdleTimer(1);
    war.setAttackTimer(0x10000);
    arena.ticks(war, 2);
    EXPECT_EQ(war.recoveryTimer(), 0);
    EXPECT_EQ(war.idleTimer(), 0);
    EXPECT_EQ(war.attackTimer(), 0xFFFEu) << "the attack timer is a 32-bit count";
}

// Range class 4 is the farthest used here. The campaign chain leaves such an enemy out of the tick
// altogether, down to the closing routine, while the spawning chain lets it wake up as usual.
TEST(GeneralEnemyAI, OnTheCampaignChainAFarEnemyFreezes) {
    for (const bool spawning : {false, true}) {
        SCOPED_TRACE(spawning ? "spawning chain: it wakes" : "campaign chain: it freezes");
        EnemyAiArena arena(spawning);
        const auto war = ready(arena, 6, S::Idle, 4);
        war.setVelocityX(40);
        war.setVelocityY(30);
        // Taken before the tick. It must be the same in both runs: a frozen enemy does nothing,
        // and the woken one ends in a state below 3, which does not animate.
        const std::uint32_t program = war.programPosition();
        arena.tick(war);
        EXPECT_EQ(war.aiState(), spawning ? kState(S::Alerted) : kState(S::Idle));
        EXPECT_EQ(war.programPosition(), program) << "no animation step";
        if (!spawning) {
            EXPECT_EQ(war.velocityX(), 0) << "stopped";
            EXPECT_EQ(war.velocityY(), -30);
            EXPECT_EQ(war.playerBearing(), 0) << "the bearing is not refreshed";
            EXPECT_TRUE(arena.component.callsOf(kRoutineEnemyTickEnd).empty());
        }
    }
}

// Whether a body may revive is decided by the kind in its spawn entry. The record of a ceiling
// enemy says kind 6 after its fall, so going by the record would revive kinds 8 and 9 as well.
TEST(GeneralEnemyAI, DeadEnemiesFarAwayReviveOnTheCampaignChain) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        bool reviveBit, spawning;
        bool revives;
    } cases[] = {
        {"a dead WAR revives", 6, true, false, true},
        {"a dead WARCEIL stays dead", 8, true, false, false},
        {"a dead DOGCEIL stays dead", 9, true, false, false},
        {"without bit 7 of 658577 nothing revives", 6, false, false, false},
        {"on the spawning chain nothing revives", 6, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena(c.spawning);
        arena.mem.write16(layout::kDifficulty, 1);
        const auto e = ready(arena, c.kind, S::Dead, 4, {.strength = 3});
        e.setHealth(0);
        // Both flags are set so that their clearing can be seen. A revived enemy that kept the
        // remove flag would be released at its next death before the dying sequence could play.
        e.setFlags(kEnemyFlagRemoveOnDying | kEnemyFlagAware);
        e.setKind(EnemyKind::War);  // a ceiling kind falls as a WAR; its entry remembers
        arena.editCell(e, kCorpseAcidShape);
        if (c.reviveBit) arena.mem.write8(EnemyAiLayout::kReviveGate, EnemyAiLayout::kReviveGateBit);
        arena.tick(e);
        if (c.revives) {
            EXPECT_EQ(e.aiState(), kState(S::Idle));
            EXPECT_EQ(e.idleTimer(), 32);
            // Strength 3 at difficulty 1 gives (3 + 1) * 16 = 64, the same formula as at the
            // spawn.
            EXPECT_EQ(e.health(), (3 + 1) * 16) << "full health for the difficulty";
            EXPECT_EQ(e.flags(), 0);
            EXPECT_EQ(e.sequenceNumber(), 0);
            EXPECT_EQ(arena.mem.read8(e.cell() + GridCellLayout::kType), cell_type::kOpen) << "its acid is gone";
        } else {
            EXPECT_EQ(e.health(), 0);
            EXPECT_NE(e.aiState(), kState(S::Idle));
            EXPECT_EQ(arena.mem.read8(e.cell() + GridCellLayout::kType), kCorpseAcidShape);
        }
    }
}

TEST(GeneralEnemyAI, IdleWakesOnlyWithItsTimerAtZeroAndTheGateOpen) {
    struct Case {
        const char* name;
        std::uint16_t idle;
        bool gate, aware;
        std::uint8_t state;
        std::uint16_t heading;
    } cases[] = {
        {"timer 0 and gate open: alerted", 0, true, false, 2, 0},
        {"timer 3 counts down to 2: stays idle", 3, true, false, 0, 0},
        {"gate closed: stays idle", 0, false, false, 0, 0},
        {"an aware idle enemy turns toward the player", 3, true, true, 0, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto war = ready(arena, 6, S::Idle, 2);
        // The enemy looks along heading 0, straight away from the player at bearing 2048. That
        // makes a turn visible: one tick moves the heading by the turn rate to 512, and without
        // awareness it stays at 0.
        war.setHeading(0);
        war.setWantedHeading(0);
        war.setHeadingOctant(0);
        war.setIdleTimer(c.idle);
        if (c.aware) war.setFlags(kEnemyFlagAware);
        if (!c.gate) arena.mem.write8(EnemyAiLayout::kWakeGate, 0);
        arena.tick(war);
        EXPECT_EQ(war.aiState(), c.state);
        EXPECT_EQ(war.heading(), c.heading) << "turn rate 512 toward the bearing 2048";
        EXPECT_EQ(arena.component.callsOf(kRoutineMoveEnemy).size(), 1u);
    }
}

// `hears` stands for a hearing range of 20000 instead of 0, and `facing` set to false turns the
// enemy to heading 0, its back to the player. Both are turned into record values by the test
// below.
struct AlertedCase {
    const char* name;
    std::uint8_t kind, range;
    std::uint8_t flags;
    bool hears, facing;
    std::vector<std::uint32_t> yes;  // routines the component answers yes
    std::uint8_t state, flagsAfter;
};

// The rows follow the order of the decisions. Regrouping is looked at first, then the paths of an
// aware enemy, and hearing and seeing count only for one that is not yet aware. Kinds 11 and 12
// act as humans, which may close in when no path is found, whereas kind 6 waits in state 2 even at
// class 0.
TEST(GeneralEnemyAI, AlertedLooksForAPathOrAWayToThePlayer) {
    const std::uint8_t aware = kEnemyFlagAware, regroup = kEnemyFlagRegrouping;
    const AlertedCase cases[] = {
        {"regrouping with a path moves", 6, 2, regroup, false, true, {kRoutineFindPathRegroup}, 3, regroup},
        {"regrouping without a path gives up regrouping", 6, 2, regroup, false, false, {}, 2, 0},
        {"aware: path A", 6, 2, aware, false, true, {kRoutineFindPathA}, 3, aware},
        {"aware: path B", 6, 2, aware, false, true, {kRoutineFindPathB}, 3, aware},
        {"aware: path C", 6, 2, aware, false, true, {kRoutineFindPathC}, 3, aware},
        {"aware creature without a path waits", 6, 0, aware, false, true, {kRoutineLineOfSightFar}, 2, aware},
        {"aware human close by closes in", 11, 0, aware, false, true, {}, 4, aware},
        {"aware human in line closes in", 12, 1, aware, false, true, {kRoutineLineOfSightNear}, 4, aware},
        {"aware human out of line waits", 12, 1, aware, false, true, {}, 2, aware},
        {"hearing makes it aware", 6, 2, 0, true, false, {}, 2, aware},
        {"seeing it close with a line closes in", 6, 0, 0, false, true, {kRoutineLineOfSightFar}, 4, 0},
        {"seeing it along the near line makes it aware", 6, 2, 0, false, true, {kRoutineLineOfSightNear}, 2, aware},
        {"seeing it along the far line makes it aware", 6, 2, 0, false, true, {kRoutineLineOfSightFar}, 2, aware},
        {"seeing it without a line does nothing", 6, 2, 0, false, true, {}, 2, 0},
        {"not seeing it does nothing", 6, 0, 0, false, false, {kRoutineLineOfSightFar}, 2, 0},
    };
    for (const AlertedCase& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto e = ready(arena, c.kind, S::Alerted, c.range, {.hearing = static_cast<std::int16_t>(c.hears ? 20000 : 0)});
        e.setFlags(c.flags);
        if (!c.facing) e.setHeading(0);
        // A routine that is not listed does not say yes, so a row names exactly the help the enemy
        // gets.
        for (std::uint32_t routine : c.yes) arena.component.answer(routine, kResultTrue);
        arena.tick(e);
        EXPECT_EQ(e.aiState(), c.state);
        EXPECT_EQ(e.flags(), c.flagsAfter);
    }
}

TEST(GeneralEnemyAI, AlertedTriesThePathsInOrderAndStopsAtTheFirst) {
    EnemyAiArena arena;
    const auto e = ready(arena, 6, S::Alerted, 2);
    e.setFlags(kEnemyFlagAware);
    // A says no, B says yes, and C must not be asked. If the search went on, a later answer could
    // replace the target that B had set.
    arena.component.answer(kRoutineFindPathB, kResultTrue);
    arena.tick(e);
    std::vector<std::uint32_t> asked;
    for (const Call& c : arena.component.calls()) {
        // The tick makes other calls as well, such as the move, so only the three path routines
        // are kept for the comparison.
        if (c.routine == kRoutineFindPathA || c.routine == kRoutineFindPathB || c.routine == kRoutineFindPathC) {
            asked.push_back(c.routine);
        }
    }
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{kRoutineFindPathA, kRoutineFindPathB}));
}

// A target 50 ahead lies within one step of 100 and is reached; one at -3000 lies behind and is
// not. Stopping to attack sets the attack timer to 60, but reaching the target leaves it at 0.
// Class 0 needs no line for this, class 2 needs the far one, and a yes from the near line does not
// help.
TEST(GeneralEnemyAI, MovingReachesItsTargetOrStopsToAttack) {
    struct Case {
        const char* name;
        bool spawning;
        std::uint8_t range, flags;
        std::uint32_t attackTimer;
        std::int16_t targetAhead;  // target point along +z; 0: 3000 along +x
        std::vector<std::uint32_t> yes;
        std::uint8_t state;
        std::uint32_t attackTimerAfter;
    } cases[] = {
        {"reaching the target closes in", false, 3, 0, 0, 50, {}, 4, 0},
        {"reaching the target on the spawning chain looks again", true, 3, 0, 0, 50, {}, 2, 0},
        {"close to the player with the attack timer at 0", false, 0, 0, 0, -3000, {}, 4, 60},
        {"in line at class 2", false, 2, 0, 0, -3000, {kRoutineLineOfSightFar}, 4, 60},
        {"class 2 out of line keeps moving", false, 2, 0, 0, -3000, {kRoutineLineOfSightNear}, 3, 0},
        {"the attack timer running keeps it moving", false, 0, 0, 5, -3000, {kRoutineLineOfSightFar}, 3, 4},
        {"regrouping keeps it moving", false, 0, kEnemyFlagRegrouping, 0, -3000, {kRoutineLineOfSightFar}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena(c.spawning);
        const auto e = ready(arena, 6, S::Moving, c.range, {.speed = 100});
        e.setFlags(c.flags);
        e.setAttackTimer(c.attackTimer);
        e.setVelocityZ(100);
        e.setTargetX(e.x());
        e.setTargetZ(static_cast<std::int16_t>(e.z() + c.targetAhead));
        for (std::uint32_t routine : c.yes) arena.component.answer(routine, kResultTrue);
        arena.tick(e);
        EXPECT_EQ(e.aiState(), c.state);
        EXPECT_EQ(e.attackTimer(), c.attackTimerAfter);
        if (c.state != 3) {
            EXPECT_EQ(e.velocityZ(), 0) << "stopped";
        }
    }
}

// An enemy turns before it walks. From heading 0 one tick brings it to 512, not yet the bearing
// 1024, so it has no velocity; once aligned it moves along +x at its speed of 100. The campaign
// chain also asks for a free line to the target and falls back to idle without one.
TEST(GeneralEnemyAI, MovingSteersAndGivesUpWithoutALineOnTheCampaignChain) {
    struct Case {
        const char* name;
        bool spawning, line;
        std::uint16_t heading;
        std::uint8_t state;
        std::int16_t vx;
    } cases[] = {
        {"aligned with a line: off along the heading", false, true, 1024, 3, 100},
        {"aligned without a line: gives up", false, false, 1024, 0, 0},
        {"aligned without a line on the spawning chain: goes on", true, false, 1024, 3, 100},
        {"still turning: no velocity yet", false, true, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena(c.spawning);
        const auto e = ready(arena, 6, S::Moving, 3, {.speed = 100});
        // A running attack timer keeps the stop to attack out of this test, so the result depends
        // on steering and the line alone.
        e.setAttackTimer(9);
        e.setHeading(c.heading);
        e.setTargetX(static_cast<std::int16_t>(e.x() + 3000));  // target along +x: bearing 1024
        e.setTargetZ(e.z());
        arena.component.answer(kRoutineLineOfSightFar, c.line ? kResultTrue : 0);
        arena.tick(e);
        EXPECT_EQ(e.targetBearing(), 1024);
        EXPECT_EQ(e.aiState(), c.state);
        EXPECT_EQ(e.velocityX(), c.vx);
        if (c.state == 0) {
            EXPECT_EQ(e.idleTimer(), 8);
        }
        if (c.line && c.heading == 1024) {
            EXPECT_EQ(arena.component.callsOf(kRoutineLineOfSightFar).back(),
                      (Call{kRoutineLineOfSightFar, e.address(), 1024, 2996}))
                << "the line runs to the target point";
        }
    }
}

// The height limit depends on the enemy: kind 6 gives up at a difference of 1025, a ceiling
// clinger still attacks at 4000, and kind 11 attacks at 3000. The line differs too, since humans
// need the near one and creatures the far one. A heading of 0 reaches 512 in one tick, so that
// enemy waits in state 4 until it faces the player.
TEST(GeneralEnemyAI, ClosingInAttacksWhenInLineAndFacing) {
    struct Case {
        const char* name;
        std::uint8_t kind, range, flags;
        std::int16_t dy;
        std::uint16_t heading;
        std::vector<std::uint32_t> yes;
        std::uint8_t state;
    } cases[] = {
        {"regrouping looks again", 6, 0, kEnemyFlagRegrouping, 0, 2048, {kRoutineLineOfSightFar}, 2},
        {"class 3 looks again", 6, 3, 0, 0, 2048, {kRoutineLineOfSightFar}, 2},
        {"class 0 in line attacks", 6, 0, 0, 0, 2048, {kRoutineLineOfSightFar}, 5},
        {"class 0 in line but still turning waits", 6, 0, 0, 0, 0, {kRoutineLineOfSightFar}, 4},
        {"a creature at class 2 in line attacks", 6, 2, 0, 0, 2048, {kRoutineLineOfSightFar}, 5},
        {"a creature without a line looks again", 6, 2, 0, 0, 2048, {}, 2},
        {"a creature 1025 below the player looks again", 6, 1, 0, 1025, 2048, {kRoutineLineOfSightFar}, 2},
        {"a ceiling clinger reaches 4096", 8, 1, kEnemyFlagCeiling, 4000, 2048, {kRoutineLineOfSightFar}, 5},
        {"a human in the near line attacks", 11, 2, 0, 3000, 2048, {kRoutineLineOfSightNear}, 5},
        {"a human out of the near line looks again", 11, 2, 0, 0, 2048, {kRoutineLineOfSightFar}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto e = ready(arena, c.kind, S::ClosingIn, c.range);
        e.setFlags(c.flags);
        e.setHeading(c.heading);
        // Places the player a second time, now with the height difference, which `ready` does not
        // take.
        arena.putPlayer(e, EnemyAiArena::kClassDistance[c.range], c.dy);
        for (std::uint32_t routine : c.yes) arena.component.answer(routine, kResultTrue);
        arena.tick(e);
        EXPECT_EQ(e.aiState(), c.state);
        if (c.state == 5) {
            // The new timer is not shortened in the tick that sets it, because the countdown has
            // already run.
            EXPECT_EQ(e.attackTimer(), 60u);
        }
    }
}

TEST(GeneralEnemyAI, AttackFiresOnTheFireEventAndEndsOnTheStopSignal) {
    struct Case {
        const char* name;
        std::uint8_t flags;
        std::uint32_t shot;
    } cases[] = {
        {"the plain shot", 0, kRoutineEnemyShot},
        {"the alternate attack's heavy shot", kEnemyFlagAlternateAttack, kRoutineEnemyHeavyShot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto guard = ready(arena, 11, S::ClosingIn, 0);
        // The program has to be in place before the first tick, as that tick starts sequence 9 and
        // already steps it.
        arena.programs.fireThenStop(11, 9);
        arena.component.answer(kRoutineLineOfSightFar, kResultTrue);
        arena.tick(guard);  // closes in: the attack sequence starts, the tail shows the fire event
        ASSERT_EQ(guard.aiState(), kState(S::Attacking));
        // The flag is added once the attack is under way, so that it affects the shot and not the
        // choice of the attack.
        guard.setFlags(guard.flags() | c.flags);
        arena.tick(guard);
        EXPECT_EQ(arena.component.callsOf(c.shot), (std::vector<Call>{{c.shot, guard.address(), 0, 0}}));
        // The flag holds for one shot. Left set, it would turn the next plain attack into a heavy
        // one.
        EXPECT_EQ(guard.flags() & kEnemyFlagAlternateAttack, 0);
        EXPECT_EQ(guard.aiState(), kState(S::Attacking)) << "the stop signal comes with this tick's step";
        // The third tick sees the stop signal. The player is close and in line, so the same
        // sequence starts over and the state looks unchanged; the count of shots shows that the
        // old fire event was not used twice.
        arena.tick(guard);
        EXPECT_EQ(arena.component.callsOf(kRoutineEnemyShot).size() + arena.component.callsOf(kRoutineEnemyHeavyShot).size(),
                  1u)
            << "one shot per fire event";
        EXPECT_EQ(guard.aiState(), kState(S::Attacking)) << "class 0 in line: it attacks again";
        EXPECT_EQ(guard.sequenceNumber(), 9);
    }
}

TEST(GeneralEnemyAI, ASynthOnTheSpawningChainFiresABurstOfThree) {
    for (const bool spawning : {true, false}) {
        SCOPED_TRACE(spawning ? "spawning chain: three ticks in a row" : "campaign chain: one shot");
        EnemyAiArena arena(spawning);
        const auto synth = ready(arena, 13, S::Attacking, 1);
        synth.setAttackTimer(60);
        // Marker and stop signal are set together, so the attack could end in the first tick. On
        // the spawning chain the burst has to hold the attack back until its three shots are out;
        // on the campaign chain it fires once and ends.
        synth.setAnimationFlags(synth.animationFlags() | kAnimationMarker | kAnimationStopped);
        arena.component.answer(kRoutineLineOfSightNear, kResultTrue);
        std::vector<std::size_t> shots;
        std::vector<std::uint8_t> states;
        for (int i = 0; i < 4; ++i) {
            arena.tick(synth);
            shots.push_back(arena.component.callsOf(kRoutineEnemyShot).size());
            states.push_back(synth.aiState());
        }
        if (spawning) {
            // The counts add up over the ticks: one more shot in each of the first three, none in
            // the fourth.
            EXPECT_EQ(shots, (std::vector<std::size_t>{1, 2, 3, 3}));
            EXPECT_EQ(states[0], kState(S::Attacking)) << "the burst holds the attack";
            EXPECT_EQ(states[1], kState(S::Attacking));
            EXPECT_EQ(arena.component.callsOf(kRoutineAlertEnemy).size(), 0u);
        } else {
            EXPECT_EQ(shots[0], 1u);
            EXPECT_EQ(shots[3], 1u);
        }
    }
}

TEST(GeneralEnemyAI, ASynthBurstSkipsTicksWithoutALine) {
    EnemyAiArena arena(true);
    const auto synth = ready(arena, 13, S::Attacking, 1);
    synth.setAnimationFlags(synth.animationFlags() | kAnimationMarker);
    // The second tick has no line. Its shot is lost and not made up for later: three ticks give
    // two shots, and word 2 of the task is 0 at the end.
    arena.component.answerInTurn(kRoutineLineOfSightNear, {kResultTrue, 0, kResultTrue});
    arena.ticks(synth, 3);
    EXPECT_EQ(arena.component.callsOf(kRoutineEnemyShot).size(), 2u);
    EXPECT_EQ(arena.taskOf(synth).word(2), 0u);
}

struct AttackEndCase {
    const char* name;
    std::uint8_t kind, range;
    std::vector<std::uint32_t> yes;
    std::uint8_t state;
    std::uint32_t attackTimer;
    std::uint16_t idle;
    std::uint16_t heading;  // faced at the end
};

TEST(GeneralEnemyAI, AnEndedAttackStrikesAndChoosesWhatNext) {
    // The player is along +z (bearing 2048); a path's target lies along +x (bearing 1024).
    const AttackEndCase cases[] = {
        {"a LEAPER regroups", 2, 0, {kRoutineLineOfSightFar}, 2, 60, 0, 2048},
        {"class 0 in line attacks again", 6, 0, {kRoutineLineOfSightFar}, 5, 60, 0, 2048},
        {"a creature at class 2 in line attacks again", 6, 2, {kRoutineLineOfSightFar}, 5, 60, 0, 2048},
        {"a creature out of line follows a path", 6, 2, {kRoutineFindPathA}, 3, 30, 0, 1024},
        {"a creature with neither idles", 6, 1, {}, 0, 60, 4, 2048},
        {"a human at class 1 in the near line attacks again", 12, 1, {kRoutineLineOfSightNear}, 5, 60, 0, 2048},
        {"a human at class 2 prefers a path", 12, 2, {kRoutineLineOfSightNear, kRoutineFindPathA}, 3, 30, 0, 1024},
        {"a human at class 2 without a path attacks along the line", 12, 2, {kRoutineLineOfSightNear}, 5, 60, 0, 2048},
        {"a human with nothing idles", 12, 2, {}, 0, 60, 4, 2048},
        {"class 3 follows a path without a new timer", 6, 3, {kRoutineFindPathA, kRoutineLineOfSightFar}, 3, 60, 0, 1024},
        {"class 3 without a path idles", 6, 3, {kRoutineLineOfSightFar}, 0, 60, 4, 2048},
    };
    for (const AttackEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto e = ready(arena, c.kind, S::Attacking, c.range);
        // The countdown turns 61 into 60 in this tick, and a new attack sets 60 as well, so 60
        // alone does not tell them apart; the state does. A path taken at class 1 or 2 sets 30,
        // but at class 3 the timer just keeps running.
        e.setAttackTimer(61);
        // Heading 0 matches neither the player at 2048 nor the path at 1024. A turn could reach no
        // more than 512 in one tick, so the expected headings prove that the enemy is set to face
        // its aim at once.
        e.setHeading(0);
        e.setVelocityX(50);
        e.setTargetBearing(1024);
        // Setting the flag by hand stands for a finished attack sequence, so the end of the attack
        // comes in the very next tick.
        e.setAnimationFlags(e.animationFlags() | kAnimationStopped);
        for (std::uint32_t routine : c.yes) arena.component.answer(routine, kResultTrue);
        arena.tick(e);
        EXPECT_EQ(e.aiState(), c.state);
        EXPECT_EQ(e.attackTimer(), c.attackTimer);
        if (c.state == 0) {
            EXPECT_EQ(e.idleTimer(), c.idle);
        }
        EXPECT_EQ(e.heading(), c.heading);
        EXPECT_EQ(e.velocityX(), 0) << "stopped before the strike";
        EXPECT_EQ(arena.component.callsOf(kRoutineEnemyStrike).size(), 0u) << "the strike is the AI layer's own";
        // A LEAPER ends in state 2 like an enemy that looks again, so the regrouping flag has to
        // be checked to know that it is drawing back.
        if (c.kind == 2) {
            EXPECT_EQ(e.flags() & kEnemyFlagRegrouping, kEnemyFlagRegrouping);
        }
    }
}

TEST(GeneralEnemyAI, AnAttackWaitsForItsStopSignal) {
    EnemyAiArena arena;
    const auto war = ready(arena, 6, S::Attacking, 0);
    arena.component.answer(kRoutineLineOfSightFar, kResultTrue);
    arena.ticks(war, 3);
    EXPECT_EQ(war.aiState(), kState(S::Attacking));
    // The strike itself is answered inside the AI layer and does not reach the component, so the
    // test looks for the damage call that a strike would lead to.
    EXPECT_TRUE(arena.component.callsOf(kRoutineApplyPlayerDamageWithKick).empty()) << "no strike yet";
    EXPECT_EQ(war.heading(), 2048) << "it keeps turning toward the player";
}

// Close to the player no line is needed, while class 2 needs the far line for kind 6 and the near
// one for kind 11. A path sets the attack timer to 60 here, not to the 30 it gets after an attack.
// Kind 3 regroups without a new timer.
TEST(GeneralEnemyAI, HurtWaitsForItsSequenceThenFightsOnOrRetreats) {
    struct Case {
        const char* name;
        std::uint8_t kind, range;
        std::vector<std::uint32_t> yes;
        std::uint8_t state;
        std::uint32_t attackTimer;
        std::uint16_t idle;
    } cases[] = {
        {"a HATCHLING regroups", 3, 0, {}, 2, 0, 0},
        {"close by it attacks again", 6, 0, {}, 5, 60, 0},
        {"in line at class 2 it attacks again", 6, 2, {kRoutineLineOfSightFar}, 5, 60, 0},
        {"a human needs the near line", 11, 2, {kRoutineLineOfSightFar, kRoutineFindPathC}, 3, 60, 0},
        {"out of line it takes path C", 6, 3, {kRoutineFindPathC}, 3, 60, 0},
        {"with nothing it idles for 8", 6, 2, {}, 0, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto e = ready(arena, c.kind, S::Idle, c.range);
        e.setSpriteView(2);
        // Has to precede the hurt routine, which starts the sequence. The number of that sequence
        // depends on the kind: 9 for kinds 3 and 6, 8 for kind 11.
        arena.programs.signalAfterStart(c.kind, c.kind == 3 || c.kind == 6 ? 9 : 8, kAnimationStopped);
        arena.run(kRoutineEnemyHurt, e.address());
        ASSERT_EQ(e.aiState(), kState(S::Hurt));
        e.setRecoveryTimer(0);
        for (std::uint32_t routine : c.yes) arena.component.answer(routine, kResultTrue);
        // The state looks at the signal before the animation is stepped at the end of the tick.
        // This first tick therefore produces the stop signal, and the next one acts on it.
        arena.tick(e);
        EXPECT_EQ(e.aiState(), kState(S::Hurt)) << "the hurt sequence has not stopped yet";
        arena.tick(e);
        EXPECT_EQ(e.aiState(), c.state);
        EXPECT_EQ(e.attackTimer(), c.attackTimer);
        if (c.state == 0) {
            EXPECT_EQ(e.idleTimer(), c.idle);
        }
    }
}

TEST(GeneralEnemyAI, ADyingEnemyWithTheRemoveFlagIsReleasedAtOnce) {
    EnemyAiArena arena;
    // The dying enemy is spawned between two others, so that its release has to join neighbours on
    // both sides of the list.
    const auto first = ready(arena, 6, S::Idle, 3);
    const auto war = ready(arena, 6, S::Dying, 3);
    const auto last = ready(arena, 6, S::Idle, 3);
    war.setFlags(kEnemyFlagRemoveOnDying);
    // Read before the tick, because afterwards the record is on the free list and its fields can
    // no longer be relied on.
    const std::uint32_t task = war.task();
    arena.tick(war);
    EXPECT_TRUE(arena.isFree(war.address()));
    EXPECT_EQ(arena.mem.read32(layout::kEnemyFreeHead), war.address());
    // The newest spawn comes first, so the third enemy leads and is now followed directly by the
    // first.
    EXPECT_EQ(arena.activeEnemies(), (std::vector<std::uint32_t>{last.address(), first.address()}));
    const auto tasks = arena.activeTasks();
    EXPECT_EQ(std::count(tasks.begin(), tasks.end(), task), 0) << "its task is removed in the same tick";
    EXPECT_TRUE(arena.component.callsOf(kRoutineEnemyTickEnd).empty()) << "no tail";
}

// Shapes 45, 46, 48 and 51 stand for the four directions, and the body slides at its own speed,
// here 100. Shape 44 is just outside and leaves it lying still.
TEST(GeneralEnemyAI, DyingEndsOnItsSecondSignalAndSlidesOnSlideCells) {
    struct Case {
        const char* name;
        std::uint8_t shape;
        std::int16_t vx, vz;
    } cases[] = {
        {"an open cell: it lies still", 0, 0, 0},
        {"shape 44 is no slide", 44, 0, 0},
        {"shape 48 slides along +z", 48, 0, 100},
        {"shape 45 slides along -z", 45, 0, -100},
        {"shape 46 slides along +x", 46, 100, 0},
        {"shape 51 slides along -x", 51, -100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto war = ready(arena, 6, S::Idle, 3, {.speed = 100});
        // Dying waits for the other stop signal, not the one that ends an attack or a hurt
        // sequence. As there, one tick raises it and the next one acts on it.
        arena.programs.signalAfterStart(6, 10, kAnimationStoppedOther);
        arena.run(kRoutineEnemyDeath, war.address());
        ASSERT_EQ(war.aiState(), kState(S::Dying));
        arena.editCell(war, c.shape);
        arena.tick(war);
        EXPECT_EQ(war.aiState(), kState(S::Dying));
        arena.tick(war);
        EXPECT_EQ(war.aiState(), kState(S::Dead));
        EXPECT_EQ(war.velocityX(), c.vx);
        EXPECT_EQ(war.velocityZ(), c.vz);
    }
}

// Under shape 6 a body is released when the ceiling is less than 4 above the floor: 13 - 10 = 3
// releases it, 14 - 10 = 4 does not. The difference is signed, as 2 - 10 = -8 releases too, where
// an unsigned byte would give 248. The floor is marked with shape 12 for kind 6 on shape 0 at
// difficulty 1.
TEST(GeneralEnemyAI, TheDeadAreReleasedUnderAClosingCeilingAndMarkTheFloor) {
    struct Case {
        const char* name;
        std::uint8_t kind, shape, floor, ceiling;
        std::uint16_t difficulty;
        bool released;
        std::uint8_t shapeAfter;
    } cases[] = {
        {"a corpse on shape 0 at difficulty 1 marks it 12", 6, 0, 0, 48, 1, false, 12},
        {"at difficulty 0 it does not", 6, 0, 0, 48, 0, false, 0},
        {"a GUARD's corpse does not", 11, 0, 0, 48, 1, false, 0},
        {"a closing ceiling 3 above the floor releases it", 6, 6, 10, 13, 1, true, 6},
        {"a closing ceiling 4 above the floor does not", 6, 6, 10, 14, 1, false, 6},
        {"a closing ceiling below the floor releases it", 6, 6, 10, 2, 1, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        arena.component.onCall(kRoutineReadDifficulty, [&](const Call&) { return PlayerControlResult{c.difficulty}; });
        const auto e = ready(arena, c.kind, S::Dead, 2);
        arena.editCell(e, c.shape, c.floor, c.ceiling);
        arena.tick(e);
        EXPECT_EQ(arena.isFree(e.address()), c.released);
        EXPECT_EQ(arena.mem.read8(e.cell() + GridCellLayout::kType), c.shapeAfter);
    }
}

TEST(GeneralEnemyAI, DeadBodiesOnHighShapesKeepSliding) {
    EnemyAiArena arena;
    const auto war = ready(arena, 6, S::Dead, 2);
    arena.editCell(war, 46);
    // The sliding velocity has to last from tick to tick on shape 46. Once the cell becomes 44,
    // the next tick must clear it, or the body would glide on over flat floor.
    war.setVelocityX(100);
    arena.tick(war);
    EXPECT_EQ(war.velocityX(), 100);
    arena.editCell(war, 44);
    arena.tick(war);
    EXPECT_EQ(war.velocityX(), 0);
}

// State Hurt is used because it animates and, without a stop signal, stays as it is. Four ticks
// take the walk cycle through two wraps, hence two sounds; which one depends on the sequence.
TEST(GeneralEnemyAI, ADogsWalkCyclePlaysItsFootsteps) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint16_t sequence;
        std::vector<std::uint32_t> sounds;
    } cases[] = {
        {"sequence 4 plays 69 at each wrap", 5, 4, {69, 69}},
        {"sequence 2 plays 71", 5, 2, {71, 71}},
        {"sequence 7 plays 71", 5, 7, {71, 71}},
        {"sequence 8 plays nothing", 5, 8, {}},
        {"a WAR plays nothing", 6, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyAiArena arena;
        const auto e = ready(arena, c.kind, S::Hurt, 2);
        arena.programs.walkCycle(c.kind, c.sequence);
        arena.run(kRoutineStartAnimationSequence, e.address(), c.sequence);
        // Drops the calls made by starting the sequence, so that just the sounds of the four ticks
        // are counted.
        arena.component.clearCalls();
        arena.ticks(e, 4);
        std::vector<std::uint32_t> sounds;
        for (const Call& s : arena.component.callsOf(kRoutinePlaySoundAtObject)) {
            // The first argument is the sound and the second the object it comes from, which must
            // be the dog itself.
            EXPECT_EQ(s.a1, e.address());
            sounds.push_back(s.a0);
        }
        EXPECT_EQ(sounds, c.sounds);
    }
}

TEST(GeneralEnemyAI, TheTailPlaysSoundEventsAndSkipsTheCalmStates) {
    EnemyAiArena arena;
    const auto war = ready(arena, 6, S::Hurt, 2);
    // Sound 44 is tied to sequence 3 of kind 6, and must be played once with the enemy as its
    // source.
    arena.programs.soundEvent(6, 3, 44);
    arena.run(kRoutineStartAnimationSequence, war.address(), 3);
    arena.component.clearCalls();
    arena.tick(war);
    EXPECT_EQ(arena.component.callsOf(kRoutinePlaySoundAtObject),
              (std::vector<Call>{{kRoutinePlaySoundAtObject, 44, war.address(), 0}}));

    // The player is in view at class 2 but no line is answered, so the enemy stays alerted through
    // all three ticks and its animation must not move.
    war.setAiState(EnemyAiState::Alerted);
    const std::uint32_t program = war.programPosition();
    arena.ticks(war, 3);
    EXPECT_EQ(war.programPosition(), program) << "states below 3 do not animate here";
}

}  // namespace
}  // namespace morvath::original

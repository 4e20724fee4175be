// The state machines of EGGS (task routine 0x35088), the QUEEN (0x355D4) and the cocooned
// COLONIST (0x35EBC).

#include "original/enemies/enemy_ai_steps.h"
#include "original/enemies/enemy_perception.h"
#include "original/enemies/enemy_pool.h"
#include "original/enemies/enemy_state_machines.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/runtime/random_state.h"

namespace morvath::original {
namespace {

// Phases of EGGS (task word 1).
constexpr std::uint32_t kEggClosed = 0;
// Set by open(). While it holds, hurt() sends the egg back to Moving, so the opening goes on
// instead of being started a second time.
constexpr std::uint32_t kEggOpening = 1;
constexpr std::uint32_t kEggOpen = 2;
constexpr std::uint32_t kEggHatched = 3;
// Phases of the QUEEN.
constexpr std::uint32_t kQueenResting = 0;
constexpr std::uint32_t kQueenRising = 1;
constexpr std::uint32_t kQueenRisen = 2;
// The one phase from which resting() lets her become Alerted; the phases before it wait for
// animations or for the player to come near.
constexpr std::uint32_t kQueenReady = 3;
// The COLONIST's view that faces the player.
constexpr std::uint8_t kFacingPlayer = 4;

// The creature that leaves an egg or a cocoon: placed on its host's cell, spawned, turned toward
// the player and sent at it attacking. Returns the new record or 0.
std::uint32_t releaseCreature(const EnemyTask& host, std::uint32_t entryIndex) {
    const PlayerControlMemory mem = host.mem();
    // Both tests come before the entry is touched, so callers may pass a record's field as it is,
    // even when it holds no entry.
    if (entryIndex == kNoSpawnEntry || entryIndex >= installedSpawnCount(mem)) return 0;
    const ImageGrid grid(mem);
    const SpawnEntry entry = installedSpawnEntry(mem, entryIndex);
    // The installed entry itself is rewritten. Its column and row must be in place before the
    // spawn call, which is given only the entry's index. They stay changed even if no record can
    // be made.
    entry.setColumn(static_cast<std::uint8_t>(grid.gridX(host.r().x()) >> kCellShift));
    entry.setRow(static_cast<std::uint8_t>(grid.gridZ(host.r().z()) >> kCellShift));
    const std::uint32_t created = spawnEnemyRecord(mem, static_cast<std::int16_t>(entryIndex), host.chain());
    if (created == 0) return 0;
    const EnemyRecord n(mem, created);
    // The bearing is taken from the host, which stands on the same cell. Setting the wanted and
    // the current heading alike leaves the creature no turn to make before it moves.
    const std::uint16_t heading = host.r().playerBearing();
    n.setWantedHeading(heading);
    n.setHeading(heading);
    const std::uint8_t octant = headingOctant(heading);
    n.setHeadingOctant(octant);
    n.setSpriteView(octant);
    n.setFlags(n.flags() | kEnemyFlagAware);
    n.setIdleTimer(0);
    // This velocity and the vertical one below are starting values: burst() replaces both after
    // the return, while hatch() keeps them.
    host.call(kRoutineSetHeadingVelocity, created, heading, 64);
    n.setVelocityY(96);
    n.setAiState(EnemyAiState::Attacking);
    return created;
}

// A closed egg alternates between Idle and Alerted, opens in Moving and waits for the player in
// ClosingIn. The phase records how far it has opened, because a hit replaces the state with Hurt
// and hurt() needs the phase to find the way back.
class EggMachine : public EnemyTask {
public:
    using EnemyTask::EnemyTask;

    // Distances are measured before the range test and the switch, which both depend on them. An
    // egg out of reach only passes the task on: no state step runs and finishAiTick() is skipped.
    void tick() const {
        countDown(false);
        move();
        measurePlayer();
        if (range() == kRangeOutOfReach) {
            advanceTaskCursor();
            return;
        }
        if (state() != static_cast<std::uint8_t>(EnemyAiState::Dead)) facePlayerBearing();
        switch (static_cast<EnemyAiState>(state())) {
            case EnemyAiState::Idle:  // closed
                // Both conditions are needed: the random wait must be over and the running
                // animation must have stopped.
                if (r().idleTimer() == 0 && signalled(kAnimationStoppedOther)) setState(EnemyAiState::Alerted);
                break;
            case EnemyAiState::Alerted:
                if (range() < kRangeDistant) {
                    open();
                } else {
                    startSequence(0);
                    setState(EnemyAiState::Idle);
                    // The mask gives 0 to 127, so the wait is 64 to 191. A random value of 200
                    // leaves 72 after the mask and waits 136.
                    r().setIdleTimer(static_cast<std::uint16_t>(64 + (nextRandom(mem()) & 0x7F)));
                }
                break;
            case EnemyAiState::Moving:  // opening
                if (signalled(kAnimationStoppedOther)) {
                    // Phase and state advance together. A hit before this point resumes Moving, a
                    // hit after it resumes ClosingIn.
                    setPhase(kEggOpen);
                    setState(EnemyAiState::ClosingIn);
                }
                break;
            case EnemyAiState::ClosingIn:  // open
                // The range test comes first, so the line of sight is asked for only when the
                // player is near.
                if (range() <= kRangeNear && lineToPlayer(kRoutineLineOfSightNear)) hatch();
                break;
            case EnemyAiState::Hurt: hurt(); break;
            case EnemyAiState::Dying:
                if (signalled(kAnimationStoppedOther)) setState(EnemyAiState::Dead);
                break;
            default: break;
        }
        finishAiTick();
    }

private:
    // Reached from Alerted when the player is close enough, and from hurt() at whatever range, so
    // hitting a closed egg opens it.
    void open() const {
        startSequence(2);
        setPhase(kEggOpening);
        setState(EnemyAiState::Moving);
    }

    void hurt() const {
        if (r().recoveryTimer() != 0) return;
        // An opening egg returns to Moving without waiting for the stop signal tested below;
        // Moving does its own waiting for the end of the animation.
        if (phase() == kEggOpening) {
            setState(EnemyAiState::Moving);
            return;
        }
        if (!signalled(kAnimationStopped)) return;
        if (phase() == kEggClosed) {
            open();
        } else if (phase() == kEggOpen) {
            setState(EnemyAiState::ClosingIn);
        }
    }

    void hatch() const {
        // The entry must be read here before the next line clears it. It is cleared even when
        // nothing could be spawned, so a failed hatching is not tried again.
        const std::uint32_t created = releaseCreature(*this, r().dropEntry());
        r().setDropEntry(kNoSpawnEntry);  // an egg hatches once
        if (created != 0) call(kRoutineStartAnimationSequence, created, 10);
        setPhase(kEggHatched);
        // Hatching ends the egg through the ordinary death routine, called on its own record.
        call(kRoutineEnemyDeath, r().address());
    }
};

// Her waking runs through the phases inside the Idle state; after that the state alone steers the
// fight. The phase is looked at again only in hurt(), to tell whether she was already up when she
// was hit.
class QueenMachine : public EnemyTask {
public:
    using EnemyTask::EnemyTask;

    void tick() const {
        countDown(true);
        move();
        measurePlayer();
        if (range() == kRangeOutOfReach) {
            // The early return skips the states that would halt her, so she is stopped here before
            // the task is passed on.
            stopEnemy();
            advanceTaskCursor();
            return;
        }
        if (state() != static_cast<std::uint8_t>(EnemyAiState::Dead)) facePlayerBearing();
        switch (static_cast<EnemyAiState>(state())) {
            case EnemyAiState::Idle: resting(); break;
            case EnemyAiState::Alerted: alerted(); break;
            case EnemyAiState::Moving: moving(); break;
            case EnemyAiState::ClosingIn: closingIn(); break;
            case EnemyAiState::Attacking: attacking(); break;
            case EnemyAiState::Hurt: hurt(); break;
            case EnemyAiState::Dying:
                if (signalled(kAnimationStoppedOther)) {
                    setState(EnemyAiState::Dead);
                    slideOnDeathCell(true);
                }
                break;
            case EnemyAiState::Dead:
                // A released record must not reach finishAiTick(), hence the return instead of a
                // break.
                if (!dead()) return;
                break;
            default: break;
        }
        finishAiTick();
    }

private:
    // At close range she needs no line of sight, and the routine is not even called.
    bool clearLine() const { return range() == kRangeClose || lineToPlayer(kRoutineLineOfSightFar); }

    void resting() const {
        switch (phase()) {
            case kQueenResting:
                // She starts to rise at kRangeFar or nearer, but the check after rising sinks her
                // again at kRangeFar or farther. A player who stays at exactly kRangeFar therefore
                // makes her rise, sink and wait 128 before the next try.
                if (r().idleTimer() == 0 && mayWake() && range() <= kRangeFar) {
                    setPhase(kQueenRising);
                    startSequence(9);
                }
                break;
            case kQueenRising:
                if (!signalled(kAnimationStopped)) break;
                if (range() >= kRangeFar) {  // the player went away again: she sinks back
                    setPhase(kQueenResting);
                    startSequence(8);
                    r().setIdleTimer(128);
                } else {
                    setPhase(kQueenRisen);
                    startSequence(10);
                }
                break;
            case kQueenRisen:
                if (!signalled(kAnimationStopped)) break;
                setPhase(kQueenReady);
                updateFacing();
                break;
            case kQueenReady:
                // The timer is tested again here, so a pause set elsewhere, such as the 64 in
                // hurt(), holds her back after she has risen.
                if (r().idleTimer() == 0 && mayWake()) setState(EnemyAiState::Alerted);
                updateFacing();
                break;
            default: break;
        }
    }

    void alerted() const {
        // Hearing is enough by itself; seeing also needs a clear line. The flag is kept once set,
        // so later ticks go straight to the path search.
        if (!hasFlag(kEnemyFlagAware) && (hears() || (sees() && clearLine()))) setFlag(kEnemyFlagAware);
        // The three searches are tried in order and the first success ends the row. If all fail
        // she stays Alerted and searches again on the next tick.
        if (hasFlag(kEnemyFlagAware) && (path(kRoutineFindPathA) || path(kRoutineFindPathB) || path(kRoutineFindPathC))) {
            setState(EnemyAiState::Moving);
        }
    }

    void moving() const {
        measureTarget();
        if (ask(kRoutineTargetWithinStep, r().address())) {
            stopEnemy();
            setState(EnemyAiState::ClosingIn);
            return;
        }
        const std::uint8_t c = range();
        // She breaks off her walk to attack when the timer is 0 and the player is close, or near
        // or far with a clear line. Refilling the timer with 60 keeps her from breaking off again
        // until it has run down.
        if (r().attackTimer() == 0 &&
            (c == kRangeClose || ((c == kRangeNear || c == kRangeFar) && lineToPlayer(kRoutineLineOfSightFar)))) {
            r().setAttackTimer(60);
            stopEnemy();
            setState(EnemyAiState::ClosingIn);
            return;
        }
        headForTargetPoint(true);
    }

    void closingIn() const {
        // Too great a distance and a blocked line both lead back to Alerted, where a new path is
        // sought.
        if (range() >= kRangeDistant) {
            setState(EnemyAiState::Alerted);
        } else if (clearLine()) {
            faceAndAttack();
        } else {
            setState(EnemyAiState::Alerted);
        }
    }

    // She keeps turning toward the player until the animation stops. Only then does the blow fall,
    // once, and the next move is chosen: another attack with a clear line in range, otherwise a
    // path, otherwise a short pause.
    void attacking() const {
        turnToward(r().playerBearing());
        if (!signalled(kAnimationStopped)) return;
        r().setAnimationFlags(r().animationFlags() & ~kAnimationMirrored);
        stopEnemy();
        strike();
        if (range() <= kRangeFar) {
            if (clearLine()) {
                attackAgain();
            } else if (path(kRoutineFindPathA)) {
                followPath(30);
            } else {
                idleFor(4);
            }
        } else if (path(kRoutineFindPathA)) {
            followPath();
        } else {
            idleFor(4);
        }
    }

    void hurt() const {
        if (!signalled(kAnimationStopped)) return;
        stopEnemy();
        // A hit during the last part of her rising cuts that animation short, so the phase is
        // completed here. Otherwise resting() would later wait for it again.
        if (phase() == kQueenRisen) {
            setPhase(kQueenReady);
            updateFacing();
        }
        if (phase() == kQueenRisen || phase() == kQueenReady) {
            if (range() <= kRangeFar && clearLine()) {
                attackAgain();
            } else if (path(kRoutineFindPathC)) {
                followPath(60);
            } else {
                idleFor(8);
            }
            return;
        }
        if (phase() > kQueenRising) return;  // no phase of hers: nothing more
        // Hit while resting or rising: she rises instead of fighting back.
        setPhase(kQueenRisen);
        startSequence(10);
        setState(EnemyAiState::Idle);
        r().setIdleTimer(64);
    }

    // Returns false when the record was released: the tick ends at once.
    bool dead() const {
        // Dead is handled on every tick, so the entry is copied and cleared before the call; the
        // drop is made once.
        if (r().dropEntry() != kNoSpawnEntry) {
            const std::uint8_t drop = r().dropEntry();
            r().setDropEntry(kNoSpawnEntry);
            call(kRoutineQueenDrop, drop);
        }
        return settleCorpse(true);
    }
};

// The cocoon never calls move() or countDown(): it stays in place and counts its two timers
// itself. Its pictures come in sets by view, with sequences starting at 8 while whole, 0 once
// burst and 27 when dead.
class ColonistMachine : public EnemyTask {
public:
    using EnemyTask::EnemyTask;

    void tick() const {
        measurePlayer();
        if (range() == kRangeOutOfReach) {
            advanceTaskCursor();
            return;
        }
        // The signed test leaves 0 alone, so the timer cannot wrap, and a value such as 0xFFFF,
        // read as -1, is not counted down either.
        if (static_cast<std::int16_t>(r().recoveryTimer()) > 0) r().setRecoveryTimer(r().recoveryTimer() - 1);
        if (static_cast<std::int16_t>(r().idleTimer()) > 0) r().setIdleTimer(r().idleTimer() - 1);
        facePlayerBearing();
        const std::uint8_t v = viewFromPlayer(r());  // 4: the cocoon faces the player
        switch (static_cast<EnemyAiState>(state())) {
            case EnemyAiState::Idle: watching(v); break;
            case EnemyAiState::Alerted:
                // The alert ends early when the player leaves the front. A view of 2 then starts
                // sequence 10.
                if (signalled(kAnimationStopped) || v != kFacingPlayer) {
                    startSequence(static_cast<std::uint16_t>(v + 8));
                    setState(EnemyAiState::Idle);
                }
                break;
            case EnemyAiState::Moving:
                // Once this state is entered the burst is certain: stepping out of the front view
                // only brings it forward.
                if (signalled(kAnimationStopped) || v != kFacingPlayer) burst();
                break;
            case EnemyAiState::ClosingIn: showView(v, 0); break;
            case EnemyAiState::Hurt:
                if (signalled(kAnimationStopped)) {
                    startSequence(static_cast<std::uint16_t>(v + 8));
                    setState(EnemyAiState::Idle);
                    r().setIdleTimer(8);
                }
                break;
            case EnemyAiState::Dying:
                if (signalled(kAnimationStoppedOther)) {
                    setState(EnemyAiState::Dead);
                    startSequence(static_cast<std::uint16_t>(v + 27));
                }
                break;
            case EnemyAiState::Dead: showView(v, 27); break;
            default: break;
        }
        finishAiTick();
    }

private:
    void showView(std::uint8_t v, std::uint16_t firstSequence) const {
        // Without this return the sequence would start afresh on every tick and never get past its
        // beginning.
        if (v == r().spriteView()) return;
        r().setSpriteView(v);
        startSequence(static_cast<std::uint16_t>(firstSequence + v));
    }

    void watching(std::uint8_t v) const {
        const std::uint8_t c = range();
        if (r().idleTimer() != 0) {
            showView(v, 8);
            return;
        }
        // Near and in front leads to the burst. Up to kRangeFar leads only to an alert, and beyond
        // that nothing changes. The waits are 40 to 167 and 120 to 247.
        if (c <= kRangeNear && v == kFacingPlayer) {
            setState(EnemyAiState::Moving);
            startSequence(26);
            r().setIdleTimer(static_cast<std::uint16_t>(40 + (nextRandom(mem()) & 0x7F)));
        } else if (c <= kRangeFar) {
            setState(EnemyAiState::Alerted);
            r().setIdleTimer(static_cast<std::uint16_t>(120 + (nextRandom(mem()) & 0x7F)));
            if (v == kFacingPlayer) startSequence(24);
        }
    }

    void burst() const {
        setState(EnemyAiState::ClosingIn);
        // The cocoon does not move, so its speed field holds the spawn entry of the creature
        // inside. The cast keeps the upper half zero, as the index tests in releaseCreature()
        // need.
        const std::uint32_t inner = static_cast<std::uint16_t>(r().speed());
        r().setSpeed(kNoSpawnEntry);
        const std::uint32_t created = releaseCreature(*this, inner);
        if (created != 0) {
            const EnemyRecord n(mem(), created);
            call(kRoutineStartAnimationSequence, created, 13);
            // Height and velocities are set after releaseCreature(), which has already written its
            // own 64 and 96; here they become 96 and 120.
            n.setY(static_cast<std::int16_t>(n.floorHeight() + 64));
            call(kRoutineSetHeadingVelocity, created, n.heading(), 96);
            n.setVelocityY(120);
        }
        // The pickup does not depend on the creature: it is dropped even when nothing could be
        // spawned.
        if (r().dropEntry() != kNoSpawnEntry) call(kRoutineDropTriggeredPickup, r().address());
    }
};

}  // namespace

void runEggAI(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& chain) {
    // The machine lives for one tick only, so whatever must last is kept in the console memory, in
    // the task and the enemy record.
    EggMachine(mem, task, chain).tick();
}

void runQueenAI(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& chain) {
    QueenMachine(mem, task, chain).tick();
}

void runColonistAI(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& chain) {
    ColonistMachine(mem, task, chain).tick();
}

}  // namespace morvath::original

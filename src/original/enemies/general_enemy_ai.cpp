// The general enemy state machine (task routine 0x33CC8).

#include "original/enemies/enemy_ai_steps.h"
#include "original/enemies/enemy_state_machines.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"

namespace morvath::original {
namespace {

// Walk sounds of a DOG whose walk cycle wrapped: sequence 4 has its own.
constexpr std::uint32_t kDogWalkSound = 71;
constexpr std::uint32_t kDogWalkSoundSequenceFour = 69;
// Sequences 0 to 7 take part in the wrap test in animationTail.
constexpr std::uint16_t kDogLastWalkSequence = 7;
// A ceiling clinger reaches this far down; everything else this far up.
constexpr std::uint32_t kCeilingReach = 4096;
// Both reaches are inclusive limits on playerDeltaY: without the ceiling flag 1024 passes and 1025
// fails.
constexpr std::uint32_t kFloorReach = 1024;

// One enemy's tick. The object is rebuilt for each call and its methods are const, so whatever
// must survive to the next tick lives in the enemy record or the task words. A state handler picks
// the next state with setState, and that state's handler first runs on the following tick.
class GeneralMachine : public EnemyTask {
public:
    GeneralMachine(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& chain, bool spawning)
        : EnemyTask(mem, task, chain), spawning_(spawning) {}

    void tick() const;

private:
    bool isSpawningSynth() const { return spawning_ && r().isKind(EnemyKind::Synth); }
    std::uint32_t reach() const { return hasFlag(kEnemyFlagCeiling) ? kCeilingReach : kFloorReach; }
    void reviveIfAllowed() const;
    // Returns false when the record was released: the tick ends at once.
    bool runState() const;
    void idle() const;
    void alerted() const;
    void moving() const;
    void closingIn() const;
    void attacking() const;
    void attackEnded() const;
    void hurt() const;
    void dying() const;
    bool dead() const;
    void animationTail() const;

    bool spawning_;
};

// The order matters: timers, movement and player measurements come first, then the state handler
// decides from them, then the animation advances under the state just chosen.
void GeneralMachine::tick() const {
    // With the bit clear the enemy does nothing this tick, but the tick-end routine and the task
    // cursor still run.
    if ((mem().read8(layout::kRenderGate) & EnemyAiLayout::kEnemiesActBit) == 0) {
        call(kRoutineEnemyTickEnd, r().address());
        advanceTaskCursor();
        return;
    }
    countDown(true);
    move();
    measurePlayer();
    // The freeze path skips the state handler, the animation and the tick-end routine; only the
    // cursor advances.
    if (!spawning_ && range() == kRangeOutOfReach) {
        reviveIfAllowed();
        stopEnemy();
        advanceTaskCursor();
        return;
    }
    // A corpse keeps the bearing it had.
    if (state() != static_cast<std::uint8_t>(EnemyAiState::Dead)) facePlayerBearing();
    // The record is gone, so neither the tail nor the tick-end call may touch it.
    if (!runState()) return;
    animationTail();
    call(kRoutineEnemyTickEnd, r().address());
    advanceTaskCursor();
}

// Far from the player on a campaign level, a dead enemy may come back where it fell, unless its
// spawn entry made a ceiling clinger.
void GeneralMachine::reviveIfAllowed() const {
    if ((mem().read8(EnemyAiLayout::kReviveGate) & EnemyAiLayout::kReviveGateBit) == 0) return;
    if (state() != static_cast<std::uint8_t>(EnemyAiState::Dead)) return;
    // The kind is taken from the spawn entry, not from the live record.
    const SpawnEntry entry = installedSpawnEntry(mem(), r().spawnEntry());
    const std::uint8_t kind = entry.kind();
    if (kind == static_cast<std::uint8_t>(EnemyKind::WarCeil) || kind == static_cast<std::uint8_t>(EnemyKind::DogCeil)) {
        return;
    }
    // Only the acid shape is reopened; a cell with another shape is left as it is.
    if (cellShape() == kCorpseAcidShape) setCellShape(cell_type::kOpen);
    r().setFlags(0);
    setState(EnemyAiState::Idle);
    r().setIdleTimer(32);
    // Health is worked out anew from the spawn entry through the chain, so a layer that answers
    // this id also governs revived enemies.
    r().setHealth(static_cast<std::int16_t>(call(kRoutineEnemyHealthForDifficulty, entry.address())));
    updateFacing();
    // The first animation step is taken here because the freeze path never reaches animationTail.
    startSequence(0);
    stepAnimation();
}

bool GeneralMachine::runState() const {
    switch (static_cast<EnemyAiState>(state())) {
        case EnemyAiState::Idle: idle(); break;
        case EnemyAiState::Alerted: alerted(); break;
        case EnemyAiState::Moving: moving(); break;
        case EnemyAiState::ClosingIn: closingIn(); break;
        case EnemyAiState::Attacking: attacking(); break;
        case EnemyAiState::Hurt: hurt(); break;
        case EnemyAiState::Dying:
            if (hasFlag(kEnemyFlagRemoveOnDying)) {
                releaseEnemy();
                return false;
            }
            dying();
            break;
        case EnemyAiState::Dead: return dead();
        default: break;  // state 1 and values above 8 do nothing
    }
    return true;
}

// Waking needs both a zero timer and mayWake(). Until then an aware enemy keeps turning toward the
// player.
void GeneralMachine::idle() const {
    if (r().idleTimer() == 0 && mayWake()) {
        setState(EnemyAiState::Alerted);
    } else if (hasFlag(kEnemyFlagAware)) {
        turnToward(r().playerBearing());
    }
    updateFacing();
}

void GeneralMachine::alerted() const {
    if (hasFlag(kEnemyFlagRegrouping)) {
        if (path(kRoutineFindPathRegroup)) {
            setState(EnemyAiState::Moving);
            return;
        }
        // With no regroup path the flag is dropped and the ordinary search below runs in the same
        // tick.
        clearFlag(kEnemyFlagRegrouping);
    }
    if (hasFlag(kEnemyFlagAware)) {
        // The finders are tried in order and the first success ends the search. If all fail, only
        // a human may close in without a path; others stay alerted and search again next tick.
        if (path(kRoutineFindPathA) || path(kRoutineFindPathB) || path(kRoutineFindPathC)) {
            setState(EnemyAiState::Moving);
        } else if (isHuman() && closeInHeight() &&
                   (range() == kRangeClose || lineToPlayer(kRoutineLineOfSightNear))) {
            setState(EnemyAiState::ClosingIn);
        }
        return;
    }
    // Awareness gained here takes effect next tick, since the aware branch was already passed. An
    // enemy that sees the player close by skips it and closes in directly.
    if (hears()) {
        setFlag(kEnemyFlagAware);
    } else if (sees()) {
        if (range() == kRangeClose && closeInHeight() && lineToPlayer(kRoutineLineOfSightFar)) {
            setState(EnemyAiState::ClosingIn);
        } else if (lineToPlayer(kRoutineLineOfSightNear) || lineToPlayer(kRoutineLineOfSightFar)) {
            setFlag(kEnemyFlagAware);
        }
    }
}

void GeneralMachine::moving() const {
    measureTarget();
    if (ask(kRoutineTargetWithinStep, r().address())) {
        stopEnemy();
        // On arrival a spawning enemy looks for a new path, while a campaign enemy tries to
        // attack.
        setState(spawning_ ? EnemyAiState::Alerted : EnemyAiState::ClosingIn);
        return;
    }
    const std::uint8_t c = range();
    // The walk may be broken off for an attack only when the timer reads 0. Setting it to 60 keeps
    // the enemy from stopping again right after it resumes walking.
    if (!hasFlag(kEnemyFlagRegrouping) && r().attackTimer() == 0 &&
        ((c == kRangeClose && closeInHeight()) || ((c == kRangeNear || c == kRangeFar) && line()))) {
        r().setAttackTimer(60);
        stopEnemy();
        setState(EnemyAiState::ClosingIn);
        return;
    }
    headForTargetPoint(!spawning_);
}

void GeneralMachine::closingIn() const {
    const std::uint8_t c = range();
    if (hasFlag(kEnemyFlagRegrouping) || c == kRangeDistant || c == kRangeOutOfReach) {
        setState(EnemyAiState::Alerted);
        return;
    }
    if (c == kRangeClose && r().playerDeltaY() <= reach() && lineToPlayer(kRoutineLineOfSightFar)) {
        faceAndAttack();
        return;
    }
    // Humans need only the near line here, with no height limit: a difference of 2000 without the
    // ceiling flag fails the test above but can still lead to an attack.
    if (isHuman()) {
        if (lineToPlayer(kRoutineLineOfSightNear)) {
            faceAndAttack();
        } else {
            setState(EnemyAiState::Alerted);
        }
        return;
    }
    if (r().playerDeltaY() <= reach() && lineToPlayer(kRoutineLineOfSightFar)) {
        faceAndAttack();
    } else {
        setState(EnemyAiState::Alerted);
    }
}

void GeneralMachine::attacking() const {
    turnToward(r().playerBearing());
    // Read once, because the marker is cleared below and both the burst and the single shot depend
    // on it.
    const bool fired = signalled(kAnimationMarker);
    const TaskRecord& t = task();
    if (isSpawningSynth()) {
        // A burst: a shot on the fire event's tick and on each of the next two.
        if (fired) t.setWord(2, 3);
        if (t.word(2) != 0) {
            // The count falls even when the line is blocked, so a blocked shot is lost, not
            // postponed. From 3 it goes to 2, 1 and 0 over three ticks.
            t.setWord(2, t.word(2) - 1);
            if (lineToPlayer(kRoutineLineOfSightNear)) call(kRoutineEnemyShot, r().address());
        }
    }
    if (fired) {
        if (!isSpawningSynth()) {
            call(hasFlag(kEnemyFlagAlternateAttack) ? kRoutineEnemyHeavyShot : kRoutineEnemyShot, r().address());
        }
        clearFlag(kEnemyFlagAlternateAttack);
        // Left set, the marker would count as a new shot next tick.
        r().setAnimationFlags(r().animationFlags() & ~kAnimationMarker);
    }
    if (!signalled(kAnimationStopped)) return;
    // The attack state is held until the burst has run out, even if the animation has already
    // stopped.
    if (isSpawningSynth() && t.word(2) != 0) return;
    attackEnded();
}

void GeneralMachine::attackEnded() const {
    stopEnemy();
    strike();
    if (r().isKind(EnemyKind::Leaper)) {
        setFlag(kEnemyFlagRegrouping);
        faceStoredAngle(EnemyRecordLayout::kPlayerBearing);
        setState(EnemyAiState::Alerted);
        return;
    }
    const std::uint8_t c = range();
    // Relies on the range codes being ordered, with those beyond kRangeFar greater than it.
    if (c > kRangeFar) {
        if (path(kRoutineFindPathA)) {
            followPath();
        } else {
            idleFor(4);
        }
        return;
    }
    if (c == kRangeClose && closeInHeight() && lineToPlayer(kRoutineLineOfSightFar)) {
        attackAgain();
        return;
    }
    // Beyond near range a human prefers walking to shooting and attacks only if no path is found.
    // The other kinds below try the attack first.
    if (isHuman()) {
        if (c == kRangeNear && lineToPlayer(kRoutineLineOfSightNear)) {
            attackAgain();
        } else if (path(kRoutineFindPathA)) {
            followPath(30);
        } else if (lineToPlayer(kRoutineLineOfSightNear)) {
            attackAgain();
        } else {
            idleFor(4);
        }
        return;
    }
    if (lineToPlayer(kRoutineLineOfSightFar)) {
        attackAgain();
    } else if (path(kRoutineFindPathA)) {
        followPath(30);
    } else {
        idleFor(4);
    }
}

// Nothing happens until the hurt animation stops. A hatchling then regroups; others attack if they
// can, else look for a path, else idle.
void GeneralMachine::hurt() const {
    if (!signalled(kAnimationStopped)) return;
    stopEnemy();
    if (r().isKind(EnemyKind::Hatchling)) {
        setFlag(kEnemyFlagRegrouping);
        faceStoredAngle(EnemyRecordLayout::kPlayerBearing);
        setState(EnemyAiState::Alerted);
        return;
    }
    const std::uint8_t c = range();
    if (c <= kRangeFar && ((c == kRangeClose && closeInHeight()) || line())) {
        attackAgain();
    } else if (path(kRoutineFindPathC)) {
        followPath(60);
    } else {
        idleFor(8);
    }
}

void GeneralMachine::dying() const {
    // Death waits on a different stop signal from the one that ends attacking and hurt.
    if (!signalled(kAnimationStoppedOther)) return;
    setState(EnemyAiState::Dead);
    stopEnemy();
    slideOnDeathCell(false);
}

bool GeneralMachine::dead() const {
    const std::uint8_t kind = r().kind();
    // The kind test is a range, so it depends on the order of EnemyKind from Leaper to War. A
    // false result travels through runState and ends the tick.
    return settleCorpse(kind >= static_cast<std::uint8_t>(EnemyKind::Leaper) &&
                        kind <= static_cast<std::uint8_t>(EnemyKind::War));
}

void GeneralMachine::animationTail() const {
    // Idle and alerted enemies are not stepped here, nor is an animation that has signalled its
    // stop.
    if (signalled(kAnimationStopped | kAnimationStoppedOther) || state() < static_cast<std::uint8_t>(EnemyAiState::Moving)) {
        return;
    }
    const std::uint32_t before = r().programPosition();
    stepAnimation();
    if (signalled(kAnimationEvent)) {
        playSound(static_cast<std::uint32_t>(std::int32_t{r().soundEventId()}));
        return;
    }
    const std::uint16_t sequence = r().sequenceNumber();
    // A position lower than before the step means the cycle wrapped: going from 12 to 4 plays the
    // sound, 4 to 8 does not. An event sound in the same step takes precedence.
    if (r().isKind(EnemyKind::Dog) && sequence <= kDogLastWalkSequence && r().programPosition() < before) {
        playSound(sequence == 4 ? kDogWalkSoundSequenceFour : kDogWalkSound);
    }
}

}  // namespace

void runEnemyAI(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& chain, bool spawning) {
    GeneralMachine(mem, task, chain, spawning).tick();
}

}  // namespace morvath::original

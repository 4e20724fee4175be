/*
 * Carries out the single steps of an enemy's tick for the state machines: counting timers,
 * turning, moving, attacking, settling a corpse and closing the tick. An EnemyTask binds a task to
 * the enemy record that owns it, and its steps change that record in place. Bearings are stored
 * first, then turned toward or snapped to, and an attack or a new velocity follows once the
 * heading matches. Other routines are reached by id through the chain.
 */
#include "original/enemies/enemy_ai_steps.h"

#include "original/enemies/enemy_perception.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"

namespace morvath::original {

namespace {

// Cell shapes a dying body slides on, the low two bits giving the direction.
constexpr std::uint8_t kFirstSlideShape = 45;
constexpr std::uint8_t kLastSlideShape = 52;

}  // namespace

// r_ is built from task_.owner(), so task_ must stay declared before r_ in the class.
EnemyTask::EnemyTask(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& chain)
    : mem_(mem), task_(mem, task), r_(mem, task_.owner()), chain_(chain) {}

// Relies on the human kinds being numbered without a gap from Guard to Handler.
bool EnemyTask::isHuman() const {
    const std::uint8_t k = r_.kind();
    return k >= static_cast<std::uint8_t>(EnemyKind::Guard) && k <= static_cast<std::uint8_t>(EnemyKind::Handler);
}

bool EnemyTask::mayWake() const { return (mem_.read8(EnemyAiLayout::kWakeGate) & EnemyAiLayout::kWakeGateBit) != 0; }

// Only stores the bearing; the enemy does not turn yet. The mask turns the 4096 that
// bearingBetween can answer into 0.
void EnemyTask::facePlayerBearing() const {
    r_.setPlayerBearing(static_cast<std::uint16_t>(
        call(kRoutineBearingBetween, r_.address(), layout::kPlayerPosition) & 0xFFF));
}

// Each timer rests at 0 instead of wrapping round.
void EnemyTask::countDown(bool attackTimer) const {
    if (r_.recoveryTimer() != 0) r_.setRecoveryTimer(static_cast<std::uint16_t>(r_.recoveryTimer() - 1));
    if (r_.idleTimer() != 0) r_.setIdleTimer(static_cast<std::uint16_t>(r_.idleTimer() - 1));
    if (attackTimer && r_.attackTimer() != 0) r_.setAttackTimer(r_.attackTimer() - 1);
}

void EnemyTask::stopEnemy() const {
    r_.setVelocityX(0);
    // An upward speed is reversed, 128 becoming -128, so a leaping enemy comes down; a falling one
    // keeps its speed.
    if (r_.velocityY() > 0) r_.setVelocityY(static_cast<std::int16_t>(-r_.velocityY()));
    r_.setVelocityZ(0);
    r_.setMovement(0);
}

// `field` is the offset of a 16-bit angle in the record. Heading and wanted heading are set alike,
// so the enemy snaps round with no turn left to finish.
void EnemyTask::faceStoredAngle(std::uint32_t field) const {
    const std::uint16_t angle = mem_.read16(r_.address() + field);
    r_.setHeading(angle);
    r_.setWantedHeading(angle);
    r_.setHeadingOctant(headingOctant(angle));
    r_.setSpriteView(kViewRestart);
    updateFacing();
}

// Spreads the turn over calls and attacks only when it is complete, whereas attackAgain snaps
// round and attacks at once.
void EnemyTask::faceAndAttack() const {
    turnToward(r_.playerBearing());
    updateFacing();
    if (r_.heading() == r_.wantedHeading()) alert();
}

void EnemyTask::attackAgain() const {
    faceStoredAngle(EnemyRecordLayout::kPlayerBearing);
    alert();
}

void EnemyTask::followPath() const {
    faceStoredAngle(EnemyRecordLayout::kTargetBearing);
    setState(EnemyAiState::Moving);
}

void EnemyTask::followPath(std::uint32_t attackTimer) const {
    r_.setAttackTimer(attackTimer);
    followPath();
}

void EnemyTask::idleFor(std::uint16_t idle) const {
    faceStoredAngle(EnemyRecordLayout::kPlayerBearing);
    setState(EnemyAiState::Idle);
    r_.setIdleTimer(idle);
}

void EnemyTask::headForTargetPoint(bool needLine) const {
    r_.setTargetBearing(static_cast<std::uint16_t>(
        call(kRoutineBearingBetween, r_.address(), r_.address() + EnemyRecordLayout::kTargetX) & 0xFFF));
    turnToward(r_.targetBearing());
    updateFacing();
    // While the turn is unfinished the velocity stays as it was; the line test and the new
    // velocity wait for the final heading.
    if (r_.heading() != r_.wantedHeading()) return;
    if (needLine && !ask(kRoutineLineOfSightFar, r_.address(), r_.targetBearing(), r_.targetDistance())) {
        stopEnemy();
        setState(EnemyAiState::Idle);
        r_.setIdleTimer(8);
        return;
    }
    setHeadingVelocity(r_.heading(), r_.speed());
}

// The record ends up on the free list and its task is removed, so a caller must not go on using
// either as this enemy's.
void EnemyTask::releaseEnemy() const {
    unlinkActiveEnemy(mem_, r_.address());
    pushFreeEnemy(mem_, r_.address());
    call(kRoutineTaskRemove, task_.address());
}

void EnemyTask::advanceTaskCursor() const { mem_.write32(layout::kTaskCursor, task_.next()); }

void EnemyTask::finishAiTick() const {
    // A stopped animation is not stepped and plays no event sound, but the tick end and the cursor
    // step below still run.
    if (!signalled(kAnimationStopped | kAnimationStoppedOther)) {
        stepAnimation();
        if (signalled(kAnimationEvent)) playSound(static_cast<std::uint32_t>(std::int32_t{r_.soundEventId()}));
    }
    call(kRoutineEnemyTickEnd, r_.address());
    advanceTaskCursor();
}

std::uint8_t EnemyTask::cellShape() const { return mem_.read8(r_.cell() + GridCellLayout::kType); }
void EnemyTask::setCellShape(std::uint8_t shape) const { mem_.write8(r_.cell() + GridCellLayout::kType, shape); }

bool EnemyTask::cellClosedOver() const {
    // The subtraction is signed, so a floor above the ceiling counts as closed too. A ceiling of
    // 10 over a floor of 7 leaves 3, which is closed; 4 is still open.
    const std::int32_t headroom =
        std::int32_t{mem_.read8(r_.cell() + GridCellLayout::kCeiling)} - mem_.read8(r_.cell() + GridCellLayout::kFloor);
    return cellShape() == cell_type::kClosingCeiling && headroom < 4;
}

// Answers false when the closing cell has taken the body and the enemy is released, true while the
// corpse remains.
bool EnemyTask::settleCorpse(bool mayLeaveAcid) const {
    if (cellClosedOver()) {
        releaseEnemy();
        return false;
    }
    const std::uint8_t shape = cellShape();
    // Cells from this shape on leave the body's velocity alone and get no acid.
    if (shape >= cell_type::kNoHeightTestsFrom) return true;
    stopEnemy();
    if (call(kRoutineReadDifficulty) != 0 && mayLeaveAcid && shape == cell_type::kOpen) setCellShape(kCorpseAcidShape);
    return true;
}

void EnemyTask::slideOnDeathCell(bool clearOther) const {
    const std::uint8_t c = cellShape();
    if (c < kFirstSlideShape || c > kLastSlideShape) return;
    const std::int16_t s = r_.speed();
    const auto minus = static_cast<std::int16_t>(-s);
    // Shape 45 gives 1 and slides toward -z, 46 toward +x, 47 toward -x, 48 toward +z; 49 to 52
    // repeat this order.
    switch (c & 3) {
        case 0: r_.setVelocityZ(s); break;
        case 1: r_.setVelocityZ(minus); break;
        case 2: r_.setVelocityX(s); break;
        default: r_.setVelocityX(minus); break;
    }
    if (!clearOther) return;
    // Directions 0 and 1 run along z, so x is the axis to clear, and the other way round for 2 and
    // 3.
    if ((c & 3) < 2) {
        r_.setVelocityX(0);
    } else {
        r_.setVelocityZ(0);
    }
}

}  // namespace morvath::original

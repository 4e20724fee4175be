#pragma once
// One tick of one enemy task, as the four state machines see it: the task, its record and the
// chain they call through, with the small steps they all share (stopping, facing, attacking,
// releasing the record, moving the task walk on) and the perception questions they ask by id.

#include <cstdint>

#include "original/animation/animation_state.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_pool.h"
#include "original/enemies/enemy_record.h"
#include "original/enemies/enemy_state_machines.h"
#include "original/enemies/spawn_entry.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath::original {

// Heights within which an enemy may attack the player straight away.
inline constexpr std::uint32_t kCloseHeight = 1536;

// Entry n of the level's installed spawn table, and the table's entry count.
inline SpawnEntry installedSpawnEntry(PlayerControlMemory mem, std::uint32_t n) {
    return SpawnEntry(mem, mem.read32(EnemyPoolLayout::kSpawnTable) + SpawnEntryLayout::kSize * n);
}
inline std::uint32_t installedSpawnCount(PlayerControlMemory mem) { return mem.read16(EnemyPoolLayout::kSpawnCount); }

class EnemyTask {
public:
    EnemyTask(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& chain);

    PlayerControlMemory mem() const { return mem_; }
    const TaskRecord& task() const { return task_; }
    const EnemyRecord& r() const { return r_; }
    const OriginalHook& chain() const { return chain_; }

    PlayerControlResult call(std::uint32_t routine, std::uint32_t a0 = 0, std::uint32_t a1 = 0,
                             std::uint32_t a2 = 0) const {
        PlayerControlMemory view = mem_;
        return chain_(view, routine, a0, a1, a2);
    }
    bool ask(std::uint32_t routine, std::uint32_t a0 = 0, std::uint32_t a1 = 0, std::uint32_t a2 = 0) const {
        return call(routine, a0, a1, a2) != 0;
    }

    // State and signals.
    std::uint8_t state() const { return r_.aiState(); }
    void setState(EnemyAiState s) const { r_.setAiState(s); }
    std::uint8_t range() const { return r_.playerRangeClass(); }
    bool signalled(std::uint8_t bits) const { return (r_.animationFlags() & bits) != 0; }
    bool hasFlag(std::uint8_t bit) const { return (r_.flags() & bit) != 0; }
    void setFlag(std::uint8_t bit) const { r_.setFlags(r_.flags() | bit); }
    void clearFlag(std::uint8_t bit) const { r_.setFlags(r_.flags() & ~bit); }
    bool isHuman() const;
    bool closeInHeight() const { return r_.playerDeltaY() <= kCloseHeight; }
    bool mayWake() const;
    std::uint32_t phase() const { return task_.word(1); }
    void setPhase(std::uint32_t p) const { task_.setWord(1, p); }

    // Perception, through the chain.
    bool hears() const { return ask(kRoutineEnemyHearsPlayer, r_.address()); }
    bool sees() const { return ask(kRoutineEnemySeesPlayer, r_.address()); }
    // A clear line toward the player (over its distance) through routine 0x31D30 or 0x32500.
    bool lineToPlayer(std::uint32_t routine) const {
        return ask(routine, r_.address(), r_.playerBearing(), r_.playerDistance());
    }
    // The kind's own line: the near one for humans, the far one for the creatures.
    bool line() const { return lineToPlayer(isHuman() ? kRoutineLineOfSightNear : kRoutineLineOfSightFar); }
    bool path(std::uint32_t routine) const { return ask(routine, r_.address()); }

    // Actions, through the chain.
    void move() const { call(kRoutineMoveEnemy, r_.address()); }
    void measurePlayer() const { call(kRoutineMeasurePlayerRange, r_.address()); }
    void measureTarget() const { call(kRoutineMeasureTargetRange, r_.address()); }
    void facePlayerBearing() const;  // +84 = the bearing to the player
    void turnToward(std::uint16_t heading) const { call(kRoutineTurnEnemyToward, r_.address(), heading); }
    void updateFacing() const { call(kRoutineUpdateEnemyFacing, r_.address()); }
    void startSequence(std::uint16_t n) const { call(kRoutineStartAnimationSequence, r_.address(), n); }
    void stepAnimation() const { call(kRoutineStepAnimation, r_.animation().address()); }
    void setHeadingVelocity(std::uint16_t heading, std::int16_t speed) const {
        call(kRoutineSetHeadingVelocity, r_.address(), heading, static_cast<std::uint16_t>(speed));
    }
    void alert() const { call(kRoutineAlertEnemy, task_.address(), r_.address()); }
    void strike() const { call(kRoutineEnemyStrike, r_.address()); }
    void playSound(std::uint32_t sound) const { call(kRoutinePlaySoundAtObject, sound, r_.address()); }

    // The shared steps.
    void countDown(bool attackTimer) const;  // +78, +82 (and +104) by one when not 0
    void stopEnemy() const;
    void faceStoredAngle(std::uint32_t field) const;  // +84 the player, +86 the target point
    void faceAndAttack() const;
    // After an attack or a hit: face the player and attack again; face the target point the path
    // search set and move to it (with a new attack timer when one is given); or face the player
    // and idle for `idle` ticks.
    void attackAgain() const;
    void followPath() const;
    void followPath(std::uint32_t attackTimer) const;
    void idleFor(std::uint16_t idle) const;
    // Moving to the target point: aim at it and turn; once faced, go at the kind's speed, or, when
    // `needLine` and the far line to it is blocked, stop and idle for 8 ticks.
    void headForTargetPoint(bool needLine) const;
    void releaseEnemy() const;
    void advanceTaskCursor() const;
    void finishAiTick() const;  // the special kinds' tail
    // The dead body's cell: its shape code and whether a closing ceiling has come down on it.
    std::uint8_t cellShape() const;
    void setCellShape(std::uint8_t shape) const;
    bool cellClosedOver() const;
    // The dead body's tick: released under a closed ceiling (returns false: the tick ends at once);
    // on a cell with height tests stopped, and, on the harder levels, an open cell turned to acid
    // where `mayLeaveAcid`.
    bool settleCorpse(bool mayLeaveAcid) const;
    // A dying body on a slide cell (shapes 45..52) slides along it at its speed; `clearOther`
    // also stops it on the other axis.
    void slideOnDeathCell(bool clearOther) const;

private:
    PlayerControlMemory mem_;
    TaskRecord task_;
    EnemyRecord r_;
    const OriginalHook& chain_;
};

}  // namespace morvath::original

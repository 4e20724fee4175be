/*
 * Measures how far and in which direction the player or a target point lies from an enemy, and
 * turns that into attacks, ceiling drops, spawns and player damage. The measuring routines store
 * axis differences, distance and range class in the enemy's record; alertEnemy and enemyStrike act
 * on the stored class, so it has to be measured before they run. EnemyAiLayer puts all of this
 * behind routine ids: plain routines go to a table of natives, task routines run over a chain
 * built for them. Animation, spawning, line of sight and damage are requested by id through the
 * chain passed in.
 */
#include "original/enemies/enemy_ai.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>

#include "original/enemies/enemy_ai_steps.h"
#include "original/enemies/enemy_kinds.h"
#include "original/enemies/enemy_perception.h"
#include "original/enemies/enemy_record.h"
#include "original/enemies/enemy_runtime.h"
#include "original/enemies/enemy_state_machines.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath::original {
namespace {

PlayerControlResult bearingBetweenNative(const HookCall& c) { return bearingBetween(c.mem, c.a0, c.a1); }
// Only the low 16 bits of a1 count, so 0xFFFF arrives as kNoSequence and the enemy drops without a
// new animation.
PlayerControlResult dropFromCeilingNative(const HookCall& c) {
    dropFromCeiling(c.mem, c.a0, static_cast<std::uint16_t>(c.a1), c.chain);
    return 0;
}
// The low byte of a0 is read as signed: 0xFF lowers the counter by 1 instead of raising it by 255.
PlayerControlResult advanceSpawnCounterNative(const HookCall& c) {
    advanceSpawnCounter(c.mem, static_cast<std::int8_t>(c.a0 & 0xFF), static_cast<std::uint8_t>(c.a1), c.chain);
    return 0;
}
PlayerControlResult horizontalDistanceNative(const HookCall& c) { return horizontalDistance(c.mem, c.a0, c.a1); }
PlayerControlResult measurePlayerRangeNative(const HookCall& c) {
    measurePlayerRange(c.mem, c.a0);
    return 0;
}
PlayerControlResult measureTargetRangeNative(const HookCall& c) {
    measureTargetRange(c.mem, c.a0);
    return 0;
}
PlayerControlResult alertEnemyNative(const HookCall& c) {
    alertEnemy(c.mem, c.a0, c.a1, c.chain);
    return 0;
}
PlayerControlResult enemyStrikeNative(const HookCall& c) {
    enemyStrike(c.mem, c.a0, c.chain);
    return 0;
}
PlayerControlResult integerSquareRootNative(const HookCall& c) { return integerSquareRoot(c.mem, c.a0); }

// withEnemyAI answers these ids with the natives over its `next`...
constexpr HookEntry kEnemyAiRoutines[] = {
    {kRoutineBearingBetween, bearingBetweenNative},
    {kRoutineDropFromCeiling, dropFromCeilingNative},
    {kRoutineAdvanceSpawnCounter, advanceSpawnCounterNative},
    {kRoutineHorizontalDistance, horizontalDistanceNative},
    {kRoutineMeasurePlayerRange, measurePlayerRangeNative},
    {kRoutineMeasureTargetRange, measureTargetRangeNative},
    {kRoutineAlertEnemy, alertEnemyNative},
    {kRoutineEnemyStrike, enemyStrikeNative},
    {kRoutineIntegerSquareRoot, integerSquareRootNative},
};
// ...and these task routines (a0 = the task) over the chain in its shared slot.
constexpr std::uint32_t kEnemyTaskRoutines[] = {
    kRoutineRunEnemyAI, kRoutineRunEggAI, kRoutineRunQueenAI, kRoutineRunColonistAI,
};

bool isTaskRoutine(std::uint32_t routine) {
    return std::find(std::begin(kEnemyTaskRoutines), std::end(kEnemyTaskRoutines), routine) !=
           std::end(kEnemyTaskRoutines);
}

// Answers a routine id in one of two ways: through natives_, or, for the task routines, through
// the chain in slot_. The constructor leaves the slot empty on purpose, because filling it there
// would construct another layer, which would fill its own slot, and so on without end. Copies of
// the layer share one slot through the shared_ptr.
class EnemyAiLayer {
public:
    EnemyAiLayer(const OriginalHook& next, bool spawning)
        : natives_(kEnemyAiRoutines, next), next_(next), slot_(std::make_shared<OriginalHook>()), spawning_(spawning) {}

    PlayerControlResult operator()(PlayerControlMemory& mem, std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                                   std::uint32_t a2) const {
        if (!isTaskRoutine(routine)) return natives_(mem, routine, a0, a1, a2);
        return runTask(mem, routine, a0);
    }

private:
    // Kept out of the call above, the path every other routine takes through this layer.
    [[gnu::noinline]] PlayerControlResult runTask(PlayerControlMemory& mem, std::uint32_t routine,
                                                  std::uint32_t a0) const {
        const OriginalHook& chain = taskChain();
        switch (routine) {
            case kRoutineRunEnemyAI: runEnemyAI(mem, a0, chain, spawning_); break;
            case kRoutineRunEggAI: runEggAI(mem, a0, chain); break;
            case kRoutineRunQueenAI: runQueenAI(mem, a0, chain); break;
            // The default stands for the colonist routine, as isTaskRoutine lets just the four
            // listed ids through. An id added to kEnemyTaskRoutines needs its own case here, or it
            // would run the colonist's AI.
            default: runColonistAI(mem, a0, chain); break;
        }
        return 0;
    }

    // The task routines call this layer's routines by id: they run over a second copy of the
    // layer (with a slot of its own, which stays empty) over the enemy runtime over `next`.
    const OriginalHook& taskChain() const {
        // The slot is filled once and then reused. The inner layer gets the same spawning_ value,
        // so both copies agree on it.
        if (!*slot_) *slot_ = withEnemyAI(withEnemyRuntime(next_), spawning_);
        return *slot_;
    }

    HookLayer natives_;
    OriginalHook next_;
    std::shared_ptr<OriginalHook> slot_;
    bool spawning_;
};

// The difference wraps at 16 bits: from 30000 to -30000 it is 5536, not 60000. The absolute value
// is taken in 32 bits, so a difference of -32768 gives 32768 without overflowing.
std::uint32_t absDifference(PlayerControlMemory mem, std::uint32_t a, std::uint32_t b) {
    // The console subtracts the i16 coordinates in 16 bits.
    const auto d = static_cast<std::int16_t>(mem.read16(b) - mem.read16(a));
    return static_cast<std::uint32_t>(std::abs(std::int32_t{d}));
}

// Writes the three axis differences as 32-bit words from `deltas` on, then the x/z distance and
// its class. The y difference is stored but does not enter the distance, so an enemy straight
// above the player still counts as close. `point` needs the same layout as the start of a record:
// i16 x, y, z.
void measureRange(PlayerControlMemory mem, std::uint32_t record, std::uint32_t point, std::uint32_t deltas,
                  std::uint32_t distanceField, std::uint32_t classField) {
    using L = EnemyRecordLayout;
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
        mem.write32(record + deltas + 4 * axis, absDifference(mem, record + 2 * axis, point + 2 * axis));
    }
    const std::uint32_t d = horizontalDistance(mem, point, record);
    mem.write32(record + distanceField, d);
    mem.write8(record + classField,
               rangeClass(d, mem.readI16(record + L::kNearRange), mem.readI16(record + L::kFarRange)));
}

bool leaperHoldsPlayer(PlayerControlMemory mem) {
    return (mem.read8(EnemyAiLayout::kLeaperHoldsPlayer) & EnemyAiLayout::kLeaperHoldsPlayerBit) != 0;
}

// Shared by every alert: HookCall-style calls over `chain`.
struct Alert {
    PlayerControlMemory mem;
    const OriginalHook& chain;
    EnemyRecord r;

    PlayerControlResult call(std::uint32_t routine, std::uint32_t a0 = 0, std::uint32_t a1 = 0,
                             std::uint32_t a2 = 0) const {
        // The chain takes the memory view by non-const reference, so this const method hands it a
        // local copy.
        PlayerControlMemory view = mem;
        return chain(view, routine, a0, a1, a2);
    }
    void sequence(std::uint16_t n) const { call(kRoutineStartAnimationSequence, r.address(), n); }
    // Jumps along the heading; a standing jump gets an upward speed.
    void leap(std::int16_t speed, std::uint16_t n) const {
        // setHeadingVelocity leaves the vertical speed alone, so the test below still sees the
        // enemy's own: one already rising or falling keeps its speed, and 0 becomes kLeapRise.
        call(kRoutineSetHeadingVelocity, r.address(), r.heading(), static_cast<std::uint16_t>(speed));
        sequence(n);
        if (r.velocityY() == 0) r.setVelocityY(kLeapRise);
    }
    void mirror() const { r.setAnimationFlags(r.animationFlags() | kAnimationMirrored); }

    static constexpr std::int16_t kLeapRise = 128;
};

// The LEAPER grips the player: its task now runs the latched routine.
void latchOn(PlayerControlMemory mem, std::uint32_t task, const EnemyRecord& r) {
    // From here on the task no longer runs the normal enemy routine, which is why alertEnemy
    // returns at once after this call.
    const TaskRecord t(mem, task);
    t.setRoutine(kRoutineRunLatchedLeaper);
    t.setWord(1, 64);
    // Only bit 0 is set and the byte's other bits are kept. While it is set, leaperHoldsPlayer
    // makes alertEnemy choose the leap for any other LEAPER, so two cannot latch on together.
    mem.write8(EnemyAiLayout::kLeaperHoldsPlayer,
               mem.read8(EnemyAiLayout::kLeaperHoldsPlayer) | EnemyAiLayout::kLeaperHoldsPlayerBit);
    t.setWord(2, 0);
    // The LEAPER leaves the grid cell it stood in, so the cell no longer names an occupant.
    mem.write8(r.cell() + GridCellLayout::kOccupant, 0);
}

// `close` applies to range classes 0 and 1, `far` to class 2; `damageType` is passed on just with
// the hits that kick the player.
struct StrikeDamage {
    std::uint32_t close, far, damageType;
};

}  // namespace

std::uint32_t integerSquareRoot(PlayerControlMemory mem, std::uint32_t v) {
    // v is quartered until it is below 256: k quarterings, k the half (rounded up) of its bits past 8.
    const auto bits = static_cast<std::uint32_t>(std::bit_width(v));
    // For v = 1,000,000 (20 bits) k is 6, so the index is 1,000,000 >> 12 = 244 and the entry is
    // shifted left by 6. Values up to 255 have k = 0 and index the table directly.
    const std::uint32_t k = bits > 8 ? (bits - 7) / 2 : 0;
    v >>= 2 * k;
    return std::uint32_t{mem.read16(layout::kSquareRootTable + 2 * v)} << k;
}

std::uint32_t horizontalDistance(PlayerControlMemory mem, std::uint32_t a, std::uint32_t b) {
    const std::uint32_t dx = absDifference(mem, a, b);
    const std::uint32_t dz = absDifference(mem, a + 4, b + 4);
    // The limit also keeps the sum of squares within 32 bits: 2 × 0x3FFF² is about 537 million.
    // The division then takes out the root's factor of 1024.
    if (dx > 0x3FFF || dz > 0x3FFF) return kUnmeasuredDistance;
    return integerSquareRoot(mem, dx * dx + dz * dz) / 1024;
}

std::uint32_t bearingBetween(PlayerControlMemory mem, std::uint32_t from, std::uint32_t to) {
    static constexpr std::uint32_t kLastTableEntry = 723;
    std::uint32_t dx = absDifference(mem, from, to);
    std::uint32_t dz = absDifference(mem, from + 4, to + 4);
    const std::uint32_t m = std::max(dx, dz);
    // Scaling both differences alike keeps the angle. Large ones are reduced so that their squares
    // fit in 32 bits, small ones enlarged so that the whole-number root loses less precision.
    if (m >= 16385) {
        dx >>= 2;
        dz >>= 2;
    } else if (m < 1024) {
        dx <<= 2;
        dz <<= 2;
    }
    const std::uint32_t v = integerSquareRoot(mem, dx * dx + dz * dz);
    // A root below 2 (2048 / 1024) means the points practically coincide. Leaving here also keeps
    // `unit` from being 0 in the divisions below.
    if (v < 2048) return 0;
    const std::uint32_t unit = v >> 10;
    const auto angle = [mem](std::uint32_t i) {
        return static_cast<std::int32_t>(mem.readI16(layout::kArctangentTable + 2 * i));
    };
    // q is dx over the distance, scaled by 1024. The table serves angles up to an eighth of a
    // turn, where that ratio reaches about 724; beyond it the angle is a quarter turn (1024) less
    // the one found from dz. With unit = 5000, dx = 3000 gives q = 614 and is looked up directly,
    // while dx = 4000 gives 819 and goes through dz.
    const std::uint32_t q = dx * 1024 / unit;
    const std::int32_t a = q <= kLastTableEntry ? angle(q) : 1024 - angle(std::min(dz * 1024 / unit, kLastTableEntry));
    const bool towardPlusZ = mem.readI16(to + 4) > mem.readI16(from + 4);
    const bool towardPlusX = mem.readI16(to) > mem.readI16(from);
    // The angle so far lies within one quarter turn. It is mirrored at 2048 for a point toward +z,
    // then at 4096 for one not toward +x: a = 300 toward +z and -x becomes 1748, then 2348.
    const std::int32_t b = towardPlusZ ? 2048 - a : a;
    return static_cast<std::uint32_t>(towardPlusX ? b : 4096 - b);
}

std::uint8_t rangeClass(std::uint32_t distance, std::int16_t nearRange, std::int16_t farRange) {
    // The signed 64-bit copy lets the distance be compared with the i16 thresholds without turning
    // a negative one into a huge unsigned number. The order of the tests matters: with thresholds
    // 2000 and 6000, 900 is close, 1500 near, 5000 far, 9000 distant and 0x4000 out of reach.
    const auto d = static_cast<std::int64_t>(distance);
    if (d < 1024) return kRangeClose;
    if (d < nearRange) return kRangeNear;
    if (d < farRange) return kRangeFar;
    if (d > 0x3FFF) return kRangeOutOfReach;
    return kRangeDistant;
}

void measurePlayerRange(PlayerControlMemory mem, std::uint32_t record) {
    using L = EnemyRecordLayout;
    measureRange(mem, record, layout::kPlayerPosition, L::kPlayerDeltaX, L::kPlayerDistance, L::kPlayerRangeClass);
}

void measureTargetRange(PlayerControlMemory mem, std::uint32_t record) {
    using L = EnemyRecordLayout;
    measureRange(mem, record, record + L::kTargetX, L::kTargetDeltaX, L::kTargetDistance, L::kTargetRangeClass);
}

void advanceSpawnCounter(PlayerControlMemory mem, std::int8_t amount, std::uint8_t entry, const OriginalHook& chain) {
    const SpawnEntry e = installedSpawnEntry(mem, entry);
    // Only a rise stops here. An amount of 0 at the target falls through and spawns the entry
    // again, while -1 at a target of 5 leaves the counter at 4 and spawns nothing.
    if (amount > 0 && e.counter() == e.target()) return;
    // Both are taken as signed bytes; a sum below 0 reads as a huge unsigned one and jumps to the target.
    const std::int32_t t = std::int32_t{amount} + static_cast<std::int8_t>(e.counter());
    e.setCounter(static_cast<std::uint32_t>(t) < e.target() ? static_cast<std::uint8_t>(t) : e.target());
    if (e.counter() == e.target()) {
        PlayerControlMemory view = mem;
        chain(view, kRoutineSpawnEnemyRecord, entry, 0, 0);
    }
}

void dropFromCeiling(PlayerControlMemory mem, std::uint32_t record, std::uint16_t sequence, const OriginalHook& chain) {
    const EnemyRecord r(mem, record);
    EnemyKind floorKind;
    if (r.isKind(EnemyKind::WarCeil)) {
        floorKind = EnemyKind::War;
    } else if (r.isKind(EnemyKind::DogCeil)) {
        floorKind = EnemyKind::Dog;
    } else {
        return;
    }
    // The lookup result is dereferenced unchecked, so the kind table must have entries for WAR and
    // DOG.
    const EnemyKindInfo& info = *enemyKindInfo(static_cast<std::uint8_t>(floorKind));
    r.setKind(floorKind);
    // The floor kind's table has to be in place before the sequence starts below, since the
    // sequence number is an index into the enemy's own table.
    r.setSequenceTable(info.sequenceTable);
    r.setHalfWidthX(256);
    r.setBodyHeight(768);
    r.setHalfWidthZ(256);
    r.setFlags(r.flags() & ~kEnemyFlagCeiling);
    if (sequence != kNoSequence) {
        PlayerControlMemory view = mem;
        chain(view, kRoutineStartAnimationSequence, record, sequence, 0);
    }
}

void alertEnemy(PlayerControlMemory mem, std::uint32_t task, std::uint32_t record, const OriginalHook& chain) {
    const EnemyRecord r(mem, record);
    const Alert alert{mem, chain, r};
    r.setAttackTimer(60);
    // This is the default outcome; the QUEEN and the ceiling kinds replace the state below when
    // they hold back.
    r.setAiState(EnemyAiState::Attacking);
    const std::uint8_t range = r.playerRangeClass();
    const bool near = range <= kRangeNear;
    switch (static_cast<EnemyKind>(r.kind())) {
        case EnemyKind::Leaper:
            // The latch routine comes last in the condition, so it is called only for a close
            // LEAPER, at most 1536 away in height, while no other holds the player. If it answers
            // 0 in its low 16 bits, the LEAPER leaps instead.
            if (range == kRangeClose && r.playerDeltaY() <= 1536 && !leaperHoldsPlayer(mem) &&
                (alert.call(kRoutineLatchLeaper, record) & 0xFFFF) != 0) {
                latchOn(mem, task, r);
                return;
            }
            alert.leap(96, 10);
            return;
        case EnemyKind::Hatchling: alert.leap(64, 12); return;
        case EnemyKind::Runner: alert.sequence(12); return;
        case EnemyKind::Dog: alert.sequence(near ? 10 : 11); return;
        case EnemyKind::War: alert.sequence(near ? 11 : 12); return;
        case EnemyKind::Queen: {
            // Picks 2 and 3 both play sequence 14, 3 with the mirrored flag, at any range. Picks 0
            // and 1 play 12 and 11 at once when near; farther away a second random number decides
            // between attacking and waiting.
            const std::uint32_t pick = nextRandom(mem) & 3;
            if (near || pick >= 2) {
                alert.sequence(pick == 0 ? 12 : pick == 1 ? 11 : 14);
                if (pick == 3) alert.mirror();
                return;
            }
            if ((nextRandom(mem) & 1) == 0) {
                r.setAiState(EnemyAiState::Alerted);  // waits a round before attacking
                return;
            }
            alert.sequence(pick == 0 ? 12 : 11);
            return;
        }
        case EnemyKind::WarCeil:
        case EnemyKind::DogCeil:
            if (near) {
                // The state stays attacking after the drop. The sequence number is chosen before
                // the call, while the record still holds the ceiling kind.
                dropFromCeiling(mem, record, r.isKind(EnemyKind::WarCeil) ? 9 : 8, chain);
            } else {
                r.setAiState(EnemyAiState::Idle);
                r.setIdleTimer(2);
            }
            return;
        case EnemyKind::Guard:
        case EnemyKind::Soldier: alert.sequence(9); return;
        case EnemyKind::Synth: alert.sequence(10); return;
        case EnemyKind::Handler:
            // A near HANDLER draws no random number. Farther away, 3 of the 8 possible values give
            // sequence 11, and the other 5 set the alternate attack flag and play 10.
            if (near || (nextRandom(mem) & 7) < 3) {
                alert.sequence(11);
            } else {
                r.setFlags(r.flags() | kEnemyFlagAlternateAttack);
                alert.sequence(10);
            }
            return;
        default: return;
    }
}

void enemyStrike(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& chain) {
    const EnemyRecord r(mem, record);
    const std::uint8_t kind = r.kind();
    // This check also bounds the index into kDamage, whose rows must follow the numbering of the
    // kinds from LEAPER to QUEEN.
    if (kind < static_cast<std::uint8_t>(EnemyKind::Leaper) || kind > static_cast<std::uint8_t>(EnemyKind::Queen)) return;
    const std::uint8_t range = r.playerRangeClass();
    if (range > kRangeFar || enemySeesPlayer(mem, record) == 0) return;
    PlayerControlMemory view = mem;
    // A close enemy skips the line-of-sight test; near and far ones need a non-zero answer along
    // their stored bearing and distance.
    if (range != kRangeClose && chain(view, kRoutineLineOfSightFar, record, r.playerBearing(), r.playerDistance()) == 0) {
        return;
    }
    static constexpr StrikeDamage kDamage[] = {
        {5, 1, 0},    // LEAPER
        {5, 1, 0},    // HATCHLING
        {10, 5, 1},   // RUNNER
        {10, 5, 1},   // DOG
        {15, 10, 0},  // WAR
        {25, 15, 2},  // QUEEN
    };
    const StrikeDamage& d = kDamage[kind - static_cast<std::uint8_t>(EnemyKind::Leaper)];
    // A RUNNER in class 0 or 1 deals 10, in class 2 only 5.
    const std::uint32_t amount = range == kRangeFar ? d.far : d.close;
    if (kind <= static_cast<std::uint8_t>(EnemyKind::Hatchling)) {
        chain(view, kRoutineApplyPlayerDamageMarked, amount, 4, 0);
    } else {
        // The XOR turns the 12-bit heading by half a turn, as setHeadingVelocity does for motion:
        // 0x300 becomes 0xB00.
        chain(view, kRoutineApplyPlayerDamageWithKick, amount, (r.heading() & 0xFFFu) ^ 0x800u, d.damageType);
    }
}

OriginalHook withEnemyAI(const OriginalHook& next, bool spawning) { return EnemyAiLayer(next, spawning); }

}  // namespace morvath::original

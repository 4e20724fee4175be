// The enemy half of a simulation step: shot tracers age, the console game's task list is walked
// and every enemy task stepped, with the program's own rules around the console routines (allies
// and the creatures that attack them, the Queen held on her throne, leaper pounces and leaps,
// hazards, enemies stuck in arenas), then corpse acid. Also the player-damage entry and the
// instant aimed shot.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

#include "enemies/kelvarin_enemies.h"
#include "original/animation/animation_state.h"
#include "original/combat/combat_routines.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_perception.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/player/carried_loot.h"
#include "original/projectiles/projectile_impacts.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath {

using namespace original;

namespace {

constexpr double kTracerSpeed = 768;             // a tracer's head moves this far a tick
constexpr std::uint32_t kTaskWalkLimit = 256;    // the task pool's size: a longer list is cut
constexpr std::uint32_t kPoolEnd = layout::kEnemyPool + EnemyRecordLayout::kPoolCount * EnemyRecordLayout::kSize;

// A LEAPER springs at the player from close by (the pounce) or from above (the leap).
constexpr double kPounceReach = 768;
constexpr std::int32_t kPounceHeight = 1024;  // either way
constexpr std::uint8_t kPounceLastState = 6;
constexpr std::int32_t kLeapLowest = 257;     // the leaper stands at least this far above the player
constexpr std::int32_t kLeapHighest = 4096;
constexpr double kLeapNearest = 256;          // horizontal distance: above this, up to kLeapFarthest
constexpr double kLeapFarthest = 2048;
constexpr std::uint8_t kLeapLastState = 4;
constexpr std::uint8_t kEnemyFlagSpring = 0x04;  // cleared when the leaper springs

// Enemies stuck in an arena: this many ticks in states 2..4 trying to move without moving.
constexpr std::uint8_t kStuckThreshold = 10;
constexpr std::uint8_t kStuckFirstState = 2;
constexpr std::uint8_t kStuckLastState = 4;
constexpr std::uint32_t kUnstuckAttackTimer = 30;

// The held enemy (the Queen on her throne).
constexpr std::uint16_t kHeldRoarSequence = 9;
constexpr std::int16_t kHeldIdleSequence = 8;
constexpr std::uint16_t kHeldRest = 128;
constexpr std::int32_t kHeldSightHeight = 1024;
constexpr std::uint8_t kHeldSightClass = 2;

// Corpse acid.
constexpr std::int32_t kAcidHeight = 128;
constexpr std::uint32_t kAcidDamageType = 5;

// The instant aimed shot.
constexpr std::uint32_t kAimCooldown = 6;
constexpr std::uint16_t kAimNoise = 20;
constexpr double kAimNearest = 16;
constexpr double kAimNone = 1e9;
constexpr double kAimMinimumCone = 200;
constexpr double kAimEyeHeight = 768;
constexpr std::int32_t kAimMinimumHeight = 256;
constexpr std::int32_t kAimMargin = 64;
constexpr std::int16_t kAimDamage = 32;

constexpr std::uint8_t kFirstCreature = 1;
constexpr std::uint8_t kLastCreature = 9;
constexpr std::uint8_t kLastLivingState = 6;

// Tests the range only, so an address in the middle of a record passes as well.
bool inEnemyPool(std::uint32_t address) { return address >= layout::kEnemyPool && address < kPoolEnd; }

bool isStateMachine(std::uint32_t routine) {
    return routine == kRoutineRunEnemyAI || routine == kRoutineRunEggAI || routine == kRoutineRunQueenAI ||
           routine == kRoutineRunColonistAI;
}

// Clearing the two low bits maps kinds 16 to 19 onto 16, so one comparison covers all four hazard
// kinds.
bool isHazardKind(std::uint8_t kind) { return (kind & 0xFC) == static_cast<std::uint8_t>(EnemyKind::HazardFirst); }

bool animationRuns(const EnemyRecord& r) {
    return r.animation().frameRecord() != 0 && !r.animation().hasFlag(kAnimationStopped | kAnimationStoppedOther);
}

double acidRadius(std::uint8_t kind) {
    switch (kind) {
        case 2:
        case 3: return 192;
        case 7: return 640;
        default: return 320;
    }
}

PlayerPosition imagePlayerPosition(PlayerControlMemory mem) {
    return {mem.readI16(layout::kPlayerPosition), mem.readI16(layout::kPlayerPosition + 2),
            mem.readI16(layout::kPlayerPosition + 4)};
}

void writePlayerPosition(PlayerControlMemory mem, const PlayerPosition& p) {
    mem.write16(layout::kPlayerPosition, static_cast<std::uint16_t>(p.x));
    mem.write16(layout::kPlayerPosition + 2, static_cast<std::uint16_t>(p.y));
    mem.write16(layout::kPlayerPosition + 4, static_cast<std::uint16_t>(p.z));
}

struct RecordPosition {
    std::int16_t x, y, z;
    bool operator==(const RecordPosition&) const = default;
};
RecordPosition positionOf(const EnemyRecord& r) { return {r.x(), r.y(), r.z()}; }

// Runs its function when the scope ends, also when an exception leaves it.
template <typename F>
class AtScopeEnd {
public:
    explicit AtScopeEnd(F f) : f_(std::move(f)) {}
    // Destructors are noexcept by default, so an exception thrown by the function itself would end
    // the program; keep it to simple restoring work.
    ~AtScopeEnd() { f_(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    F f_;
};

}  // namespace

// The player's position and health go into the image before any task runs, because the routines
// called below read them there. Allies and the held enemy have their own steps and skip the rest
// of the loop body, including the stuck check and the counters at its end. The corpse acid comes
// last and needs the real player's position, which the loop has restored by then.
void KelvarinEnemies::tickEnemies(const PlayerPosition& player, std::uint32_t playerHealth) {
    // 1. Tracers live while their head, 768 units a tick, has not passed the end by 768.
    for (TracerSegment& t : tracers) ++t.age;
    // A tracer 2000 units long is kept at age 3 (2304 is below 2768) and removed at age 4 (3072).
    std::erase_if(tracers, [](const TracerSegment& t) {
        const double length = std::sqrt(std::pow(t.x1 - t.x0, 2.0) + std::pow(t.y1 - t.y0, 2.0) + std::pow(t.z1 - t.z0, 2.0));
        return t.age * kTracerSpeed >= length + kTracerSpeed;
    });

    // 2..4. Counters and the player's words.
    ++tickCount;
    if (aimCooldown > 0) --aimCooldown;
    PlayerPosition pos = player;
    std::uint32_t health = playerHealth;
    writePlayerPosition(image, pos);
    CarriedLoot(image).setHealth(static_cast<std::int16_t>(health));
    // With the hook set, several players may take turns in the image during one tick, so the
    // damage pause is not counted down here.
    if (!targetSelectHook) {
        const std::uint16_t pause = image.read16(layout::kDamagePause);
        if (pause != 0) image.write16(layout::kDamagePause, static_cast<std::uint16_t>(pause - 1));
    }
    image.write8(layout::kRenderGate, 1);
    image.write16(layout::kNoiseWord, 0);

    // 5. The active tasks, as many as the pool can hold.
    std::vector<std::uint32_t>& tasks = scratch.tasks;
    // The list is copied before anything is stepped, so a step that relinks tasks cannot disturb
    // the walk. The size limit also ends the walk if the links form a loop.
    tasks.clear();
    for (std::uint32_t t = image.read32(layout::kTaskActiveHead); t != 0 && tasks.size() < kTaskWalkLimit;
         t = TaskRecord(image, t).next()) {
        tasks.push_back(t);
    }

    // 6. Every task whose owner is an enemy record.
    const ImageGrid grid(image);
    for (const std::uint32_t t : tasks) {
        const TaskRecord task(image, t);
        const std::uint32_t owner = task.owner();
        if (!inEnemyPool(owner)) continue;
        if (targetSelectHook) {
            targetSelectHook(owner);  // co-op: another player may be current now
            pos = imagePlayerPosition(image);
            health = static_cast<std::uint16_t>(CarriedLoot(image).health());
        }
        if (handlerMaxHealth.count(owner) != 0) {
            tickHandler(owner, pos);
            continue;
        }
        if (owner == heldEnemy) {
            stepHeldEnemy(owner, health);
            continue;
        }
        const EnemyRecord e(image, owner);

        // A creature may attack an ally: the ally stands in for the player during its step.
        // However the step ends (a routine that throws included), the player's words and the
        // targeted ally are put back, so no later step sends the player's damage to the ally.
        const PlayerPosition realPosition = pos;
        bool substituted = false;
        // Declared inside the loop body, so it runs at the end of this task's turn, before the
        // next task is looked at. It captures by reference and does nothing unless an ally was
        // really put in place.
        const AtScopeEnd putBack([&] {
            if (!substituted) return;
            pos = realPosition;
            writePlayerPosition(image, pos);
            targetedHandler = 0;
        });
        // Only living creatures of kinds 1 to 9 may choose an ally, and only when allies exist and
        // no target hook is set. A result of 0 leaves the player as the target.
        if (!handlerMaxHealth.empty() && !targetSelectHook && e.kind() >= kFirstCreature && e.kind() <= kLastCreature &&
            e.health() >= 1) {
            const std::uint32_t ally = chooseEnemyTarget(owner, pos, health);
            if (ally != 0) {
                const EnemyRecord a(image, ally);
                targetedHandler = ally;
                pos = {a.x(), a.y(), a.z()};
                writePlayerPosition(image, pos);
                substituted = true;
            }
        }

        // Taken before the step, as the stuck check and the moved counter below compare against
        // it. A leaper's spring can already change the record, so this has to stay above it too.
        const RecordPosition before = positionOf(e);
        const bool moving = e.velocityX() != 0 || e.velocityZ() != 0;
        std::uint32_t routine = task.routine();

        // The pounce is tested first: horizontal distance up to 768 and height difference up to
        // 1024 either way, with no other leaper latched. The path test ignores heights, so just
        // solid shapes and the grid's edge can stop it. Springing may give the task another
        // routine, which is why the routine is read again.
        if (routine == kRoutineRunEnemyAI && e.isKind(EnemyKind::Leaper) && e.health() > 0) {
            const std::int32_t wx = static_cast<std::int32_t>(grid.gridX(e.x()));
            const std::int32_t wz = static_cast<std::int32_t>(grid.gridZ(e.z()));
            const std::int32_t px = static_cast<std::int32_t>(grid.gridX(pos.x));
            const std::int32_t pz = static_cast<std::int32_t>(grid.gridZ(pos.z));
            const double d = std::hypot(static_cast<double>(pos.x - e.x()), static_cast<double>(pos.z - e.z()));
            const std::int32_t dy = e.y() - pos.y;
            if (e.aiState() <= kPounceLastState && health != 0 && latchedLeaper == 0 && d <= kPounceReach &&
                std::abs(dy) <= kPounceHeight && isPathClear(owner, wx, wz, px, pz, false)) {
                springLeaper(t, owner);
                routine = task.routine();
            }
            // The leap is for a leaper above its target that has no vertical speed and whose
            // attack timer has run out. For example, 1000 above and 1500 away is too far for a
            // pounce but qualifies here. The routine and state are tested afresh, so a pounce that
            // changed either one rules out a leap in the same tick.
            if (routine == kRoutineRunEnemyAI && e.aiState() <= kLeapLastState && e.health() > 0 && e.velocityY() == 0 &&
                e.attackTimer() == 0 && dy >= kLeapLowest && dy <= kLeapHighest && d > kLeapNearest &&
                d <= kLeapFarthest && isPathClear(owner, wx, wz, px, pz, false)) {
                springLeaper(t, owner);
                ++leaperLeaps;
            }
        }

        if (!isStateMachine(routine) && routine != kRoutineRunLatchedLeaper && e.recoveryTimer() != 0) {
            e.setRecoveryTimer(static_cast<std::uint16_t>(e.recoveryTimer() - 1));
        }

        // The kind is tested before the routine, so a hazard goes to tickHazard whatever routine
        // its task carries. The latched leaper's routine is not among the state machines and needs
        // its own branch; without it, such a task would merely be animated.
        if (isHazardKind(e.kind())) {
            tickHazard(t);
        } else if (routine == kRoutineRunLatchedLeaper) {
            runLeaperTask(t);
        } else if (isStateMachine(routine)) {
            PlayerControlMemory view = image;
            (arenaRules ? arenaHooks : hooks)(view, routine, t, 0, 0);
        } else if (animationRuns(e)) {
            stepAnimation(image, e.animation().address());
        }

        // An arena enemy that keeps trying to move without moving looks for a route again.
        if (arenaRules && (routine == kRoutineRunQueenAI || routine == kRoutineRunEnemyAI)) {
            // The counter belongs to the pool slot, not to the enemy's kind or task.
            const auto index = (owner - layout::kEnemyPool) / EnemyRecordLayout::kSize;
            const std::uint8_t state = e.aiState();
            if (state >= kStuckFirstState && state <= kStuckLastState && moving && e.health() > 0 &&
                positionOf(e) == before) {
                // Counts ticks in a row: one tick without the wish to move, or with any change of
                // position, sets the counter back to 0. The tenth stops the enemy and asks for a
                // route; with one it moves on, without one it falls back to the alerted state.
                if (++stuckTicks[index] >= kStuckThreshold) {
                    stuckTicks[index] = 0;
                    e.setVelocityX(0);
                    e.setVelocityZ(0);
                    e.setMovement(0);
                    if (routeToPlayer(owner, true)) {
                        e.setAiState(EnemyAiState::Moving);
                        e.setAttackTimer(kUnstuckAttackTimer);
                    } else {
                        e.setAiState(EnemyAiState::Alerted);
                    }
                }
            } else {
                stuckTicks[index] = 0;
            }
        }

        if (!(positionOf(e) == before)) ++enemiesMoved;
        // Counts every enemy that reaches this point in the attacking state, not just leapers.
        if (e.aiState() == static_cast<std::uint8_t>(EnemyAiState::Attacking)) ++enemiesPouncing;
    }

    // 7. Corpse acid (in co-op the runtime applies it per player).
    if (!targetSelectHook) applyCorpseAcid(pos, health);
}

// Turns the leaper straight at the target and alerts it. Heading and wanted heading get the same
// value, so no turn is left to make, and both are set before the facing is updated. The bearing is
// taken to the player's words in the image, so an ally standing in for the player is sprung at in
// the same way.
void KelvarinEnemies::springLeaper(std::uint32_t task, std::uint32_t leaper) {
    const EnemyRecord e(image, leaper);
    measurePlayerRange(image, leaper);
    const auto bearing = static_cast<std::uint16_t>(bearingBetween(image, leaper, layout::kPlayerPosition));
    e.setHeading(bearing);
    e.setWantedHeading(bearing);
    e.setFlags(static_cast<std::uint8_t>(e.flags() & ~kEnemyFlagSpring));
    updateEnemyFacing(image, leaper, hooks);
    alertEnemy(image, task, leaper, hooks);
}

// Cycles through a roar, a rest and a watch for the player. The roar is recognised by its sequence
// number alone, so no separate state is kept. While resting or watching, the animation is not
// stepped here.
void KelvarinEnemies::stepHeldEnemy(std::uint32_t enemy, std::uint32_t playerHealth) {
    const EnemyRecord e(image, enemy);
    if (e.sequenceNumber() == kHeldRoarSequence) {
        // Remembered so that the sound is played only on the tick the program moves on; a frame
        // held for several ticks would otherwise repeat it.
        const std::uint32_t frame = e.programPosition();
        stepAnimation(image, e.animation().address());
        if (e.programPosition() != frame && e.animation().hasFlag(kAnimationEvent) && soundAtObjectHook) {
            soundAtObjectHook(static_cast<std::uint16_t>(e.soundEventId()), enemy);
        }
        if (e.animation().hasFlag(kAnimationStopped)) {
            startAnimationSequence(image, enemy, kHeldIdleSequence);
            // The next 128 ticks count this down to 0, and the tick after that is the first to
            // look for the player again.
            e.setIdleTimer(kHeldRest);
        }
        return;
    }
    if (e.idleTimer() != 0) {
        e.setIdleTimer(static_cast<std::uint16_t>(e.idleTimer() - 1));
        return;
    }
    const PlayerPosition p = imagePlayerPosition(image);
    if (playerHealth == 0 || std::abs(p.y - e.y()) > kHeldSightHeight) return;
    // The range class read below comes from this measurement, so the call must stay ahead of it.
    measurePlayerRange(image, enemy);
    const ImageGrid grid(image);
    if (e.playerRangeClass() <= kHeldSightClass &&
        isPathClear(enemy, static_cast<std::int32_t>(grid.gridX(e.x())), static_cast<std::int32_t>(grid.gridZ(e.z())),
                    static_cast<std::int32_t>(grid.gridX(p.x)), static_cast<std::int32_t>(grid.gridZ(p.z)), false)) {
        startAnimationSequence(image, enemy, static_cast<std::int16_t>(kHeldRoarSequence));
    }
}

// At most one corpse hurts the player in a tick, because the loop returns after the first hit;
// standing among several does no more damage. Running boots or hypo timers, or a dead player,
// switch the acid off entirely.
void KelvarinEnemies::applyCorpseAcid(const PlayerPosition& pos, std::uint32_t playerHealth) {
    const CarriedLoot loot(image);
    if (playerHealth == 0 || loot.bootsTimer() != 0 || loot.hypoTimer() != 0) return;
    const ImageGrid grid(image);
    activeEnemyList(scratch.acidEnemies);
    for (const std::uint32_t n : scratch.acidEnemies) {
        const EnemyRecord c(image, n);
        if (c.kind() < kFirstCreature || c.kind() > kLastCreature || c.health() > 0 || n == latchedLeaper) continue;
        // Height is compared with the floor under the corpse, not with the corpse's own y, so a
        // body still in the air counts by the floor below it.
        if (std::abs(pos.y - c.floorHeight()) > kAcidHeight) continue;
        if (std::hypot(static_cast<double>(pos.x - c.x()), static_cast<double>(pos.z - c.z())) > acidRadius(c.kind())) {
            continue;
        }
        // Keeps the acid from reaching through a wall: the radius alone would cover a neighbouring
        // room.
        if (!isPathClear(n, static_cast<std::int32_t>(grid.gridX(c.x())), static_cast<std::int32_t>(grid.gridZ(c.z())),
                         static_cast<std::int32_t>(grid.gridX(pos.x)), static_cast<std::int32_t>(grid.gridZ(pos.z)), false)) {
            continue;
        }
        damagePlayer(hasSkull(Skull::GameOverMan) ? 2 : 1, kAcidDamageType, false);
        return;
    }
}

void KelvarinEnemies::damagePlayer(std::int32_t amount, std::int32_t type, bool bypassArmour) {
    const CarriedLoot loot(image);
    const std::int16_t before = loot.health();
    const auto a0 = static_cast<std::uint32_t>(amount), a1 = static_cast<std::uint32_t>(type);
    if (bypassArmour) {
        // Armour is set aside so that the damage routine finds none, and put back afterwards. The
        // damage pause and the hypo timer are cleared for the same call but are not restored.
        const std::uint16_t armour = loot.armour();
        loot.setArmour(0);
        image.write16(layout::kDamagePause, 0);
        loot.setWord(CarriedLootLayout::kHypoTimer, 0);
        run(kRoutineApplyPlayerDamage, a0, a1, 0);
        loot.setArmour(armour);
    } else {
        run(kRoutineApplyPlayerDamage, a0, a1, 0);
    }
    // A hit counts only if health really changed, so acid that the routine absorbed or ignored is
    // left out.
    if (a1 == kAcidDamageType && loot.health() != before) ++acidHits;
}

// Picks the enemy nearest along the view direction that lies inside the aim cone, at the right
// height and in a clear line, and damages it at once. A call refused by the cooldown or a dead
// player has no effect; past that point the shot costs its cooldown and makes its noise even if it
// hits nothing.
bool KelvarinEnemies::fireAimedShot(const PlayerPosition& pos, std::int32_t yaw, std::int32_t pitch, double spreadScale) {
    if (aimCooldown != 0 || CarriedLoot(image).health() == 0) return false;
    aimCooldown = kAimCooldown;
    ++shotsFired;
    image.write16(layout::kNoiseWord, kAimNoise);

    const double y = yaw * 2 * std::numbers::pi / 4096;
    const double slope = std::tan(pitch * 2 * std::numbers::pi / 4096);
    const ImageGrid grid(image);
    std::uint32_t best = 0;
    double bestForward = kAimNone;
    activeEnemyList(scratch.aimEnemies);
    for (const std::uint32_t n : scratch.aimEnemies) {
        if (n == heldEnemy) continue;
        const EnemyRecord r(image, n);
        if (r.health() <= 0 || r.aiState() > kLastLivingState) continue;
        const double dx = r.x() - pos.x, dz = r.z() - pos.z;
        // Splits the offset into a part along the view and, two lines down, a part across it. At
        // yaw 0 forward is +z; at yaw 1024, a quarter turn, it is -x.
        const double forward = std::cos(y) * dz - std::sin(y) * dx;
        if (forward < kAimNearest || forward >= bestForward) continue;
        // The allowed sideways offset grows with distance but is never below 200: with a spread
        // scale of 10, an enemy 400 ahead may be 320 to the side, and one 100 ahead 200 instead of
        // 80. A larger scale narrows the cone.
        if (std::abs(dx * std::cos(y) + dz * std::sin(y)) > std::max(forward * 8 / spreadScale, kAimMinimumCone)) continue;
        const double aim = pos.y + kAimEyeHeight + slope * forward;
        // Low bodies count as 256 high: an enemy with a body height of 100 can be hit from 64
        // below its y to 320 above it.
        const std::int32_t top = r.y() + std::max<std::int32_t>(static_cast<std::int16_t>(r.bodyHeight()), kAimMinimumHeight) +
                                 kAimMargin;
        if (r.y() - kAimMargin > aim || aim > top) continue;
        // The costliest test comes last, after the cheap ones have thinned out the candidates. It
        // runs from the player to the enemy and ignores heights, since the aim line was already
        // checked against the body.
        if (!isPathClear(n, static_cast<std::int32_t>(grid.gridX(pos.x)), static_cast<std::int32_t>(grid.gridZ(pos.z)),
                         static_cast<std::int32_t>(grid.gridX(r.x())), static_cast<std::int32_t>(grid.gridZ(r.z())), false)) {
            continue;
        }
        best = n;
        bestForward = forward;
    }
    if (best == 0) return false;
    ++enemyHits;
    damageEnemy(image, best, kAimDamage, 0, hooks);
    if (EnemyRecord(image, best).health() <= 0) ++enemyKills;
    return true;
}

}  // namespace morvath

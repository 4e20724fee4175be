// The squad allies of the Extermination mode: ordinary enemy records turned into HANDLERs that
// the program steps itself. They shoot the nearest creature in sight, chase creatures they
// cannot see, follow the player in formation, get unstuck, go down at 0 health and come back.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <stdexcept>

#include "enemies/kelvarin_enemies.h"
#include "enemies/allies/squad_formation.h"
#include "original/animation/animation_state.h"
#include "original/combat/combat_routines.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_kinds.h"
#include "original/enemies/enemy_movement.h"
#include "original/enemies/enemy_perception.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/projectiles/projectile_impacts.h"
#include "original/runtime/routine_ids.h"

namespace morvath {

using namespace original;

namespace {

constexpr std::uint32_t kHealthFactor = 4;       // an ally's maximum: four times its health on joining
constexpr std::uint32_t kRegenerationShare = 5;  // two fifths of the maximum a regeneration
constexpr std::uint32_t kReviveShare = 3;        // a third of the maximum on revival
constexpr std::uint8_t kObjectMarkA = 13;        // cell marks an ally standing there clears
constexpr std::uint8_t kObjectMarkB = 14;
// The high byte of a cell's face word: its bit 7 keeps the formation out of the cell.
constexpr std::uint32_t kFaceHighByte = GridCellLayout::kFace + 3;

// Animation sequences of an ally: 0..4 views by direction (5..7 are 3..1 mirrored).
constexpr std::int16_t kStandingSequence = 4;  // also on joining and revival
constexpr std::int16_t kHurtSequence = 8;
constexpr std::int16_t kFiringSequence = 11;

// Rings of cells around a position that the free-cell search walks, and what a free cell needs.
constexpr std::int32_t kLastRing = 4;
constexpr std::int32_t kMaxFloorDifference = 256;
constexpr std::int32_t kMinHeadroom = 31;  // ceiling - floor, in units of 32, must exceed this

// Firing.
constexpr double kFireRange = 6800;
constexpr double kEggsFireRange = 2048;  // eggs are only worth a shot close by
// Set on the tick of a shot and counted down at the start of each later tick the ally is up, so
// shots fall at least 12 ticks apart.
constexpr std::uint32_t kFireCooldown = 12;
constexpr std::uint32_t kFiringPoseTicks = 8;
constexpr std::int16_t kShotDamage = 18;
constexpr std::uint32_t kShotSound = 6;
constexpr double kMuzzleReach = 160;    // the tracer starts this far ahead of the ally
constexpr std::int32_t kMuzzleHeight = 620;

// Moving.
constexpr double kChaseRange = 5200;
constexpr double kStandRange = 350;       // within this of its goal the ally stands
constexpr std::int16_t kWalkSpeed = 116;
constexpr std::int32_t kStillTolerance = 7;       // a move of at most this on both axes is none
constexpr std::uint32_t kSidestepAfter = 14;      // still ticks before the sidestep tick
constexpr std::uint32_t kJumpAfter = 44;          // still ticks after which the ally may jump
constexpr double kJumpPlayerRange = 900;
constexpr std::uint32_t kJumpFirstRing = 2;
// 3072 is -1024 modulo the 4096 units of a full turn: a heading of 1024 becomes 0.
constexpr std::uint16_t kSidestepTurn = 3072;     // a quarter turn to the right

// Formation: sideways and backward offsets from the player.
constexpr double kFormationSide = 600;
constexpr double kFormationBack = 700;
constexpr double kFormationFarBack = 1300;  // the third ally

// Creatures choosing between the player and an ally.
constexpr std::uint32_t kTargetMemoryTicks = 15;
constexpr double kBlockedLinePenalty = 6000;
constexpr double kNoTarget = 1e18;

constexpr std::uint8_t kFirstCreature = 1;   // EGGS
constexpr std::uint8_t kFirstMobileCreature = 2;
constexpr std::uint8_t kLastCreature = 9;    // DOGCEIL
constexpr std::uint8_t kLastLivingState = 6;

double horizontalGap(std::int32_t dx, std::int32_t dz) { return std::hypot(static_cast<double>(dx), static_cast<double>(dz)); }

double distanceBetween(const EnemyRecord& a, const EnemyRecord& b) {
    return horizontalGap(b.x() - a.x(), b.z() - a.z());
}

// A creature an ally may shoot or chase (and that may attack the squad).
bool isLivingCreature(const EnemyRecord& r, std::uint8_t firstKind) {
    // The first kind is the caller's choice: the firing search starts at 1 and takes eggs, the
    // chase starts at 2 and leaves them out.
    return r.kind() >= firstKind && r.kind() <= kLastCreature && r.health() > 0 && r.aiState() <= kLastLivingState;
}

// How high a tracer ends on a creature of `kind`: about the middle of its body.
std::int32_t tracerLift(std::uint8_t kind) {
    switch (kind) {
        case 1: return 224;
        case 2:
        case 3: return 96;
        case 4:
        case 5: return 320;
        default: return 560;
    }
}

// Goes through 32 bits because converting a double outside the 16-bit range directly is undefined;
// this way the low 16 bits are kept, so 40000.0 becomes -25536.
std::int16_t truncated(double v) { return static_cast<std::int16_t>(static_cast<std::int32_t>(v)); }

bool animationRuns(const EnemyRecord& r) {
    return r.animation().frameRecord() != 0 && !r.animation().hasFlag(kAnimationStopped | kAnimationStoppedOther);
}

void setMirrored(const EnemyRecord& r, bool mirrored) {
    const std::uint8_t flags = r.animationFlags();
    r.setAnimationFlags(mirrored ? flags | kAnimationMirrored : flags & ~kAnimationMirrored);
}

// Stops at zero: the counters are unsigned, and one step further would wrap to a wait of over four
// billion ticks.
void countDown(std::uint32_t& ticks) {
    if (ticks > 0) --ticks;
}

}  // namespace

// The angle has 4096 units to a turn. At angle 0 slot 0 stands at (x - 600, z - 700), slot 1 at (x
// + 600, z - 700) and slot 2 at (x, z - 1300); at 1024 slot 0 moves to (x + 700, z - 600). Slots
// from 3 on share the point 700 straight behind. The result is 32-bit and may lie outside the
// level, so the caller checks it.
FormationPoint formationPoint(std::size_t slot, std::int16_t x, std::int16_t z, std::int16_t viewAngle) {
    const double v = viewAngle * 2 * std::numbers::pi / 4096;
    const double side = slot == 0 ? -kFormationSide : slot == 1 ? kFormationSide : 0;
    const double back = slot == 2 ? kFormationFarBack : kFormationBack;
    return {static_cast<std::int32_t>(x + std::cos(v) * side + std::sin(v) * back),
            static_cast<std::int32_t>(z + std::sin(v) * side - std::cos(v) * back)};
}

// handlerMaxHealth is also the squad's roster, so asking for a record that has not joined throws
// instead of adding an entry.
std::uint32_t KelvarinEnemies::handlerMaximum(std::uint32_t ally) const {
    const auto found = handlerMaxHealth.find(ally);
    if (found == handlerMaxHealth.end()) throw std::out_of_range("map::at:  key not found");
    return found->second;
}

// Removes just the two object marks and leaves other occupants in place. Callers run it before a
// move for the old cell and after it for the new one, because the record knows one cell at a time.
void KelvarinEnemies::clearCellMark(std::uint32_t record) {
    const std::uint32_t cell = EnemyRecord(image, record).cell();
    if (cell == 0) return;
    const std::uint8_t mark = image.read8(cell + GridCellLayout::kOccupant);
    if (mark == kObjectMarkA || mark == kObjectMarkB) image.write8(cell + GridCellLayout::kOccupant, 0);
}

void KelvarinEnemies::makeHandler(std::uint32_t enemy) {
    const EnemyRecord e(image, enemy);
    const EnemyKindInfo& handler = *enemyKindInfo(static_cast<std::uint8_t>(EnemyKind::Handler));
    // A record that joins with 50 health gets 200; one with zero or negative health counts as 1
    // and gets 4. Call this once for a record, since a second call would multiply the raised
    // health again.
    const std::uint32_t maximum = kHealthFactor * static_cast<std::uint32_t>(std::max<std::int32_t>(e.health(), 1));
    handlerMaxHealth[enemy] = maximum;
    e.setHealth(static_cast<std::int16_t>(maximum));
    e.setRecoveryTimer(0xFFFF);  // the console's state machines leave it alone
    e.setKind(EnemyKind::Handler);
    e.setSequenceTable(handler.sequenceTable);
    e.setSpriteScale(handler.spriteScale);
    e.setHeadingOctant(headingOctant(e.heading()));
    startAnimationSequence(image, enemy, kStandingSequence);
    clearCellMark(enemy);
}

void KelvarinEnemies::regenerateHandlers() {
    for (const auto& [ally, maximum] : handlerMaxHealth) {
        // A downed ally gains nothing here; reviveHandler brings it back.
        if (downedHandlers.count(ally) != 0) continue;
        const EnemyRecord a(image, ally);
        // Multiplying before dividing keeps small maxima from healing nothing: 2 * 4 / 5 is 1.
        // With a maximum of 200 the gain is 80, so 150 health would become 230 and is capped at
        // 200.
        const std::uint64_t healed = std::uint64_t{static_cast<std::uint16_t>(a.health())} + 2 * maximum / kRegenerationShare;
        a.setHealth(static_cast<std::int16_t>(std::min<std::uint64_t>(healed, maximum)));
    }
}

// Returns false and changes nothing when the ally is not down. Otherwise it stands up where it
// lies, with 66 health for a maximum of 200, and old hurt and firing poses are dropped.
bool KelvarinEnemies::reviveHandler(std::uint32_t ally) {
    if (downedHandlers.count(ally) == 0) return false;
    downedHandlers.erase(ally);
    const std::uint32_t maximum = handlerMaximum(ally);
    EnemyRecord(image, ally).setHealth(static_cast<std::int16_t>(std::max<std::uint32_t>(maximum / kReviveShare, 1)));
    handlerHitFlash[ally] = 0;
    handlerFiringPose[ally] = 0;
    startAnimationSequence(image, ally, kStandingSequence);
    return true;
}

// Searches square rings of cells outward from the player and moves the ally to the centre of the
// first one that passes each test. The record is written on success alone, so after false the ally
// is where it was. A firstRing of 0 would include the player's own cell.
bool KelvarinEnemies::findFreeCell(std::uint32_t ally, const PlayerPosition& p, std::uint32_t firstRing) {
    const ImageGrid grid(image);
    const std::int32_t wx = p.x + static_cast<std::int32_t>(grid.originX);
    const std::int32_t wz = p.z + static_cast<std::int32_t>(grid.originZ);
    const std::int32_t px = wx >> kCellShift, pz = wz >> kCellShift;
    const auto width = static_cast<std::int32_t>(grid.width), height = static_cast<std::int32_t>(grid.height);
    // The clamp to 5 keeps a huge firstRing from turning negative in the cast; from 5 on the loop
    // does not run and the search fails.
    for (std::int32_t ring = static_cast<std::int32_t>(std::min<std::uint32_t>(firstRing, kLastRing + 1)); ring <= kLastRing;
         ++ring) {
        for (std::int32_t dz = -ring; dz <= ring; ++dz) {
            for (std::int32_t dx = -ring; dx <= ring; ++dx) {
                // Keeps to the border of the square, as the inner cells belong to smaller rings:
                // ring 2 tests 16 of its 25 cells.
                if (std::max(std::abs(dx), std::abs(dz)) != ring) continue;
                const std::int32_t cx = px + dx, cz = pz + dz;
                // The outermost cells of the grid are left out, which also keeps negative
                // coordinates from reaching the unsigned casts below.
                if (cx <= 0 || cz <= 0 || cx >= width - 1 || cz >= height - 1) continue;
                const std::uint32_t cell = grid.cellAddress(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cz));
                const GridCell c = readGridCell(image, cell);
                if ((c.flags & kCellBlocked) != 0 || c.occupant != 0) continue;
                if (std::abs(p.y - c.floorHeight()) > kMaxFloorDifference || c.ceiling - c.floor <= kMinHeadroom) continue;
                // Allies clear the object marks of their cells, so the occupant test above can
                // miss them; their records are compared instead.
                const bool taken = std::any_of(handlerMaxHealth.begin(), handlerMaxHealth.end(), [&](const auto& other) {
                    return other.first != ally && EnemyRecord(image, other.first).cell() == cell;
                });
                if (taken) continue;
                const std::int32_t centreX = cx * static_cast<std::int32_t>(kCellSize) + 256;
                const std::int32_t centreZ = cz * static_cast<std::int32_t>(kCellSize) + 256;
                // The line is tested from the player, not from the ally, so that the ally does not
                // land behind a wall from him.
                if (!isPathClear(ally, wx, wz, centreX, centreZ, false)) continue;
                const EnemyRecord a(image, ally);
                // The search works in grid coordinates, with the origin added; the record holds
                // level coordinates, so it is taken off again.
                a.setX(static_cast<std::int16_t>(centreX - static_cast<std::int32_t>(grid.originX)));
                a.setY(static_cast<std::int16_t>(c.floorHeight()));
                a.setZ(static_cast<std::int16_t>(centreZ - static_cast<std::int32_t>(grid.originZ)));
                a.setCell(cell);
                a.setVelocityX(0);
                a.setVelocityZ(0);
                return true;
            }
        }
    }
    return false;
}

// Gathers the whole squad around the player, downed allies included. Allies are placed one after
// another, and findFreeCell sees the cells of those already placed through their records.
void KelvarinEnemies::relocateHandlers(const PlayerPosition& p) {
    const ImageGrid grid(image);
    for (const auto& [ally, maximum] : handlerMaxHealth) {
        clearCellMark(ally);
        // Forgets the stillness history, so that ticks spent stuck before the move do not count
        // toward a sidestep or jump after it.
        handlerLastPos.erase(ally);
        handlerStillTicks.erase(ally);
        // Ring 1 leaves out the player's own cell; if no cell within four rings will do, the ally
        // is put exactly where the player stands.
        if (!findFreeCell(ally, p, 1)) {
            const EnemyRecord a(image, ally);
            a.setX(p.x);
            a.setY(p.y);
            a.setZ(p.z);
            a.setCell(grid.cellAddress(grid.gridX(p.x) >> kCellShift, grid.gridZ(p.z) >> kCellShift));
        }
        clearCellMark(ally);
    }
}

// Returns the ally the creature should go for, or 0 for the player; 0 also comes back when the
// player is dead and no ally is up. A choice is kept for the next 15 calls, and the one after that
// weighs the distances anew.
std::uint32_t KelvarinEnemies::chooseEnemyTarget(std::uint32_t enemy, const PlayerPosition& player,
                                                 std::uint32_t playerHealth) {
    const std::uint32_t current = enemyTarget[enemy];
    std::uint32_t& timer = enemyTargetTimer[enemy];
    if (timer > 0) {
        // The memory holds only while the remembered target is still up; once it falls, a new
        // choice is made at once, whatever the timer says.
        if ((current != 0 && isActiveHandler(current)) || (current == 0 && playerHealth != 0)) {
            --timer;
            return current;
        }
    }
    timer = kTargetMemoryTicks;

    const ImageGrid grid(image);
    const EnemyRecord e(image, enemy);
    const std::int32_t ex = static_cast<std::int32_t>(grid.gridX(e.x()));
    const std::int32_t ez = static_cast<std::int32_t>(grid.gridZ(e.z()));
    // Distance plus a penalty when the line to the point is not clear.
    const auto cost = [&](std::int16_t x, std::int16_t z) {
        double d = horizontalGap(x - e.x(), z - e.z());
        if (!isPathClear(enemy, ex, ez, static_cast<std::int32_t>(grid.gridX(x)), static_cast<std::int32_t>(grid.gridZ(z)),
                         false)) {
            // A blocked target is made dearer, not ruled out: a player 1000 away behind a wall
            // costs 7000 and loses to an ally in plain view at 5000, yet he is still chosen if
            // nobody costs less.
            d += kBlockedLinePenalty;
        }
        return d;
    };
    // With the player dead this stays above any real cost, so the first standing ally beats it.
    double best = kNoTarget;
    if (playerHealth != 0) best = cost(player.x, player.z);
    std::uint32_t chosen = 0;
    for (const auto& [ally, maximum] : handlerMaxHealth) {
        if (downedHandlers.count(ally) != 0) continue;
        const EnemyRecord a(image, ally);
        const double d = cost(a.x(), a.z());
        // The strict comparison gives a tie to the player, then to the ally met first.
        if (d < best) {
            chosen = ally;
            best = d;
        }
    }
    enemyTarget[enemy] = chosen;
    return chosen;
}

// Returns whether a route was found; without one the ally neither turns nor moves. Only the
// player's x and z are swapped for the goal, and whatever runs between the swap and the restore
// sees the goal as the player's position.
bool KelvarinEnemies::walkHandlerToward(std::uint32_t ally, std::int32_t goalX, std::int32_t goalZ) {
    // The route search heads for the player's position: the goal stands in for him meanwhile.
    const std::uint16_t playerX = image.read16(layout::kPlayerPosition);
    const std::uint16_t playerZ = image.read16(layout::kPlayerPosition + 4);
    image.write16(layout::kPlayerPosition, static_cast<std::uint16_t>(goalX));
    image.write16(layout::kPlayerPosition + 4, static_cast<std::uint16_t>(goalZ));
    const bool routed = routeToPlayer(ally, true);
    if (routed) {
        const EnemyRecord a(image, ally);
        turnEnemyToward(image, ally, a.targetBearing());
        // The heading is read after the turn, so the speed follows the way the ally now faces
        // rather than the bearing it wants.
        run(kRoutineSetHeadingVelocity, ally, a.heading(), static_cast<std::uint32_t>(kWalkSpeed));
        moveEnemy(image, ally, hooks, true, false);
    }
    // Put back on both outcomes; an early return above would leave the player standing at the
    // ally's goal.
    image.write16(layout::kPlayerPosition, playerX);
    image.write16(layout::kPlayerPosition + 4, playerZ);
    return routed;
}

// Runs one step of an ally: with a target in sight it stands and fires when the cooldown allows,
// otherwise it chases or keeps formation. The stillness check then judges the position that
// movement left, and the pose comes last because it needs the final heading and timers.
void KelvarinEnemies::tickHandler(std::uint32_t ally, const PlayerPosition& player) {
    clearCellMark(ally);
    const EnemyRecord a(image, ally);
    if (downedHandlers.count(ally) != 0) {
        a.setVelocityX(0);
        a.setVelocityZ(0);
        // A downed ally does nothing but play its current animation on until it stops.
        if (animationRuns(a)) stepAnimation(image, a.animation().address());
        return;
    }
    countDown(handlerFireCooldown[ally]);

    // The nearest creature in range with a clear line.
    const ImageGrid grid(image);
    const auto worldX = [&](std::int16_t x) { return static_cast<std::int32_t>(grid.gridX(x)); };
    const auto worldZ = [&](std::int16_t z) { return static_cast<std::int32_t>(grid.gridZ(z)); };
    const std::vector<std::uint32_t>& active = scratch.handlerEnemies;
    // Both searches below read this one list, so scratch.handlerEnemies must not be refilled
    // between them.
    activeEnemyList(scratch.handlerEnemies);
    std::uint32_t target = 0;
    double nearest = kFireRange;
    for (const std::uint32_t n : active) {
        if (handlerMaxHealth.count(n) != 0) continue;
        const EnemyRecord r(image, n);
        if (!isLivingCreature(r, kFirstCreature)) continue;
        const double d = distanceBetween(a, r);
        if (r.isKind(EnemyKind::Eggs) && d > kEggsFireRange) continue;
        // The distance is compared first, so the line is tested just for creatures nearer than the
        // best so far.
        if (d < nearest && isPathClear(ally, worldX(a.x()), worldZ(a.z()), worldX(r.x()), worldZ(r.z()), false)) {
            target = n;
            nearest = d;
        }
    }

    // Stops last tick's movement; an ally that walks gets a new velocity in walkHandlerToward.
    a.setVelocityX(0);
    a.setVelocityZ(0);
    countDown(handlerFiringPose[ally]);
    countDown(handlerHitFlash[ally]);

    bool walked = false;  // the walk toward a goal ran this tick
    bool routed = false;
    if (target != 0) {
        // While the cooldown runs the ally still holds its ground: a target in sight keeps it out
        // of the chase and formation branch.
        if (handlerFireCooldown[ally] == 0) {
            const EnemyRecord s(image, target);
            handlerFireCooldown[ally] = kFireCooldown;
            const auto bearing = static_cast<std::uint16_t>(bearingBetween(image, ally, target) & 0xFFF);
            a.setHeading(bearing);
            // Setting both headings makes the ally face its target at once instead of turning
            // toward it over several ticks.
            a.setWantedHeading(bearing);
            a.setHeadingOctant(headingOctant(bearing));
            handlerFiringPose[ally] = kFiringPoseTicks;
            const double theta = bearing * 2 * std::numbers::pi / 4096;
            // Forward is (-sin, cos): at bearing 0 the tracer starts 160 further along z, at 1024
            // it starts 160 lower in x. It is recorded before the damage, so its end is where the
            // creature stood when hit.
            tracers.push_back({truncated(a.x() - std::sin(theta) * kMuzzleReach), truncated(a.y() + kMuzzleHeight),
                               truncated(a.z() + std::cos(theta) * kMuzzleReach), s.x(),
                               truncated(s.y() + tracerLift(s.kind())), s.z(), 0});
            ++handlerShots;
            damageEnemy(image, target, kShotDamage, 0, hooks);
            if (soundAtObjectHook) soundAtObjectHook(kShotSound, ally);
        }
    } else {
        // Chase the nearest creature in range, seen or not; else keep to the formation.
        std::uint32_t chased = 0;
        // No line is tested here: a creature in clear view within this range would already be the
        // target above, so the chase leads to hidden ones.
        double closest = kChaseRange;
        for (const std::uint32_t n : active) {
            if (handlerMaxHealth.count(n) != 0) continue;
            const EnemyRecord r(image, n);
            if (!isLivingCreature(r, kFirstMobileCreature)) continue;
            const double d = distanceBetween(a, r);
            if (d < closest) {
                chased = n;
                closest = d;
            }
        }
        if (chased != 0) {
            const EnemyRecord c(image, chased);
            walked = true;
            routed = walkHandlerToward(ally, c.x(), c.z());
        } else {
            // The slot is the ally's place in the roster. Downed allies keep theirs, so the others
            // do not change sides when one falls.
            const auto slot = static_cast<std::size_t>(std::distance(handlerMaxHealth.begin(), handlerMaxHealth.find(ally)));
            const FormationPoint f =
                formationPoint(slot, player.x, player.z, image.readI16(layout::kViewAngle));
            // The player's own position is the goal unless the formation point passes all the
            // checks below.
            std::int32_t goalX = player.x, goalZ = player.z;
            const std::int32_t fx = f.x + static_cast<std::int32_t>(grid.originX);
            const std::int32_t fz = f.z + static_cast<std::int32_t>(grid.originZ);
            // Rejects points off the grid or in its border before their cell is read; the lower
            // bound also keeps negative values out of the unsigned casts.
            if (fx >= 512 && fz >= 512 && (fx >> kCellShift) < static_cast<std::int32_t>(grid.width) - 1 &&
                (fz >> kCellShift) < static_cast<std::int32_t>(grid.height) - 1) {
                const std::uint32_t cell =
                    grid.cellAddress(static_cast<std::uint32_t>(fx >> kCellShift), static_cast<std::uint32_t>(fz >> kCellShift));
                const GridCell c = readGridCell(image, cell);
                if ((image.read8(cell + kFaceHighByte) & kCellBlocked) == 0 && (c.flags & kCellBlocked) == 0 &&
                    std::abs(player.y - c.floorHeight()) <= kMaxFloorDifference &&
                    isPathClear(ally, worldX(player.x), worldZ(player.z), fx, fz, false)) {
                    goalX = f.x;
                    goalZ = f.z;
                }
            }
            // An ally this close stays put with walked false, so standing in formation does not
            // count as being stuck.
            if (horizontalGap(goalX - a.x(), goalZ - a.z()) > kStandRange) {
                walked = true;
                routed = walkHandlerToward(ally, goalX, goalZ);
            }
        }
    }

    // Stillness: an ally that keeps trying to walk but stays put sidesteps, then jumps.
    HandlerPosition& last = handlerLastPos[ally];
    // Compares with the position saved at this point last tick, hence before last is overwritten.
    // A move of 7 in x and 5 in z counts as still, one of 8 on either axis as moved.
    const bool moved = std::abs(a.x() - last.x) > kStillTolerance || std::abs(a.z() - last.z) > kStillTolerance;
    last = {a.x(), a.z()};
    if (!walked || moved) {
        handlerStillTicks[ally] = 0;
    } else {
        const std::uint32_t old = handlerStillTicks[ally];
        handlerStillTicks[ally] = old + 1;
        // Equality makes this a single try, on the 15th still tick. It needs a route, since
        // without one the ally is not walking at all.
        if (old == kSidestepAfter && routed) {
            a.setVelocityX(0);
            a.setVelocityZ(0);
            turnEnemyToward(image, ally, static_cast<std::uint16_t>((a.heading() + kSidestepTurn) & 0xFFF));
            run(kRoutineSetHeadingVelocity, ally, a.heading(), static_cast<std::uint32_t>(kWalkSpeed));
            // From the 45th still tick on this is tried each tick until it succeeds. With a route,
            // the ally must also be over 900 from the player, so one stuck close to him is left
            // alone. findFreeCell stands last because it moves the ally when it succeeds.
            moveEnemy(image, ally, hooks, true, false);
        } else if (old + 1 > kJumpAfter &&
                   (!routed || horizontalGap(player.x - a.x(), player.z - a.z()) > kJumpPlayerRange) &&
                   findFreeCell(ally, player, kJumpFirstRing)) {
            handlerStillTicks[ally] = 0;
            // Takes the landing spot as the new reference, so the next tick does not mistake the
            // jump for walking.
            handlerLastPos[ally] = {a.x(), a.z()};
        }
    }

    // Pose: the view of the ally as the player sees it, the hurt and the firing poses.
    const std::uint32_t toPlayer = bearingBetween(image, ally, layout::kPlayerPosition);
    // Adding 2304 is half a turn (2048) plus half an octant (256) for rounding; the mask drops
    // whole turns. With the player at bearing 0 the shifted value is 4, so an ally of octant 0,
    // facing him, gives view 4 and one of octant 4, facing away, gives view 0.
    const auto view = static_cast<std::int32_t>((a.headingOctant() - ((toPlayer + 2304) >> 9)) & 7);
    const bool mirrored = view >= 5;
    // Views 5, 6 and 7 become sequences 3, 2 and 1, drawn mirrored.
    std::int16_t sequence = static_cast<std::int16_t>(mirrored ? 8 - view : view);
    // The hurt pose wins over the firing pose, which is shown just in the three views that face
    // the player most; from other sides a firing ally keeps its ordinary view.
    if (handlerHitFlash[ally] > 0) {
        sequence = kHurtSequence;
    } else if (handlerFiringPose[ally] > 0 && view >= 3 && view <= 5) {
        sequence = kFiringSequence;
    }
    setMirrored(a, mirrored);
    if (sequence == static_cast<std::int16_t>(a.sequenceNumber())) {
        // An unchanged sequence runs on rather than restarting. An ally that stands or finds no
        // route holds its frame, so its legs do not move on the spot.
        if (animationRuns(a) && ((walked && routed) || sequence == kFiringSequence || sequence == kHurtSequence)) {
            stepAnimation(image, a.animation().address());
        }
    } else {
        startAnimationSequence(image, ally, sequence);
        // Set once more so that the mirrored bit holds whatever starting the sequence did to the
        // flags.
        setMirrored(a, mirrored);
    }
    // The ally may have entered another cell since the first call, so the marks are cleared there
    // too.
    clearCellMark(ally);
}

}  // namespace morvath

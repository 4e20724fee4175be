/*
 * Works out how an enemy turns, which side of it the player sees, where its zone's waypoint lies,
 * and whether it sees or hears the player. Angles are 12-bit, 4096 to a turn. The functions use
 * the bearing, distance and target deltas stored in the record without refreshing them, so those
 * must be measured beforehand. Turning stores the heading octant, from which the facing update
 * then picks the view.
 */
#include "original/enemies/enemy_perception.h"

#include <cstdlib>

#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

constexpr std::uint32_t kAngleMask = 0xFFF;
constexpr std::int32_t kHalfTurn = 2048;
constexpr std::int32_t kWaypointShift = 256;

// a - b as a signed 12-bit angle: -2048..2047.
std::int32_t angleDifference(std::uint32_t a, std::uint32_t b) {
    // Masking before folding gives the short way round: 100 - 4000 becomes 196, not -3900.
    const auto d = static_cast<std::int32_t>((a - b) & kAngleMask);
    return d >= kHalfTurn ? d - 4096 : d;
}

// Kinds whose views 5..7 are drawn as views 3..1 mirrored.
bool drawnMirrored(std::uint8_t kind) {
    return (kind >= static_cast<std::uint8_t>(EnemyKind::Leaper) && kind <= static_cast<std::uint8_t>(EnemyKind::DogCeil)) ||
           kind == static_cast<std::uint8_t>(EnemyKind::Guard) || kind == static_cast<std::uint8_t>(EnemyKind::Soldier) ||
           kind == static_cast<std::uint8_t>(EnemyKind::Handler);
}

}  // namespace

// Adding half an octant rounds to the nearest: 255 gives 0, 256 gives 1, and 3840 wraps back to 0.
std::uint8_t headingOctant(std::uint32_t heading) { return static_cast<std::uint8_t>(((heading + 256) >> 9) & 7); }

// 2304 is half a turn plus the rounding half octant, so an enemy heading straight at the player
// gets view 4 and one heading straight away gets view 0.
std::uint8_t viewFromPlayer(const EnemyRecord& r) {
    return static_cast<std::uint8_t>((r.headingOctant() - ((r.playerBearing() + 2304u) >> 9)) & 7);
}

void turnEnemyToward(PlayerControlMemory mem, std::uint32_t enemy, std::uint16_t wanted) {
    const EnemyRecord r(mem, enemy);
    r.setWantedHeading(wanted);
    const std::uint16_t heading = r.heading();
    if (heading == wanted) return;
    const std::int32_t d = angleDifference(heading, wanted);
    const std::int32_t rate = r.turnRate();
    std::uint32_t turned;
    if (d > 0) {
        // Closer than one turn step, the heading snaps to the wanted one instead of swinging past
        // it. From 100 toward 4000 at rate 64 it goes 36, 4068, 4004, 4000.
        turned = d < rate ? wanted : heading - static_cast<std::uint32_t>(rate);
    } else if (d < 0) {
        turned = -d < rate ? wanted : heading + static_cast<std::uint32_t>(rate);
    } else {
        turned = wanted;  // the words differ by whole turns: taken as it is, unmasked
    }
    if (d != 0) turned &= kAngleMask;
    r.setHeading(static_cast<std::uint16_t>(turned));
    // viewFromPlayer reads the stored octant, not the heading, so the two must change together.
    r.setHeadingOctant(headingOctant(r.heading()));
}

void updateEnemyFacing(PlayerControlMemory mem, std::uint32_t enemy, const OriginalHook& hooks) {
    const EnemyRecord r(mem, enemy);
    const std::uint8_t view = viewFromPlayer(r);
    // An unchanged view leaves the running sequence alone instead of starting it again on each
    // call.
    if (view == r.spriteView()) return;
    r.setSpriteView(view);
    if (r.isKind(EnemyKind::Eggs)) return;
    if (drawnMirrored(r.kind())) {
        // The flag stays in the record, so it has to be cleared for views 0..4 as well as set for
        // 5..7.
        r.setAnimationFlags(view > 4 ? r.animationFlags() | kAnimationMirrored
                                     : r.animationFlags() & static_cast<std::uint8_t>(~kAnimationMirrored));
    }
    HookCall{mem, hooks, 0, 0, 0}.call(kRoutineStartAnimationSequence, enemy, view);
}

void targetZoneWaypoint(PlayerControlMemory mem, std::uint32_t enemy) {
    const EnemyRecord r(mem, enemy);
    const ImageGrid grid(mem);
    const std::uint32_t w = LevelHeaderView(mem).waypointTable() + ZoneWaypointLayout::kSize * r.zone();
    const std::uint8_t flags = mem.read8(w + ZoneWaypointLayout::kFlags);
    // Column and row count cells of 512 units, and the shift adds half a cell. Taking off the
    // origin turns grid coordinates into the record's own: column 3 with the shift is 1792 -
    // originX.
    const std::int32_t x = mem.read8(w + ZoneWaypointLayout::kColumn) * 512 +
                           ((flags & kWaypointShiftX) ? kWaypointShift : 0) - static_cast<std::int32_t>(grid.originX);
    const std::int32_t z = mem.read8(w + ZoneWaypointLayout::kRow) * 512 +
                           ((flags & kWaypointShiftZ) ? kWaypointShift : 0) - static_cast<std::int32_t>(grid.originZ);
    r.setTargetX(static_cast<std::int16_t>(x));
    r.setTargetY(0);
    r.setTargetZ(static_cast<std::int16_t>(z));
}

// True when the next step covers what is left to the target. Only axes with velocity are tested,
// so a miss on the other axis goes unnoticed, and an enemy standing still gets 0 even on the
// target.
PlayerControlResult targetWithinStep(PlayerControlMemory mem, std::uint32_t enemy) {
    const EnemyRecord r(mem, enemy);
    const auto vx = static_cast<std::uint32_t>(std::abs(r.velocityX()));
    const auto vz = static_cast<std::uint32_t>(std::abs(r.velocityZ()));
    if (vx == 0 && vz == 0) return 0;
    if (vx != 0 && vz != 0) {
        if (vx < r.targetDeltaX()) return 0;
        return vz >= r.targetDeltaZ() ? kResultTrue : 0;
    }
    if (vx != 0) return vx >= r.targetDeltaX() ? kResultTrue : 0;
    return vz >= r.targetDeltaZ() ? kResultTrue : 0;
}

bool cellVisibleToPlayer(PlayerControlMemory mem, std::uint32_t enemy) {
    const std::uint32_t cell = EnemyRecord(mem, enemy).cell();
    return (mem.read16(cell + GridCellLayout::kVisibility) & mem.read16(layout::kVisibilityMask)) != 0;
}

PlayerControlResult enemySeesPlayer(PlayerControlMemory mem, std::uint32_t enemy) {
    if (!cellVisibleToPlayer(mem, enemy)) return 0;
    const EnemyRecord r(mem, enemy);
    // The limit itself counts as seen: heading 4000 and bearing 100 are 196 apart, so a half angle
    // of 196 is enough.
    return std::abs(angleDifference(r.heading(), r.playerBearing())) <= r.viewHalfAngle() ? 1 : 0;
}

PlayerControlResult enemyHearsPlayer(PlayerControlMemory mem, std::uint32_t enemy) {
    const EnemyRecord r(mem, enemy);
    if (mem.read32(r.cell() + GridCellLayout::kFace) != 0 && !cellVisibleToPlayer(mem, enemy)) return 0;
    // Compared as signed numbers: a negative range hears nothing rather than everything.
    const std::int64_t distance = r.playerDistance();
    const std::int64_t range = r.hearingRange();
    // Within half the range no noise is needed. With range 1000, distance 499 is heard regardless,
    // 500..999 only while the noise word is set, and 1000 not at all.
    if (distance < (range >> 1)) return kResultTrue;
    if (distance < range && mem.read16(layout::kNoiseWord) != 0) return kResultTrue;
    return 0;
}

}  // namespace morvath::original

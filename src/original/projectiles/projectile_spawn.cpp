/*
 * Takes a projectile record from the pool, places it below the eye, gives it a velocity along the
 * view, and either links it for flight or frees it again. The kind of shot decides the drop,
 * muzzle offset, life, damage and sideways aim. Position and velocity then go through two rounds
 * of cell lookup and level impact, one at the start point and one a full velocity step further on.
 * A record is linked only after passing both rounds, and each other way out after allocation frees
 * it first.
 */
#include "original/projectiles/projectile_spawn.h"

#include <array>

#include "original/geometry/render_geometry.h"
#include "original/image/image_layout.h"
#include "original/player/player_movement.h"
#include "original/projectiles/projectile_flight.h"
#include "original/projectiles/projectile_impacts.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"

namespace morvath::original {
namespace {

using L = PlayerShotLayout;
using Vec = Vector3;

constexpr std::int16_t kMuzzleDrop = 96;      // below the eye
constexpr std::int16_t kAutogunDrop = 160;    // further below for the autogun
constexpr std::int32_t kSpeedBoost = 256;     // added to the shooter's speed

// Constants for the kinds that take neither the autogun nor the flame branch. The yaw offset turns
// the aim before the view rotation is applied.
struct ShotKind {
    std::uint8_t life;
    std::int16_t damage;
    std::int16_t muzzle;     // forward offset of the muzzle, 0 for none
    std::int16_t yawOffset;
};
constexpr ShotKind kPistol{20, 16, 40, 40};
constexpr ShotKind kShotgun{16, 80, 32, 40};
constexpr ShotKind kCarbine{28, 96, 32, 48};
// Fallback for a kind without a row of its own; its zero muzzle skips the muzzle rotation, so the
// shot starts straight below the eye.
constexpr ShotKind kOther{20, 16, 0, 40};

// Keeps the low 16 bits, so sums wrap as 16-bit words do: 40000 becomes -25536.
std::int16_t i16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// Rotates `v` by the angle triple, leaving the triple's matrix at 657960 as the console's
// rotation does.
Vec rotate(PlayerControlMemory mem, SineTable sine, const Vec& angles, const Vec& v) {
    const RotationMatrix m = rotationMatrix(sine, static_cast<std::uint16_t>(angles[0]),
                                            static_cast<std::uint16_t>(angles[1]), static_cast<std::uint16_t>(angles[2]));
    writeMatrix(mem, L::kRotationMatrix, m);
    const Vector3Wide wide = multiplyMatrix(m, v);
    return {i16(wide[0]), i16(wide[1]), i16(wide[2])};
}

Vec viewAngles(PlayerControlMemory mem) {
    return {mem.readI16(L::kViewAngles), mem.readI16(L::kViewAngles + 2), mem.readI16(L::kViewAngles + 4)};
}

}  // namespace

PlayerControlResult spawnPlayerProjectile(PlayerControlMemory mem, std::int32_t speed, std::uint8_t kind,
                                          const OriginalHook& hooks, std::int16_t aimOffset) {
    constexpr PlayerControlResult kFired = 0xFFFFFFFF;
    const std::uint32_t record = allocProjectileRecord(mem);
    if (record == 0) return 0;

    // Copied once per spawn for the rotation routines.
    const SineTableCopy table = imageSineTable(mem);
    const SineTable sine(table);
    const ProjectileRecordView r(mem, record);
    const ProjectileVectorView pos = r.position();
    const ProjectileVectorView vel = r.velocity();
    r.setHarmless(0);
    r.setType(kind);
    pos.setX(mem.readI16(L::kEye));
    pos.setY(i16(mem.readI16(L::kEye + 2) - kMuzzleDrop));
    pos.setZ(mem.readI16(L::kEye + 4));

    std::int16_t yawOffset = 0;
    // The autogun drops 96 + 160 = 256 below the eye in total and keeps a yaw offset of 0.
    if (kind == ProjectileType::kAutogunShot) {
        pos.setY(i16(pos.y() - kAutogunDrop));
        r.setLife(28);
        r.setDamage(160);
    } else if (kind == ProjectileType::kFlame) {
        yawOffset = aimOffset;
    } else {
        const ShotKind& k = kind == ProjectileType::kPistolShot    ? kPistol
                            : kind == ProjectileType::kShotgunShot ? kShotgun
                            : kind == ProjectileType::kCarbineShot ? kCarbine
                                                                   : kOther;
        r.setLife(k.life);
        r.setDamage(k.damage);
        yawOffset = k.yawOffset;
        if (k.muzzle != 0) {
            const Vec muzzle = rotate(mem, sine, viewAngles(mem), {k.muzzle, 0, 0});
            pos.setX(i16(pos.x() + muzzle[0]));
            pos.setY(i16(pos.y() + muzzle[1]));
            pos.setZ(i16(pos.z() + muzzle[2]));
        }
    }
    // Must follow the branches above, which may set life. A flame sets none, so this copies the
    // life the record already held.
    r.setInitialLife(r.life());

    // The mask brings the negated pitch into 0..4095: a view pitch of 100 gives -100 & 0xFFF =
    // 3996.
    const std::int16_t pitch = i16(-mem.readI16(L::kViewPitch) & 0xFFF);
    // Only the low 16 bits of the sum count; adding in 32 unsigned bits keeps any speed word defined.
    const auto boosted = static_cast<std::int16_t>(static_cast<std::uint32_t>(speed) + kSpeedBoost);
    const Vec aimed = rotate(mem, sine, {pitch, yawOffset, 0}, {0, 0, boosted});
    // The aim is applied first and the view second, so the yaw offset is relative to where the
    // player looks. This is also the last rotation, so the view's matrix is the one left in the
    // image.
    const Vec velocity = rotate(mem, sine, viewAngles(mem), aimed);
    vel.setX(velocity[0]);
    vel.setY(velocity[1]);
    vel.setZ(velocity[2]);

    // A shot that starts in a wall still damages what it struck, but shows no mark or sound.
    if (!locateProjectileCell(mem, record)) {
        freeProjectileRecord(mem, record);
        return 0;
    }
    if (projectileLevelImpact(mem, record, hooks) != 0) {
        freeProjectileRecord(mem, record);
        return kFired;
    }
    // The shot advances one whole step before it is linked, and its cell is looked up again
    // because the position has changed.
    pos.setX(i16(pos.x() + vel.x()));
    pos.setY(i16(pos.y() + vel.y()));
    pos.setZ(i16(pos.z() + vel.z()));
    if (!locateProjectileCell(mem, record)) {
        freeProjectileRecord(mem, record);
        return 0;
    }
    if (projectileLevelImpact(mem, record, hooks) != 0) {
        freeProjectileRecord(mem, record);
    } else {
        linkProjectileRecord(mem, record);
    }
    return kFired;
}

}  // namespace morvath::original

/*
 * Fires enemy projectiles by filling records in the image's own memory. Both entry points follow
 * one path: take a record, place it from the enemy's position, turn a forward vector into a
 * velocity, fill in the remaining fields and hand the record to the launch step. That step comes
 * last because it reads the finished position and then gives the record up, either to the active
 * list or back to the pool. The two shots differ mainly in their aim: one measures a pitch to the
 * player, the other picks from three fixed pitches and sets its own climb.
 */
#include "enemies/enemy_shots.h"

#include "enemies/kelvarin_enemies.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"

namespace morvath {

using namespace original;

namespace {

constexpr std::int16_t kShotHeight = 576;        // above the enemy's feet
constexpr std::int16_t kGuardShotExtra = 128;    // a GUARD fires from higher up
constexpr std::int16_t kHeavyShotHeight = 384;
constexpr std::int16_t kAimBelowPlayer = 640;    // the aimed shot goes for the player's body
constexpr std::int16_t kShotSpeedBase = 128;     // added to the enemy's movement word
constexpr std::int16_t kHeavyShotPitch = 512;
constexpr std::int16_t kHeavyShotLift = 32;
constexpr std::uint8_t kShotLife = 64;
constexpr std::int16_t kShotDamage = 1;
constexpr std::int16_t kHeavyShotDamage = 25;
constexpr std::int16_t kHeavyShotBounce = 16;
constexpr std::uint16_t kHalfTurn = 0x800;

// Keeps the low 16 bits, so a sum past the range wraps as a 16-bit word does: 32767 + 576 = 33343
// becomes -32193.
std::int16_t wrap16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

// The heading the shot flies along: the enemy's heading turned half round.
std::int16_t shotHeading(const EnemyRecord& e) { return static_cast<std::int16_t>((e.heading() & 0xFFF) ^ kHalfTurn); }

// Links the record when its position lies inside the grid (with its cell), else frees it.
void launch(PlayerControlMemory mem, const ProjectileRecordView& shot) {
    const ProjectileVectorView p = shot.position();
    // A sum below zero stays negative after the shift, so a position just short of the grid gives
    // cell -1 and fails the range test instead of landing in cell 0.
    const std::int32_t cx = (p.x() + mem.read16(layout::kGridOriginX)) >> kCellShift;
    const std::int32_t cz = (p.z() + mem.read16(layout::kGridOriginZ)) >> kCellShift;
    const std::int32_t width = mem.read16(layout::kGridWidth);
    const std::int32_t height = mem.read16(layout::kGridHeight);
    if (cx < 0 || cx >= width || cz < 0 || cz >= height) {
        freeProjectileRecord(mem, shot.address());
        return;
    }
    // Cells lie row by row, and the record holds the cell's address rather than its index: with
    // width 10, cx 3 and cz 2 select entry 23.
    shot.setCell(mem.read32(layout::kGridCellTable) +
                 static_cast<std::uint32_t>(cz * width + cx) * GridCellLayout::kSize);
    linkProjectileRecord(mem, shot.address());
}

void setVelocity(const ProjectileRecordView& shot, const Vector3& v) {
    const ProjectileVectorView velocity = shot.velocity();
    velocity.setX(v[0]);
    velocity.setY(v[1]);
    velocity.setZ(v[2]);
}

}  // namespace

void fireEnemyShot(PlayerControlMemory mem, SineTable sine, std::uint32_t enemy) {
    const std::uint32_t record = allocProjectileRecord(mem);
    if (record == 0) return;
    const EnemyRecord e(mem, enemy);
    const ProjectileRecordView shot(mem, record);

    const ProjectileVectorView p = shot.position();
    p.setX(e.x());
    const std::int32_t extra = e.isKind(EnemyKind::Guard) ? kGuardShotExtra : 0;
    p.setY(wrap16(e.y() + kShotHeight + extra));
    p.setZ(e.z());

    // The pitch toward the player: the angle of (height difference, distance) seen from the origin.
    const std::uint32_t scratch = EnemyComponentLayout::kShotPitchScratch;
    const std::int16_t playerY = mem.readI16(layout::kPlayerPosition + 2);
    // The height difference goes in the first word and the distance in the third, so a routine
    // that measures bearings returns a pitch. With enemy and player both at height 0 the
    // difference is 576 - 640 = -64, or 64 for a GUARD.
    mem.write16(scratch + 0, static_cast<std::uint16_t>(wrap16(p.y() - playerY - kAimBelowPlayer)));
    mem.write16(scratch + 2, 0);
    mem.write16(scratch + 4,
                static_cast<std::uint16_t>(horizontalDistance(mem, p.address(), layout::kPlayerPosition)));
    const std::uint32_t pitch = bearingBetween(mem, EnemyComponentLayout::kShotPitchOrigin, scratch);

    const std::int16_t h = shotHeading(e);
    const Vector3 forward{0, 0, wrap16(e.movement() + kShotSpeedBase)};
    // The pitch has to be applied while the vector still lies along z; once it is turned to the
    // heading, a rotation about x would no longer be a pure pitch. 2048 is half of the 4096-step
    // circle, used here to offset the pitch and below as a roll.
    const Vector3 pitched = rotateVector(sine, {wrap16(static_cast<std::int32_t>(pitch) - 2048), 0, 0}, forward);
    setVelocity(shot, rotateVector(sine, {0, h, 2048}, pitched));

    shot.setLife(kShotLife);
    shot.setInitialLife(kShotLife);
    shot.setType(ProjectileType::kEnemyShot);
    shot.setDamage(kShotDamage);
    shot.setOrientation(0, 0);
    shot.setOrientation(1, h);
    shot.setOrientation(2, 0);
    shot.setHarmless(0);
    launch(mem, shot);
}

void fireEnemyHeavyShot(PlayerControlMemory mem, SineTable sine, std::uint32_t enemy) {
    const std::uint32_t record = allocProjectileRecord(mem);
    if (record == 0) return;
    const EnemyRecord e(mem, enemy);
    const ProjectileRecordView shot(mem, record);

    const ProjectileVectorView p = shot.position();
    p.setX(e.x());
    p.setY(wrap16(e.y() + kHeavyShotHeight));
    p.setZ(e.z());

    const std::int16_t playerY = mem.readI16(layout::kPlayerPosition + 2);
    // Compares feet with feet, ignoring the launch height, and knows three cases: player higher
    // 512, lower -512, level 0. 512 is an eighth of a turn.
    const std::int16_t pitch = e.y() < playerY ? kHeavyShotPitch : e.y() > playerY ? -kHeavyShotPitch : 0;
    const std::int16_t h = shotHeading(e);
    const Vector3 forward{0, 0, wrap16(e.movement() + kShotSpeedBase)};
    Vector3 v = rotateVector(sine, {0, h, 0}, rotateVector(sine, {pitch, 0, 0}, forward));
    // Replaces the vertical part the pitch produced, so every heavy shot starts with the same
    // climb. What remains of a pitch of 512 or -512 is a horizontal speed of about 0.71 of the
    // level one.
    v[1] = kHeavyShotLift;
    setVelocity(shot, v);

    shot.setGraphic(mem.read32(EnemyComponentLayout::kHeavyShotGraphic));
    shot.setOrientation(0, 0);
    // The negated heading, not the flight heading: 0x300 gives 0xD00 here, while the velocity uses
    // 0xB00. The mask brings the negative value back into 0..0xFFF.
    shot.setOrientation(1, static_cast<std::int16_t>(-e.heading() & 0xFFF));
    shot.setOrientation(2, 0);
    shot.setBounce(kHeavyShotBounce);
    shot.setDamage(kHeavyShotDamage);
    shot.setLife(kShotLife);
    shot.setInitialLife(kShotLife);
    shot.setType(ProjectileType::kEnemyGrenade);
    shot.setHarmless(0);
    launch(mem, shot);
}

}  // namespace morvath

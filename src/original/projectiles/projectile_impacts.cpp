/*
 * Decides what a projectile strikes at its present position and carries out the consequences for
 * level objects, enemies and the player. The tests return 0 for no contact and all ones for a hit;
 * taking the record off the list is left to the caller, though some tests step it back or detonate
 * it first. They rely on the record's cell word, so it has to match the position before they run.
 * Enemy and object damage is worked out here, while deaths, effects, sounds and explosions go
 * through the hook chain, whose routines may change the memory these tests read.
 */
#include "original/projectiles/projectile_impacts.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "original/combat/combat_routines.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/object_record.h"
#include "original/projectiles/enemy_hit_index.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/random_state.h"

namespace morvath::original {
namespace {

using IL = ImpactLayout;

constexpr PlayerControlResult kHit = 0xFFFFFFFF;

// Cell types and occupant codes the level tests single out.
constexpr std::uint8_t kCellSolid = 20;
constexpr std::uint8_t kOccupantWallObject = 21;  // breaks only to the autogun here
constexpr std::uint8_t kOccupantBarrel = 23;
constexpr std::uint8_t kOccupantCrate = 25;       // tall: a band of 1024
constexpr std::uint8_t kOccupantSecretWall = 28;
constexpr std::uint8_t kOccupantBreakableWall = 29;

bool modeFlagSet(PlayerControlMemory mem) { return mem.read8(layout::kNonCampaignModeFlag) != 0; }

std::uint32_t signExtend(std::int32_t v) { return static_cast<std::uint32_t>(v); }

bool isBulletType(std::uint8_t t) {
    return t == ProjectileType::kPistolShot || t == ProjectileType::kShotgunShot ||
           t == ProjectileType::kCarbineShot || t == ProjectileType::kAutogunShot;
}
// The enemy grenade is left out: Turn::explosive tests it against the player and not the enemies.
bool isThrownExplosive(std::uint8_t t) {
    return t == ProjectileType::kThrownExplosive || t == ProjectileType::kSeismicCharge ||
           t == ProjectileType::kGrenade;
}

// The projectile's cell and the heights at its position, as the level tests read them.
struct CellAtRecord {
    PlayerControlMemory mem;
    ProjectileRecordView r;
    std::uint32_t cell;
    std::uint8_t type, occupant;
    std::int32_t y;

    // Type, occupant and y are a snapshot and stay as read even when damageObject changes the
    // level or the record is moved; height() reads the position anew.
    CellAtRecord(PlayerControlMemory m, std::uint32_t record)
        : mem(m),
          r(m, record),
          cell(r.cell()),
          type(m.read8(cell + GridCellLayout::kType)),
          occupant(m.read8(cell + GridCellLayout::kOccupant)),
          y(r.position().y()) {}

    std::int32_t height(std::uint32_t selector) const {
        const ImageGrid g(mem);
        const auto p = r.position();
        return levelHeightAt(mem, g.gridX(p.x()), g.gridZ(p.z()), selector);
    }
    std::int32_t floor() const { return height(0); }
    std::int32_t ceiling() const { return height(1); }
    std::uint8_t occupantIndex() const { return mem.read8(cell + GridCellLayout::kOccupantIndex); }
    void damageObject(const OriginalHook& hooks, std::int16_t damage) const {
        damageLevelObject(mem, occupantIndex(), damage, hooks);
    }
    static bool isObject(std::uint8_t occ) { return occ >= 20 && occ <= 254; }
    // The band starts at the floor and includes both ends: on a floor at 256 a crate covers 256 to
    // 1280, other objects 256 to 768.
    std::int32_t band() const { return occupant == kOccupantCrate ? 1024 : 512; }
};

// How far ahead of the eye an enemy lies along the view, for the aimed shots' range cut. The
// angles are read at each test, as a routine run for an earlier hit may have turned the view.
double aheadOfEye(PlayerControlMemory mem, std::int32_t dx, std::int32_t dyFromEye, std::int32_t dz) {
    const double pi = 3.14159265358979323846;
    // 4096 units make a full turn. With both angles 0 the result is dz; at a view angle of 1024, a
    // quarter turn, and no pitch it is -dx.
    const double a = mem.readI16(layout::kViewAngle) * 2.0 * pi / 4096.0;
    const double b = -mem.readI16(IL::kViewPitch) * 2.0 * pi / 4096.0;
    return std::sin(b) * dyFromEye + std::cos(b) * (std::cos(a) * dz - std::sin(a) * dx);
}

}  // namespace

std::int16_t levelHeightAt(PlayerControlMemory mem, std::uint32_t gx, std::uint32_t gz, std::uint32_t selector) {
    const ImageGrid g(mem);
    const std::uint32_t column = gx >> kCellShift;
    const std::uint32_t row = gz >> kCellShift;
    if (column >= g.width || row >= g.height) return 0;
    const GridCell cell = readGridCell(mem, g.cellAddress(column, row));
    if (selector == 0) return cellFloorHeight(cell, gx & kInCellMask, gz & kInCellMask);
    return static_cast<std::int16_t>(cell.ceilingHeight());
}

void stepProjectileBack(PlayerControlMemory mem, std::uint32_t record) {
    const ProjectileRecordView r(mem, record);
    const auto p = r.position();
    const auto v = r.velocity();
    // Takes back one velocity with 16-bit wrap, so a step that crossed the edge of the range is
    // undone too. It has to come before stopProjectile, since a zeroed velocity would leave the
    // record where it struck.
    p.setX(static_cast<std::int16_t>(p.x() - v.x()));
    p.setY(static_cast<std::int16_t>(p.y() - v.y()));
    p.setZ(static_cast<std::int16_t>(p.z() - v.z()));
    const ImageGrid g(mem);
    // The previous position was inside the grid, so no bound is tested.
    r.setCell(g.cellAddress(g.gridX(p.x()) >> kCellShift, g.gridZ(p.z()) >> kCellShift));
}

void stopProjectile(PlayerControlMemory mem, std::uint32_t record) {
    const auto v = ProjectileRecordView(mem, record).velocity();
    v.setX(0);
    v.setY(0);
    v.setZ(0);
}

void detonateProjectile(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks) {
    const ProjectileRecordView r(mem, record);
    PlayerControlMemory view = mem;
    // The routine gets the address of the position, not its values, so the record must already be
    // where the blast belongs, and not yet be freed, at this call.
    hooks(view, kRoutineDetonateExplosion, r.positionAddress(), r.cell(), 0);
}

void projectileBurst(PlayerControlMemory mem, std::uint32_t record, std::int32_t heightOffset, const OriginalHook& hooks) {
    const auto p = ProjectileRecordView(mem, record).position();
    PlayerControlMemory view = mem;
    hooks(view, kRoutineExplosionEffect, signExtend(p.x()), signExtend(p.y() + heightOffset), signExtend(p.z()));
}

void projectileImpactMark(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks) {
    const std::uint8_t type = mem.read8(ProjectileRecordView(mem, record).cell() + GridCellLayout::kType);
    const std::uint32_t surface = type == cell_type::kQuietSlowFloor ? 1 : type == cell_type::kMoltenFloor ? 2 : 0;
    PlayerControlMemory view = mem;
    hooks(view, kRoutineImpactMark, record, surface, 0);
}

PlayerControlResult projectileLevelImpact(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks) {
    const CellAtRecord c(mem, record);
    const std::uint8_t t = c.r.type();
    const std::int16_t damage = c.r.damage();
    // A barrel in a solid cell goes on to the band test below, so that it can take damage; the
    // cell still stops the shot at any height.
    if (c.type == kCellSolid && c.occupant != kOccupantBarrel) return kHit;
    // The three wall occupants are settled before any height is read: they stop a shot at every
    // height, and only the types named in each branch damage them.
    if (c.occupant == kOccupantBreakableWall) {
        if (isBulletType(t)) c.damageObject(hooks, damage);
        return kHit;
    }
    if (c.occupant == kOccupantSecretWall) {
        if (isBulletType(t)) c.damageObject(hooks, damage);
        // An enemy shot counts 16 times against a secret wall: damage 10 takes off 160.
        if (t == ProjectileType::kEnemyShot) c.damageObject(hooks, static_cast<std::int16_t>(16 * damage));
        return kHit;
    }
    if (c.occupant == kOccupantWallObject) {
        if (t == ProjectileType::kAutogunShot) c.damageObject(hooks, damage);
        return kHit;
    }
    const std::int32_t f = c.floor();
    const std::int32_t y = c.y;
    if (CellAtRecord::isObject(c.occupant) && f <= y && y <= f + c.band()) {
        if (!(c.occupant == kOccupantBarrel && t == ProjectileType::kPistolShot)) c.damageObject(hooks, damage);
        return kHit;
    }
    // A solid cell that gets this far holds a barrel that was missed above or below its band. The
    // two special floors are struck above their height: with the floor at 0, y = 300 is an impact
    // over a quiet floor (below 384) but not over a molten one (256).
    if (c.type == kCellSolid || (c.type == cell_type::kQuietSlowFloor && y < f + 384) || y < f ||
        (c.type == cell_type::kMoltenFloor && y < f + 256)) {
        return kHit;
    }
    return c.ceiling() < y ? kHit : 0;
}

// The level test for thrown explosives. The floor is not tested, as Turn::explosive bounces the
// record off it. A nonzero result does not always mean that the record was stepped back and
// detonated; the wall and ceiling cases below differ.
PlayerControlResult projectileCellImpact(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks) {
    const CellAtRecord c(mem, record);
    const std::int16_t damage = c.r.damage();
    // Stepping back comes first so that the blast starts from the place and cell before the
    // impact, not from inside the wall or object.
    const auto finish = [&] {
        stepProjectileBack(mem, record);
        detonateProjectile(mem, record, hooks);
        return kHit;
    };
    if (c.type == kCellSolid) {
        if (c.occupant == kOccupantBarrel) {
            const std::int32_t f = c.floor();
            if (f <= c.y && c.y <= f + 512) c.damageObject(hooks, damage);
        }
        return finish();
    }
    if (c.occupant == kOccupantWallObject || c.occupant == kOccupantSecretWall ||
        c.occupant == kOccupantBreakableWall) {
        c.damageObject(hooks, damage);
        // occupant is still the value read at the start, though the damage may have destroyed the
        // object. The secret and the breakable wall leave the record in place and undetonated.
        return c.occupant == kOccupantWallObject ? finish() : kHit;
    }
    if (CellAtRecord::isObject(c.occupant)) {
        const std::int32_t f = c.floor();
        if (f <= c.y && c.y <= f + c.band()) {
            c.damageObject(hooks, damage);
            return finish();
        }
    }
    const std::int32_t g = c.ceiling();
    if (g >= c.y) return 0;
    // Putting the record 256 below the ceiling makes the caller's burst appear under it; there is
    // no detonation on this path.
    if (c.r.type() != ProjectileType::kBouncingExplosive) c.r.position().setY(static_cast<std::int16_t>(g - 256));
    return kHit;
}

PlayerControlResult projectileHitsPlayer(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks) {
    const ProjectileRecordView r(mem, record);
    const std::uint8_t type = r.type();
    if (type == 10 && modeFlagSet(mem)) return 0;
    const auto p = r.position();
    const std::int32_t dy = p.y() - mem.readI16(layout::kPlayerPosition + 2);
    if (static_cast<std::uint32_t>(dy) > 1024) return 0;  // below the feet wraps to a large value
    if (std::abs(p.x() - mem.readI16(layout::kPlayerPosition)) > 255) return 0;
    if (std::abs(p.z() - mem.readI16(layout::kPlayerPosition + 4)) > 255) return 0;
    PlayerControlMemory view = mem;
    if (type == ProjectileType::kEnemyShot) {
        hooks(view, kRoutineApplyPlayerDamageWithKick, signExtend(r.damage()), signExtend(r.orientation(1)), 3);
    } else {
        hooks(view, kRoutineApplyPlayerDamageMarked, signExtend(r.damage()), 5, 0);
    }
    return kHit;
}

namespace {

// One projectile's test against the enemies: what the test reads once, and the test of one enemy.
class EnemyHitTest {
public:
    enum class Outcome { Miss, Hit, HitAndStop };

    // pos_ starts as a view of address 0 and gets its real one in start(), so position() and
    // test() are valid only after start() has returned true.
    EnemyHitTest(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks, bool aimed)
        : mem_(mem), record_(record), hooks_(hooks), aimed_(aimed), r_(mem, record), type_(r_.type()),
          mode_(modeFlagSet(mem)), pos_(mem, 0) {}

    // False when the record takes no part (harmless, or type 10 under the mode rules); else reads
    // what every enemy's test shares.
    bool start() {
        if (r_.harmless() != 0 || (type_ == 10 && mode_)) return false;
        baseDamage_ = r_.damage();
        // Damage counts double in the first part of the flight: with initial life 20 and damage 8,
        // a hit does 16 while life is 10 or more and 8 after that.
        if (r_.life() >= (r_.initialLife() >> 1)) baseDamage_ *= 2;
        visibility_ = mem_.read16(r_.cell() + GridCellLayout::kVisibility);
        // Doubles the box for a shotgun shot, except for the height in the colonist's special
        // case. EnemyHitIndex allows for twice the box at most, so a larger shift would make it
        // leave out enemies that the walk finds.
        shift_ = type_ == ProjectileType::kShotgunShot ? 1 : 0;
        pos_ = r_.position();
        px_ = mem_.readI16(layout::kPlayerPosition);
        py_ = mem_.readI16(layout::kPlayerPosition + 2);
        pz_ = mem_.readI16(layout::kPlayerPosition + 4);
        return true;
    }

    bool mode() const { return mode_; }
    const ProjectileVectorView& position() const { return pos_; }

    // The enemy at `address`, position n on the active list.
    Outcome test(const EnemyRecord& e, std::uint32_t n) const;

private:
    PlayerControlMemory mem_;
    std::uint32_t record_;
    const OriginalHook& hooks_;
    bool aimed_;
    ProjectileRecordView r_;
    std::uint8_t type_;
    bool mode_;
    std::int32_t baseDamage_ = 0;
    std::uint16_t visibility_ = 0;
    int shift_ = 0;
    ProjectileVectorView pos_;
    std::int32_t px_ = 0, py_ = 0, pz_ = 0;
};

EnemyHitTest::Outcome EnemyHitTest::test(const EnemyRecord& e, std::uint32_t n) const {
    const PlayerControlMemory mem = mem_;
    if (e.isKind(EnemyKind::Queen) && e.recoveryTimer() == 0xFFFF) return Outcome::Miss;

    // Mode slots go by list position, so n has to count the enemies that missed as well.
    const std::uint32_t slot = IL::kModeSlots + IL::kModeSlotSize * n;
    if (mode_) {
        if (mem.read32(slot + IL::kModeSlotWord) == 0xFFFFFFFF ||
            mem.read32(slot + IL::kModeSlotOwner) == mem.read32(IL::kModeOwner) ||
            mem.readI16(slot + IL::kModeSlotState) == 10) {
            return Outcome::Miss;
        }
    } else {
        if (e.aiState() > static_cast<std::uint8_t>(EnemyAiState::LastAlive)) return Outcome::Miss;
        // An unaimed shot needs a visibility bit in common with the enemy's cell: 0x0005 against
        // 0x0002 gives 0 and misses. Aimed shots skip this and have the range cut below instead.
        if (!aimed_ && (visibility_ & mem.read16(e.cell() + GridCellLayout::kVisibility)) == 0) return Outcome::Miss;
    }
    if (e.x() == -1 && e.z() == -1) return Outcome::Miss;

    // Slot coordinates are 32 bits wide, so the differences are formed in 64 bits, where they
    // cannot overflow.
    const std::int64_t ex = mode_ ? mem.readI32(slot + IL::kModeSlotX) : e.x();
    const std::int64_t ez = mode_ ? mem.readI32(slot + IL::kModeSlotZ) : e.z();
    const std::int64_t dx = std::llabs(pos_.x() - ex);
    const std::int64_t dz = std::llabs(pos_.z() - ez);
    const std::int32_t dyRaw = pos_.y() - e.y();
    const std::int32_t dyAbs = mode_ ? 0 : static_cast<std::uint16_t>(std::abs(dyRaw));
    const std::int32_t extentY = static_cast<std::int16_t>(e.bodyHeight());
    bool verticalMiss;
    if (aimed_ && !mode_ && e.isKind(EnemyKind::Colonist)) {
        // An aimed shot at a colonist has an uneven band: with an extent of 500 it runs from 499
        // below the enemy's y to 1023 above.
        verticalMiss = dyRaw >= 1024 || -extentY >= dyRaw;
    } else {
        verticalMiss = dyAbs >= (extentY << shift_);
    }
    const std::int32_t halfX = static_cast<std::int16_t>(e.halfWidthX());
    const std::int32_t halfZ = static_cast<std::int16_t>(e.halfWidthZ());
    // The bounds are strict: with a half width of 200, a distance of 199 hits and 200 misses (399
    // and 400 for the shotgun). An extent of 0 or less can never be hit.
    if (!(dx < (halfX << shift_) && dz < (halfZ << shift_) && !verticalMiss)) return Outcome::Miss;
    // An aimed shot never reaches enemies 5100 or more ahead of the eye along the view. Both
    // tests only skip, so the far dearer range cut runs only for an enemy the box test hit.
    if (aimed_ && aheadOfEye(mem, e.x() - px_, e.y() - py_ - 768, e.z() - pz_) >= 5100.0) return Outcome::Miss;

    // Written before damageEnemy runs, since under the mode rules that function names the enemy by
    // this byte and not by its address.
    mem.write8(IL::kLastHitEnemy, static_cast<std::uint8_t>(n));
    std::int32_t damage = baseDamage_;
    if (isThrownExplosive(type_)) {
        if (mode_) {
            damageEnemy(mem, e.address(), 1024, -1, hooks_);
            enemyHitReaction(mem, e.address(), record_, hooks_);
            return Outcome::HitAndStop;
        }
        // Taking the enemy's whole health as the damage brings it to exactly 0. The queen takes
        // the ordinary damage instead.
        if (!e.isKind(EnemyKind::Queen)) damage = e.health();
    }
    // Kept so that a flame reports a kill only when this very hit takes the health from above 0 to
    // below 1: 5 less 8 reports, a further hit at -3 does not.
    const std::int16_t healthBefore = e.health();
    damageEnemy(mem, e.address(), static_cast<std::int16_t>(damage), isThrownExplosive(type_) ? -1 : 0, hooks_);
    if (type_ == ProjectileType::kFlame && healthBefore > 0 && e.health() < 1) {
        PlayerControlMemory view = mem;
        hooks_(view, kRoutineReportFlameKill, e.address(), 0, 0);
    }
    enemyHitReaction(mem, e.address(), record_, hooks_);
    // Shotgun and autogun shots go on through the remaining enemies.
    if (type_ != ProjectileType::kShotgunShot && type_ != ProjectileType::kAutogunShot) return Outcome::HitAndStop;
    return Outcome::Hit;
}

// The test of every enemy from `address` (list position n) to the end of the list.
PlayerControlResult walkEnemies(const EnemyHitTest& test, PlayerControlMemory mem, std::uint32_t address,
                                std::uint32_t n, PlayerControlResult result) {
    // The successor is read before the test, because a hit may run the death routine and change
    // the links. n grows on misses too, and result brings in a hit made before the walk.
    for (; address != 0; ++n) {
        const EnemyRecord e(mem, address);
        address = e.next();
        switch (test.test(e, n)) {
            case EnemyHitTest::Outcome::Miss: break;
            case EnemyHitTest::Outcome::Hit: result = kHit; break;
            case EnemyHitTest::Outcome::HitAndStop: return kHit;
        }
    }
    return result;
}

}  // namespace

PlayerControlResult projectileHitsEnemy(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks,
                                        bool aimed, EnemyHitIndex* index) {
    EnemyHitTest test(mem, record, hooks, aimed);
    if (!test.start()) return 0;

    // With an index, only the enemies near the shot are tested; every other one would miss. The
    // first hit runs routines that may change anything, so the rest of the list is walked.
    const ProjectileVectorView& pos = test.position();
    if (index != nullptr && !test.mode() && mem.fits(pos.address(), ProjectileVectorLayout::kSize)) {
        std::array<EnemyHitIndex::Entry, EnemyRecordLayout::kPoolCount> near;
        const int count = index->near(mem, pos.x(), pos.z(), near);
        if (count >= 0) {
            // The entries come in list order, so the first one hit is the same enemy the walk
            // would find first.
            for (int k = 0; k < count; ++k) {
                const EnemyRecord e(mem, near[static_cast<std::size_t>(k)].address);
                const std::uint32_t next = e.next();
                const std::uint32_t n = near[static_cast<std::size_t>(k)].listPosition;
                switch (test.test(e, n)) {
                    case EnemyHitTest::Outcome::Miss: break;
                    case EnemyHitTest::Outcome::Hit: return walkEnemies(test, mem, next, n + 1, kHit);
                    case EnemyHitTest::Outcome::HitAndStop: return kHit;
                }
            }
            return 0;
        }
    }
    return walkEnemies(test, mem, mem.read32(layout::kEnemyActiveHead), 0, 0);
}

void enemyHitReaction(PlayerControlMemory mem, std::uint32_t enemy, std::uint32_t record, const OriginalHook& hooks) {
    const EnemyRecord e(mem, enemy);
    const std::uint8_t kind = e.kind();
    if (kind == 0 || kind >= 15) return;
    PlayerControlMemory view = mem;
    if (e.isKind(EnemyKind::Queen) && (nextRandom(mem) & 7) == 0) hooks(view, kRoutineSoundCue, 4, 0, 0);
    // Kind 13 gives 10, kinds 1 to 9 give 9, and 10, 11, 12 and 14 give 8.
    const std::uint32_t code = kind == 13 ? 10 : kind <= 9 ? 9 : 8;
    hooks(view, kRoutineHitEffect, record, code, 0);
}

PlayerControlResult damageEnemy(PlayerControlMemory mem, std::uint32_t enemy, std::int16_t damage,
                                std::int16_t explosive, const OriginalHook& hooks) {
    const EnemyRecord e(mem, enemy);
    const bool mode = modeFlagSet(mem);
    if (!mode && (e.recoveryTimer() != 0 || e.aiState() >= static_cast<std::uint8_t>(EnemyAiState::Hurt))) return 0;
    if (e.aiState() == 4 && e.isKind(EnemyKind::Colonist)) return 0;
    PlayerControlMemory view = mem;
    // Under the mode rules the health is left to the routine, which gets the list position last
    // written by the hit test, not the enemy's address.
    if (mode) return hooks(view, kRoutineModeEnemyDamage, mem.read8(ImpactLayout::kLastHitEnemy), signExtend(damage), 0);

    e.setHealth(static_cast<std::int16_t>(e.health() - damage));
    if (e.isKind(EnemyKind::Queen) && e.health() <= 25) hooks(view, kRoutineSoundCue, 32, 0, 0);
    if (e.health() > 0) return hooks(view, kRoutineEnemyHurt, enemy, 0, 0);

    if (e.isKind(EnemyKind::Leaper) && (nextRandom(mem) & 1) == 1) hooks(view, kRoutineSoundCue, 30, 0, 0);
    const std::uint8_t kind = e.kind();
    if (explosive != 0 && kind >= 2 && kind <= 14 && !e.isKind(EnemyKind::Queen) && !e.isKind(EnemyKind::Colonist)) {
        // Set before the death routine is called, so that the flag is already there when it runs.
        e.setFlags(e.flags() | kEnemyFlagRemoveOnDying);
    }
    return hooks(view, kRoutineEnemyDeath, enemy, 0, 0);
}

void damageLevelObject(PlayerControlMemory mem, std::uint8_t index, std::int16_t damage, const OriginalHook& hooks) {
    const ObjectRecordView o(mem, objectRecordAddress(mem.read32(layout::kObjectTableAddress), index));
    // A destroyed object ignores further hits, so its countdown is not drawn again.
    if (o.isDestroyed()) return;
    o.setHitPoints(static_cast<std::int16_t>(o.hitPoints() - damage));
    if (o.hitPoints() > 0) return;
    o.setFlags(o.flags() | kObjectFlagDestroyed);
    o.setCountdown(static_cast<std::uint8_t>((nextRandom(mem) & 7) + 1));
    if (modeFlagSet(mem) && mem.read8(ImpactLayout::kSecondModeFlag) != 0) {
        mem.write8(ImpactLayout::kObjectBytes + index, 0);
        PlayerControlMemory view = mem;
        hooks(view, kRoutineModeObjectDestroyed, 0, 0, 0);
    }
}

// The entries from here on take their arguments from the call's words and pass its chain on where
// the routine needs one; those that have no result to hand back return 0.
PlayerControlResult stepProjectileBackNative(const HookCall& call) {
    stepProjectileBack(call.mem, call.a0);
    return 0;
}
PlayerControlResult projectileCellImpactNative(const HookCall& call) {
    return projectileCellImpact(call.mem, call.a0, call.chain);
}
PlayerControlResult projectileLevelImpactNative(const HookCall& call) {
    return projectileLevelImpact(call.mem, call.a0, call.chain);
}
// Called through a hook, the test is the unaimed one, with the visibility check.
PlayerControlResult projectileHitsEnemyNative(const HookCall& call) {
    return projectileHitsEnemy(call.mem, call.a0, call.chain, false);
}
PlayerControlResult projectileHitsPlayerNative(const HookCall& call) {
    return projectileHitsPlayer(call.mem, call.a0, call.chain);
}
PlayerControlResult enemyHitReactionNative(const HookCall& call) {
    enemyHitReaction(call.mem, call.a0, call.a1, call.chain);
    return 0;
}
PlayerControlResult damageEnemyNative(const HookCall& call) {
    // The casts keep the low 16 bits as a signed value: 0xFFFF arrives as -1, the explosive mark
    // the hit test uses.
    damageEnemy(call.mem, call.a0, static_cast<std::int16_t>(call.a1), static_cast<std::int16_t>(call.a2), call.chain);
    return 0;
}
PlayerControlResult damageLevelObjectNative(const HookCall& call) {
    damageLevelObject(call.mem, static_cast<std::uint8_t>(call.a0), static_cast<std::int16_t>(call.a1), call.chain);
    return 0;
}

}  // namespace morvath::original

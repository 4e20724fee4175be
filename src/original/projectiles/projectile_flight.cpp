/*
 * Moves the whole projectile pool by its velocities, then walks the active list and gives each
 * record one turn. A turn finds the record's cell, ages it and hands it to the rule of its type,
 * which tests the level, the enemies or the player as that type needs and then either draws the
 * record or takes it off the list and frees it. Positions have already moved when a turn starts,
 * so a rule that needs the previous position subtracts the velocity. The scheduler cursor is moved
 * on last, also when nothing flew.
 */
#include "original/projectiles/projectile_flight.h"

#include <algorithm>
#include <cstdlib>

#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/projectiles/enemy_hit_index.h"
#include "original/projectiles/projectile_impacts.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/random_state.h"
#include "original/runtime/task_record.h"

namespace morvath::original {
namespace {

using F = ProjectileFlightLayout;
namespace T = ProjectileType;

// sweptShot divides by this with a shift of 6, so the two must change together.
constexpr std::int32_t kSweepStep = 64;       // longest sub-step of a swept shot
constexpr std::int32_t kUnitScale = 4096;     // 1.0 in 4.12

// Sounds of the flight rules.
constexpr std::uint32_t kSoundSoftImpact = 37;   // molten and quiet floors
constexpr std::uint32_t kSoundMetalImpact = 35;  // missions 12..21
constexpr std::uint32_t kSoundImpact = 36;
constexpr std::uint32_t kSoundBounce = 109;

std::int16_t i16(std::int32_t v) { return static_cast<std::int16_t>(v); }

bool modeFlag(PlayerControlMemory mem) { return mem.read8(layout::kNonCampaignModeFlag) != 0; }

// One record's turn, with the pass's chain and grid.
class Turn {
public:
    Turn(PlayerControlMemory mem, const OriginalHook& hooks, const ImageGrid& grid, std::uint32_t record,
         EnemyHitIndex* index)
        : mem_(mem), hooks_(hooks), grid_(grid), index_(index), r_(mem, record), pos_(r_.position()),
          vel_(r_.velocity()) {}

    void run(bool sweep);

private:
    PlayerControlMemory mem_;
    const OriginalHook& hooks_;
    const ImageGrid& grid_;
    EnemyHitIndex* index_;
    // pos_ and vel_ are initialized from r_, so r_ has to stay declared before them.
    ProjectileRecordView r_;
    ProjectileVectorView pos_;
    ProjectileVectorView vel_;

    std::uint32_t address() const { return r_.address(); }
    std::uint8_t cellType() const { return mem_.read8(r_.cell() + GridCellLayout::kType); }
    std::int32_t floor() const { return levelHeightAt(mem_, grid_.gridX(pos_.x()), grid_.gridZ(pos_.z()), 0); }

    PlayerControlResult call(std::uint32_t routine, std::uint32_t a0 = 0, std::uint32_t a1 = 0,
                             std::uint32_t a2 = 0) const {
        PlayerControlMemory view = mem_;
        return hooks_(view, routine, a0, a1, a2);
    }
    // Unlinks first, then frees. The record may be reused from here on, so each rule returns
    // straight after this call.
    void end() const {
        removeProjectileRecord(mem_, address(), hooks_);
        freeProjectileRecord(mem_, address());
    }
    void render() const { call(kRoutineRenderProjectile, address()); }
    void cellTrigger() const { call(kRoutineProjectileCellTrigger, address()); }
    void playSound(std::uint32_t sound, std::uint32_t flag = 0) const {
        call(kRoutinePlaySoundAt, sound, r_.positionAddress(), flag);
    }
    void playImpactSound() const {
        const std::uint8_t type = cellType();
        std::uint32_t sound = kSoundImpact;
        if (type == cell_type::kMoltenFloor || type == cell_type::kQuietSlowFloor) {
            sound = kSoundSoftImpact;
        } else {
            const std::uint32_t mission = mem_.read32(F::kMissionIndex);
            if (mission >= 12 && mission <= 21) sound = kSoundMetalImpact;
        }
        playSound(sound);
    }
    bool levelImpact() const { return projectileLevelImpact(mem_, address(), hooks_) != 0; }
    bool hitsEnemy(bool aimed) const { return projectileHitsEnemy(mem_, address(), hooks_, aimed, index_) != 0; }
    bool hitsPlayer() const { return projectileHitsPlayer(mem_, address(), hooks_) != 0; }

    // vy becomes -2 when it is 4, otherwise it falls by 4.
    void fallByFour() const { vel_.setY(vel_.y() == 4 ? -2 : i16(vel_.y() - 4)); }

    void sweptShot();
    void shotOrFlame();
    void enemyShot();
    void bouncer();
    void faller();
    void dropper();
    void explosive();
    void playerHitter();
    void rebounder();
};

void Turn::run(bool sweep) {
    const std::uint32_t cell = grid_.cellAt(pos_.x(), pos_.z());
    if (cell == 0) return end();
    r_.setCell(cell);

    const std::uint8_t type = r_.type();
    // A life of 1 ends here and is not counted down to 0, so a record at life 5 gets four full
    // turns, unless its rule takes off more, and the decrement below cannot wrap.
    if (r_.life() <= 1) {
        if (type == T::kThrownExplosive || type == T::kSeismicCharge || type == T::kEnemyGrenade ||
            type == T::kGrenade) {
            detonateProjectile(mem_, address(), hooks_);
            projectileBurst(mem_, address(), 0, hooks_);
        }
        return end();
    }
    r_.setLife(static_cast<std::uint8_t>(r_.life() - 1));

    switch (type) {
    case T::kPistolShot:
    case T::kShotgunShot:
    case T::kCarbineShot:
    case T::kAutogunShot:
        return sweep ? sweptShot() : shotOrFlame();
    case T::kFlame: return shotOrFlame();
    case T::kEnemyShot: return enemyShot();
    case T::kBouncingExplosive:
    case T::kBouncingExplosiveWithSound: return bouncer();
    case 7: return faller();
    case 8:
    case 9:
    case 10: return dropper();
    case T::kThrownExplosive:
    case T::kSeismicCharge:
    case T::kEnemyGrenade:
    case T::kGrenade: return explosive();
    case 14:
    case 16: return playerHitter();
    case 17:
    case 18: return rebounder();
    case 20:
    case 21: vel_.setY(i16(vel_.y() - 6)); return render();
    default: vel_.setY(i16(vel_.y() - 4)); return render();  // 22 and above
    }
}

// A player's shot tests the level and the enemies at every sub-step of at most 64 units back
// along this tick's path, so that it cannot pass through a thin wall or an enemy.
void Turn::sweptShot() {
    // The pool was moved twice this tick in the non-campaign mode, so the path to trace back is
    // twice the velocity.
    const std::int32_t factor = modeFlag(mem_) ? 2 : 1;
    const std::int32_t dx = vel_.x() * factor, dy = vel_.y() * factor, dz = vel_.z() * factor;
    const std::int32_t longest = std::max({std::abs(dx), std::abs(dy), std::abs(dz)});
    // Rounds up, so no component moves more than 64 a step: a longest component of 200 gives (200
    // + 63) >> 6 = 4 steps of 50, and 64 gives 1. A shot at rest gives 0, which steps raises to 1
    // to keep the divisions below valid.
    const std::int32_t n = (longest + kSweepStep - 1) >> 6;
    const std::int32_t steps = n == 0 ? 1 : n;
    const std::int32_t sx = pos_.x() - dx, sy = pos_.y() - dy, sz = pos_.z() - dz;

    bool hit = false;
    std::int32_t l = 0;
    do {
        ++l;
        // Multiplying before dividing keeps the rounding from adding up, and the last step, l ==
        // steps, lands exactly on the position the pass had reached.
        pos_.setX(i16(sx + l * dx / steps));
        pos_.setY(i16(sy + l * dy / steps));
        pos_.setZ(i16(sz + l * dz / steps));
        const std::uint32_t cell = grid_.cellAt(pos_.x(), pos_.z());
        if (cell == 0) return end();
        r_.setCell(cell);
        if (levelImpact()) {
            projectileImpactMark(mem_, address(), hooks_);
            playImpactSound();
            return end();
        }
        cellTrigger();
        hit = hitsEnemy(true);
    } while (l < n && !hit);
    if (hit) return end();
    cellTrigger();
    render();
}

void Turn::shotOrFlame() {
    const bool flame = r_.type() == T::kFlame;
    if (levelImpact()) {
        if (!flame) {
            projectileImpactMark(mem_, address(), hooks_);
            playImpactSound();
            return end();
        }
        // A flame is not ended by contact: it goes back one step and stays there without velocity,
        // drawn and tested again each tick until its life runs out.
        stepProjectileBack(mem_, address());
        stopProjectile(mem_, address());
    } else if (hitsEnemy(false)) {
        if (!flame) return end();
        stepProjectileBack(mem_, address());
        stopProjectile(mem_, address());
    } else {
        cellTrigger();
    }
    render();
}

void Turn::enemyShot() {
    if (levelImpact()) {
        projectileImpactMark(mem_, address(), hooks_);
        return end();
    }
    if (hitsPlayer()) return end();
    call(kRoutineEnemyProjectileTrail, address());
    render();
}

// Types 6 and 15 hop vertically on the spot, losing 8 of their rebound per landing.
void Turn::bouncer() {
    // Zero vertical speed is the sign of a spent record. That is why fallByFour goes from 4 to -2:
    // a hop of 12, 8, 4 would otherwise reach 0 at its top and be ended in the air.
    if (vel_.y() == 0) return end();
    // The pass has already added vy to the position, so these types move vertically by more than
    // their velocity alone.
    pos_.setY(i16(pos_.y() + vel_.y()));
    const std::int32_t f = floor();
    if (pos_.y() < f + 64) {
        pos_.setY(i16(f + 64));
        r_.setBounce(i16(r_.bounce() - 8));
        if (r_.type() == T::kBouncingExplosiveWithSound) playSound(kSoundBounce, 1);
        // A rebound of 20 goes to 12, then 4, then -4, which is below 4 and gives speed 0; the
        // record is drawn once more and ended on its next turn.
        vel_.setY(r_.bounce() < 4 ? 0 : r_.bounce());
        vel_.setX(0);
        vel_.setZ(0);
    } else {
        fallByFour();
    }
    render();
}

void Turn::faller() {
    if (vel_.y() == 0) return end();
    const std::uint8_t type = cellType();
    const std::int32_t f = floor();
    const std::int32_t y = pos_.y();
    if ((type == cell_type::kMoltenFloor && y < f + 256) || (type == cell_type::kQuietSlowFloor && y < f + 384) ||
        y < f) {
        // Stopping zeroes vy, so the record is drawn here a last time and ended by the test at the
        // top of its next turn.
        stopProjectile(mem_, address());
    } else {
        fallByFour();
    }
    render();
}

void Turn::dropper() {
    if (r_.type() != 8 && hitsPlayer()) return end();
    vel_.setY(i16(vel_.y() - 4));
    if (pos_.y() < floor()) {
        call(kRoutineProjectileFellThrough, address());
        return end();
    }
    render();
}

// Thrown explosives and the enemy grenade: burst on walls and objects, detonate on a target or
// a steep landing, otherwise bounce off the floor, sliding once the rebound is spent.
void Turn::explosive() {
    const bool grenade = r_.type() == T::kEnemyGrenade;
    // projectileCellImpact does its own damage, and where it detonates it has stepped the record
    // back first, so the burst then appears at the earlier position.
    if (projectileCellImpact(mem_, address(), hooks_) != 0) {
        projectileBurst(mem_, address(), 0, hooks_);
        return end();
    }
    if (grenade ? hitsPlayer() : hitsEnemy(false)) {
        stepProjectileBack(mem_, address());
        if (!grenade) projectileBurst(mem_, address(), 0, hooks_);
        detonateProjectile(mem_, address(), hooks_);
        return end();
    }
    call(grenade ? kRoutineEnemyProjectileTrail : kRoutineProjectileCellTrigger, address());
    const std::int32_t f = floor();
    const std::int32_t y = pos_.y();
    if (y < f + 32) {
        projectileImpactMark(mem_, address(), hooks_);
        // The depth tells a flat landing from a steep one: with the floor at 1000, y = 980 is 20
        // below and bounces from 1032, while y = 900 is 100 below and explodes.
        if (f - y > 64) {
            stepProjectileBack(mem_, address());
            detonateProjectile(mem_, address(), hooks_);
            projectileBurst(mem_, address(), 512, hooks_);
            return end();
        }
        pos_.setY(i16(f + 32));
        // The speed uses the rebound before it is reduced, so 9 bounces at 9 and leaves 7. Below 5
        // the rebound stays and the sideways speed halves on each landing; the shift rounds down,
        // so 1 becomes 0 but -1 stays -1.
        vel_.setY(r_.bounce());
        if (r_.bounce() < 5) {
            vel_.setX(static_cast<std::int16_t>(vel_.x() >> 1));
            vel_.setZ(static_cast<std::int16_t>(vel_.z() >> 1));
        } else {
            r_.setBounce(i16(r_.bounce() - 2));
        }
    }
    // A separate test, not an else: a record just put on the floor falls at once as well.
    if (pos_.y() >= f + 32) vel_.setY(i16(vel_.y() - (grenade ? 2 : 1)));
    render();
}

void Turn::playerHitter() {
    const bool sixteen = r_.type() == 16;
    if (sixteen) r_.setLife(static_cast<std::uint8_t>(r_.life() - 1));
    if (hitsPlayer()) return end();
    if (!sixteen) {
        if (r_.life() <= 11) vel_.setY(i16(vel_.y() + 10));
    } else if (r_.life() <= 19) {
        vel_.setY(i16(vel_.y() - 2));
        // The z speed runs down to 0 and does not reverse: 30, 18, 6, 0. A negative one is cut to
        // 0 at once.
        const std::int16_t vz = i16(vel_.z() - 12);
        vel_.setZ(vz < 0 ? 0 : vz);
    }
    render();
}

// Types 17 and 18 rebound between the cell's floor and ceiling, scattering sideways.
void Turn::rebounder() {
    if (r_.type() == 17) r_.setLife(static_cast<std::uint8_t>(r_.life() - 1));
    if (hitsPlayer()) return end();
    const std::uint32_t cell = r_.cell();
    const std::int32_t ceiling = kHeightUnit * mem_.read8(cell + GridCellLayout::kCeiling) - 512;
    const std::int32_t floorLine = kHeightUnit * mem_.read8(cell + GridCellLayout::kFloor) + 128;
    const std::int16_t vy = vel_.y();
    std::int16_t newVy = 0;
    // Testing the direction too keeps a record just put on a line, now moving away from it, from
    // rebounding again.
    if (vy > 0 && pos_.y() > ceiling) {
        pos_.setY(i16(ceiling));
        newVy = -10;
    } else if (vy < 0 && pos_.y() < floorLine) {
        pos_.setY(i16(floorLine));
        newVy = 10;
    } else {
        return render();
    }
    // All four numbers are drawn in this order on each rebound, and none otherwise; changing that
    // would shift the random sequence for whatever draws next.
    const std::uint32_t r1 = nextRandom(mem_), r2 = nextRandom(mem_), r3 = nextRandom(mem_), r4 = nextRandom(mem_);
    // vy is still the incoming speed. With -10, half is -5, so each sum lies between -5 and 10
    // before the second draw of its pair may turn the sign.
    const std::int32_t half = vy / 2;
    const std::int32_t vx = half + static_cast<std::int32_t>(r1 & 15);
    const std::int32_t vz = half + static_cast<std::int32_t>(r3 & 15);
    vel_.setX(i16((r2 & 1) ? -vx : vx));
    vel_.setZ(i16((r4 & 1) ? -vz : vz));
    vel_.setY(newVy);
    render();
}

}  // namespace

// The shift rounds toward minus infinity: at scale 2048 a component of 3 adds 1 and one of -3 adds
// -2. The product is formed in 32 bits, so scale must stay within 65535 either way.
void addScaledVectors(PlayerControlMemory mem, std::uint32_t positions, std::uint32_t velocities, std::uint32_t count,
                      std::int32_t scale) {
    for (std::uint32_t k = 0; k < count; ++k) {
        const ProjectileVectorView p(mem, positions + ProjectileVectorLayout::kSize * k);
        const ProjectileVectorView v(mem, velocities + ProjectileVectorLayout::kSize * k);
        p.setX(i16(p.x() + ((scale * v.x()) >> 12)));
        p.setY(i16(p.y() + ((scale * v.y()) >> 12)));
        p.setZ(i16(p.z() + ((scale * v.z()) >> 12)));
    }
}

bool locateProjectileCell(PlayerControlMemory mem, std::uint32_t record) {
    const ProjectileRecordView r(mem, record);
    const ProjectileVectorView p = r.position();
    const std::uint32_t cell = ImageGrid(mem).cellAt(p.x(), p.z());
    if (cell == 0) return false;
    r.setCell(cell);
    return true;
}

void updateProjectiles(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& hooks, bool sweep,
                       const ProjectileReport& report, EnemyHitIndex* index) {
    if (index != nullptr) index->reset();
    if (mem.read32(layout::kProjectileActiveHead) != 0 && (mem.read8(F::kRenderGate) & F::kObjectsMove) != 0) {
        const std::uint32_t passes = modeFlag(mem) ? 2 : 1;
        for (std::uint32_t i = 0; i < passes; ++i) {
            addScaledVectors(mem, layout::kProjectilePositions, layout::kProjectileVelocities,
                             ProjectileRecordLayout::kPoolCapacity, kUnitScale);
        }
        const ImageGrid grid(mem);
        std::uint32_t record = mem.read32(layout::kProjectileActiveHead);
        while (record != 0) {
            if (report) report(record, true);
            // Read after the report, so the walk follows whatever successor the record has now.
            const std::uint32_t next = ProjectileRecordView(mem, record).next();
            try {
                Turn(mem, hooks, grid, record, index).run(sweep);
            } catch (...) {
                // A throwing turn still gets its closing report; the records after it get no turn
                // and the cursor below stays unwritten.
                if (report) report(record, false);
                throw;
            }
            if (report) report(record, false);
            record = next;
        }
    }
    mem.write32(layout::kTaskCursor, TaskRecord(mem, task).next());
}

}  // namespace morvath::original

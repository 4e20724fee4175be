// The player's trigger pulls and throws: the console fire routines for the pistol, shotgun and
// carbine, the autogun's homing rounds, the flamethrower's two flames, grenades and seismic
// charges, with the shot numbering and the ammunition books the Survival summary reads.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "enemies/weapons/player_fire.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_record.h"
#include "original/level/level_grid.h"
#include "original/projectiles/projectile_impacts.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "original/projectiles/projectile_spawn.h"
#include "original/runtime/random_state.h"
#include "original/weapons/weapon_fire.h"

namespace morvath {

using namespace original;

namespace {

using P = PlayerFireLayout;
using W = WeaponComponentLayout;

constexpr std::int32_t kEyeHeight = 768;
constexpr std::int16_t kViewRoll = 2048;
constexpr std::uint32_t kWeaponNoise = layout::kNoiseWord;

// Autogun targets.
constexpr std::uint8_t kLastAutogunKind = 14;
constexpr std::uint8_t kLastAutogunState = 5;
constexpr std::uint32_t kAutogunRange = 5100;
// In units of 4096 to a turn, so 128 allows 11.25 degrees to either side.
constexpr std::int32_t kAutogunCone = 128;
constexpr std::uint32_t kAutogunRounds = 3;
constexpr std::int16_t kAutogunMuzzle = 400;
constexpr std::int16_t kAutogunRise = 512;
constexpr std::int16_t kAutogunDamage = 160;
constexpr std::uint8_t kAutogunLife = 28;

// Flames.
constexpr std::int16_t kFlameDamage = 80;
constexpr std::int16_t kFlameSide = 56;
constexpr std::int16_t kFlameRise = 640;
constexpr std::uint8_t kFlameLifeBase = 16;

// Thrown explosives.
constexpr std::int16_t kThrowDamage = 320;

// The index is not checked here; fireWeapon rejects weapons outside the table before it asks for
// the word.
std::uint32_t ammunitionWord(std::uint32_t weapon) { return kWeaponTable[weapon].roundsWord; }

bool unlimitedAmmunition(PlayerControlMemory image) {
    return (image.read8(layout::kCheatFlags) & layout::kCheatUnlimitedAmmo) != 0;
}

// The active projectile records in list order into `records` (storage reused).
void activeList(PlayerControlMemory image, std::vector<std::uint32_t>& records) {
    records.clear();
    // The size test ends the walk even if the links were to form a loop.
    for (std::uint32_t r = image.read32(layout::kProjectileActiveHead); r != 0 && records.size() <= ProjectileRecordLayout::kPoolCapacity;
         r = ProjectileRecordView(image, r).next()) {
        records.push_back(r);
    }
}

// The same as a sorted set of distinct records, as a set would hold them.
void activeRecords(PlayerControlMemory image, std::vector<std::uint32_t>& records) {
    records.clear();
    for (std::uint32_t r = image.read32(layout::kProjectileActiveHead); r != 0 && records.size() <= ProjectileRecordLayout::kPoolCapacity;
         r = ProjectileRecordView(image, r).next()) {
        // Inserting at the lower bound keeps the records sorted, which the binary search in
        // fireWeapon depends on.
        const auto at = std::lower_bound(records.begin(), records.end(), r);
        if (at == records.end() || *at != r) records.insert(at, r);
    }
}

void setVector(const ProjectileVectorView& v, const Vector3& value) {
    v.setX(value[0]);
    v.setY(value[1]);
    v.setZ(value[2]);
}

std::int16_t i16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// The 12-bit angle difference, sign-extended.
std::int32_t angleDifference(std::int32_t a, std::int32_t b) {
    // The mask takes the difference around the circle and the second step picks the shorter way:
    // 10 against 4090 gives 16, and 4090 against 10 gives 4080, hence -16. Results lie between
    // -2048 and 2047.
    const std::int32_t d = (a - b) & 0xFFF;
    return d >= 0x800 ? d - 0x1000 : d;
}

// A count of 0 would wrap to 65535, so callers must know that the word is not zero before they
// spend.
void spendOne(PlayerControlMemory image, std::uint32_t word) {
    image.write16(word, static_cast<std::uint16_t>(image.read16(word) - 1));
}

}  // namespace

// A cell address of 0 means the position has no cell; the record's cell is then left as it was.
// The firing code here frees the record in that case instead of linking it.
bool KelvarinEnemies::assignProjectileCell(std::uint32_t record) {
    const ProjectileRecordView r(image, record);
    const ProjectileVectorView p = r.position();
    const std::uint32_t cell = ImageGrid(image).cellAt(p.x(), p.z());
    if (cell == 0) return false;
    r.setCell(cell);
    return true;
}

namespace {

// Up to three homing rounds at the nearest enemies in the cone, the rest unaimed. False when a
// record cannot be had or a homing round cannot leave.
bool fireAutogun(KelvarinEnemies& c, Vector3 p, std::int32_t yaw, std::int16_t forward) {
    // Works in three stages: collect the enemies in range and cone, sort them by distance, then
    // give each of the nearest a round of its own. One enemy never gets two homing rounds; rounds
    // left over fly unaimed.
    PlayerControlMemory image = c.image;
    using E = EnemyRecordLayout;
    std::vector<std::uint32_t>& targets = c.scratch.autogunTargets;
    targets.clear();
    c.activeEnemyList(c.scratch.autogunEnemies);
    for (const std::uint32_t enemy : c.scratch.autogunEnemies) {
        if (enemy == c.heldEnemy) continue;
        measurePlayerRange(image, enemy);
        // A distance of exactly 5100 is already out of range, while an angle of exactly 128 is
        // still inside the cone.
        if (image.read8(enemy + E::kKind) > kLastAutogunKind || image.read8(enemy + E::kAiState) > kLastAutogunState ||
            image.read32(enemy + E::kPlayerDistance) >= kAutogunRange ||
            std::abs(angleDifference(yaw, image.read16(enemy + E::kPlayerBearing))) > kAutogunCone) {
            continue;
        }
        targets.push_back(enemy);
    }
    // Nearest first, ties in list order: an insertion sort, which (unlike std::stable_sort) takes
    // no temporary buffer.
    const auto nearer = [&](std::uint32_t a, std::uint32_t b) {
        // The filter above has kept only distances below 5100, so 16 bits hold the whole value.
        return image.read16(a + E::kPlayerDistance) < image.read16(b + E::kPlayerDistance);
    };
    for (auto it = targets.begin(); it != targets.end(); ++it) {
        // The upper bound puts an enemy behind those at the same distance, which keeps the tie
        // order: distances 300, 100, 300 become 100, first 300, second 300.
        std::rotate(std::upper_bound(targets.begin(), it, *it, nearer), it, std::next(it));
    }

    const std::uint32_t rounds = ammunitionWord(kAutogun);
    const Vector3 view{0, i16(yaw), kViewRoll};
    std::uint32_t homing = 0;
    for (const std::uint32_t enemy : targets) {
        if (homing == kAutogunRounds || image.read16(rounds) == 0) break;
        const std::uint32_t record = allocProjectileRecord(image);
        if (record == 0) return false;
        const ProjectileRecordView r(image, record);
        Vector3 muzzle = rotateVector(c.sineTable, view, {0, 0, kAutogunMuzzle});
        setVector(r.position(), {i16(p[0] + muzzle[0]), i16(p[1] + muzzle[1] + kAutogunRise), i16(p[2] + muzzle[2])});

        const std::uint32_t scratch = EnemyComponentLayout::kShotPitchScratch;
        const std::int32_t aimY = image.readI16(enemy + E::kY) + (image.readI16(enemy + E::kHalfWidthX) >> 1);
        std::uint32_t distance = horizontalDistance(image, r.positionAddress(), enemy);
        if (distance < 2) distance = 0;
        // Height difference and horizontal distance are stored as if they were the x and z of a
        // point, so that the bearing routine yields the angle of climb.
        image.write16(scratch + 0, static_cast<std::uint16_t>(r.position().y() - aimY));
        image.write16(scratch + 2, 0);
        image.write16(scratch + 4, static_cast<std::uint16_t>(distance));
        const std::uint32_t elevation = bearingBetween(image, EnemyComponentLayout::kShotPitchOrigin, scratch);
        const std::uint32_t heading = bearingBetween(image, enemy, layout::kPlayerPosition) & 0xFFF;
        // The climb is applied first and the heading second. In the other order the tilt would no
        // longer follow the direction of the target.
        const Vector3 climb = rotateVector(c.sineTable, {i16(elevation - 2048), 0, 0}, {0, 0, i16(forward + 256)});
        setVector(r.velocity(), rotateVector(c.sineTable, {0, i16(heading), kViewRoll}, climb));
        r.setHarmless(0);
        r.setType(fired_type::kAutogun);
        r.setDamage(kAutogunDamage);
        r.setLife(kAutogunLife);
        r.setInitialLife(kAutogunLife);
        // The record is not linked yet, so it has to be freed here before leaving. The cell must
        // be set first, and linking waits until both checks have passed.
        if (!c.assignProjectileCell(record) || projectileLevelImpact(image, record, c.hooks) != 0) {
            freeProjectileRecord(image, record);
            return false;
        }
        linkProjectileRecord(image, record);
        spendOne(image, rounds);
        ++homing;
    }
    // Counts down over the rounds not used for homing. With one homing round, k is 1 and then 0,
    // so the unaimed rounds get 128 and 0 extra speed and do not fly as one. With three, the loop
    // does not run.
    for (std::uint32_t k = kAutogunRounds - homing; k-- > 0;) {
        if (image.read16(rounds) == 0) break;
        image.write16(P::kAutogunRoundIndex, static_cast<std::uint16_t>(k));
        spawnPlayerProjectile(image, forward + 128 * static_cast<std::int32_t>(k), fired_type::kAutogun, c.hooks, 0);
        spendOne(image, rounds);
    }
    return true;
}

// Two flame records a step and two steps ahead of the muzzle. False when the first cannot be made.
bool fireFlames(KelvarinEnemies& c, Vector3 p, std::int32_t yaw, std::int32_t pitch, std::int16_t forward) {
    PlayerControlMemory image = c.image;
    const Vector3 view{0, i16(yaw), kViewRoll};
    for (std::uint16_t d = 1; d <= 2; ++d) {
        image.write16(P::kFlameIndex, d);
        const std::uint32_t record = allocProjectileRecord(image);
        // Only a failure of the first flame fails the pull. When the second cannot be made, the
        // first is already linked and paid for, so the result is true.
        if (record == 0) return d != 1;
        const ProjectileRecordView r(image, record);
        r.setHarmless(0);
        r.setType(fired_type::kFlame);
        r.setDamage(kFlameDamage);
        r.setLife(static_cast<std::uint8_t>(kFlameLifeBase - d));
        r.setInitialLife(static_cast<std::uint8_t>(kFlameLifeBase - d));
        const Vector3 side = rotateVector(c.sineTable, view, {kFlameSide, 0, 0});
        // The start height varies from 640 to 671, and the speed below from forward + 128 to
        // forward + 191. Both draws advance the shared random state, so their order affects the
        // outcome.
        const auto rise = static_cast<std::int32_t>(nextRandom(image) & 31) + kFlameRise;
        setVector(r.position(), {i16(p[0] + side[0]), i16(p[1] + side[1] + rise), i16(p[2] + side[2])});
        const auto speed = static_cast<std::int32_t>(nextRandom(image) & 63) + forward + 128;
        const Vector3 ahead = rotateVector(c.sineTable, {i16(pitch & 0xFFF), kFlameSide, 0}, {0, 0, i16(speed)});
        setVector(r.velocity(), rotateVector(c.sineTable, view, ahead));
        // Flame d is moved d whole velocity steps before it is linked, which spaces the two out
        // along the jet. The cell is renewed after each step because the impact test follows it.
        for (std::uint16_t step = 0; step < d; ++step) {
            const ProjectileVectorView pos = r.position(), vel = r.velocity();
            setVector(pos, {i16(pos.x() + vel.x()), i16(pos.y() + vel.y()), i16(pos.z() + vel.z())});
            if (!c.assignProjectileCell(record)) {
                freeProjectileRecord(image, record);
                return d != 1;
            }
            // A flame that meets the level is kept: it loses its velocity and is linked where it
            // stopped.
            if (projectileLevelImpact(image, record, c.hooks) != 0) {
                setVector(vel, {0, 0, 0});
                break;
            }
        }
        linkProjectileRecord(image, record);
        // The pull costs one unit, charged with the first flame; the second is free.
        if (d == 1) spendOne(image, ammunitionWord(kFlamethrower));
    }
    return true;
}

// The velocity of a pistol, shotgun or carbine record turned onto the aim, its length kept.
void turnOntoAim(PlayerControlMemory image, std::uint32_t record, std::int32_t yaw, std::int32_t pitch) {
    const ProjectileVectorView v = ProjectileRecordView(image, record).velocity();
    const double vx = v.x(), vy = v.y(), vz = v.z();
    // Only the length of the old velocity survives. For (0, 300, 400) it is 500, and yaw 1024 with
    // pitch 0 gives (-500, 0, 0).
    const double s = std::sqrt(vx * vx + vy * vy + vz * vz);
    const double a = yaw * 2.0 * std::numbers::pi / 4096.0;
    const double b = pitch * 2.0 * std::numbers::pi / 4096.0;
    v.setX(i16(static_cast<std::int32_t>(std::round(std::cos(b) * -std::sin(a) * s))));
    v.setY(i16(static_cast<std::int32_t>(std::round(std::sin(b) * s))));
    v.setZ(i16(static_cast<std::int32_t>(std::round(std::cos(b) * std::cos(a) * s))));
}

}  // namespace

// Runs one pull from start to finish: note the active records, publish the aim in the image, fire,
// find the new records by comparison, then settle shot numbers and ammunition. The return value is
// true only when the pull got through all of it; an empty weapon or a dead player ends it early.
bool KelvarinEnemies::fireWeapon(std::int16_t x, std::int16_t y, std::int16_t z, std::int32_t yaw, std::int32_t pitch,
                                 std::uint32_t weapon, std::int16_t forward) {
    std::vector<std::uint32_t>& before = scratch.fireBefore;
    activeRecords(image, before);
    // The range check must come before ammunitionWord, which indexes the weapon table directly.
    if (weapon >= morvath::kWeaponCount || playerHealth() == 0) return false;
    const std::uint32_t word = ammunitionWord(weapon);
    if (image.read16(word) == 0) return false;

    // The pistol, shotgun and carbine routines receive only the image and the hooks, so position,
    // angles and forward speed have to be in these words before the switch.
    image.write16(layout::kEyePosition + 0, static_cast<std::uint16_t>(x));
    image.write16(layout::kEyePosition + 2, static_cast<std::uint16_t>(y + kEyeHeight));
    image.write16(layout::kEyePosition + 4, static_cast<std::uint16_t>(z));
    image.write16(layout::kViewAngles + 0, 0);
    image.write16(layout::kViewAngles + 2, static_cast<std::uint16_t>(yaw));
    image.write16(layout::kViewAngles + 4, static_cast<std::uint16_t>(kViewRoll));
    image.write16(layout::kViewPitch, static_cast<std::uint16_t>(-pitch));
    image.write16(P::kYawCopy, static_cast<std::uint16_t>(yaw));
    image.write16(layout::kShooterForwardSpeed, static_cast<std::uint16_t>(forward));
    const std::uint16_t before0 = image.read16(word);
    const bool unlimited = unlimitedAmmunition(image);

    if (hasSkull(Skull::RocketMan)) {
        // The forced launch neither needs nor spends grenades and leaves the counters alone. This
        // function charges the weapon's own word and counts the shot instead, so nothing is booked
        // twice.
        if (!launchExplosive(x, y, z, yaw, pitch, 1, forward, true)) return false;
        if (!unlimited) image.write16(word, static_cast<std::uint16_t>(before0 - 1));
    } else {
        const Vector3 p{x, y, z};
        switch (weapon) {
            case kPistol: firePistol(image, hooks); break;
            case kShotgun: fireShotgun(image, hooks); break;
            case kCarbine: fireCarbine(image, hooks); break;
            case kAutogun:
                if (!fireAutogun(*this, p, yaw, forward)) return false;
                break;
            default:
                if (!fireFlames(*this, p, yaw, pitch, forward)) return false;
                break;
        }
    }

    std::vector<std::uint32_t>& fresh = scratch.fireFresh;
    fresh.clear();
    activeList(image, scratch.fireAfter);
    for (const std::uint32_t record : scratch.fireAfter) {
        // Whatever was not active before the pull belongs to it. This finds the new records
        // without the fire routines having to report them.
        if (!std::binary_search(before.begin(), before.end(), record)) fresh.push_back(record);
    }
    for (const std::uint32_t record : fresh) {
        image.write8(record + ProjectileRecordLayout::kLastTriggerAction, 0);
        if (weapon <= kCarbine) turnOntoAim(image, record, yaw, pitch);
    }
    // All records of one pull share a number. The projectile pass counts hits by number, so
    // several pellets of one shotgun pull that strike add a single hit.
    ++shotCounter;
    for (const std::uint32_t record : fresh) {
        if (arenaRules) shotIds[record] = shotCounter;
        if (projectileOwnerHook) projectileOwnerHook(record);
    }

    std::uint32_t spent = static_cast<std::uint16_t>(before0 - image.read16(word));
    // Nothing spent and nothing launched means that no shot took place, so the shot and ammunition
    // counters and the noise word stay untouched.
    if (spent == 0 && fresh.empty()) return false;
    // The routines spend as usual and the old count is put back afterwards; ammoSpent does not
    // rise for such a pull.
    if (unlimited) {
        image.write16(word, before0);
    } else {
        if (hasSkull(Skull::GunMalfunction)) {
            // The doubled cost is capped at what was there: with 5 rounds and 3 spent, the cost is
            // 5 rather than 6, and the word ends at 0 instead of wrapping.
            spent = std::min<std::uint32_t>(2 * spent, before0);
            image.write16(word, static_cast<std::uint16_t>(before0 - spent));
        }
        ammoSpent += spent;
    }
    ++shotsFired;
    image.write16(kWeaponNoise, kGunfireNoise[weapon]);
    return true;
}

// Kind 1 throws a grenade and any other kind a seismic charge. With forced set, the ammunition
// check, the owner hook, the shot number and the spending are skipped, since fireWeapon does its
// own accounting.
bool KelvarinEnemies::launchExplosive(std::int16_t x, std::int16_t y, std::int16_t z, std::int32_t yaw,
                                      std::int32_t pitch, std::uint8_t kind, std::int16_t forward, bool forced) {
    if (playerHealth() == 0 || latchedLeaper != 0) return false;
    const bool grenade = kind == 1;
    const std::uint32_t word = grenade ? W::kGrenades : W::kSeismicCharges;
    if (!forced && image.read16(word) == 0) return false;

    const std::uint32_t record = allocProjectileRecord(image);
    if (record == 0) return false;
    const ProjectileRecordView r(image, record);
    // The release height depends on the kind: 640 above y for kind 1 and 768 for kind 2.
    setVector(r.position(), {x, i16(y + 128 * kind + 512), z});
    // The cap limits what running adds. A grenade gains nothing from moving forward but slows when
    // backing up, so forward -40 gives 216. A charge starts from 64 and can gain up to 64 more.
    const std::int32_t speed = grenade ? std::min(256, forward + 256) : std::min(128, forward + 64);
    // The pitch turn comes before the yaw turn, so the fixed -24 on the y axis tilts with the aim.
    const Vector3 lobbed = rotateVector(sineTable, {i16(pitch), 0, 0}, {0, -24, i16(speed)});
    setVector(r.velocity(), rotateVector(sineTable, {0, i16(yaw), kViewRoll}, lobbed));
    r.setGraphic(image.read32(grenade ? P::kGrenadeGraphic : P::kSeismicChargeGraphic));
    r.setOrientation(0, 0);
    r.setOrientation(1, grenade ? i16(-yaw & 0xFFF) : 0);
    r.setOrientation(2, 0);
    r.setBounce(grenade ? 16 : 8);
    r.setDamage(kThrowDamage);
    r.setLife(grenade ? 48 : 64);
    r.setInitialLife(0);
    r.setType(grenade ? fired_type::kGrenade : fired_type::kSeismicCharge);
    r.setHarmless(0);
    // As with the other shots, a record without a cell goes back to the pool and never enters the
    // active list. No ammunition has been spent at this point.
    if (!assignProjectileCell(record)) {
        freeProjectileRecord(image, record);
        return false;
    }
    linkProjectileRecord(image, record);

    if (!forced) {
        if (projectileOwnerHook) projectileOwnerHook(record);
        if (arenaRules) {
            // Each throw takes a fresh number from the counter that gunfire also uses, so a throw
            // and a trigger pull never share one.
            shotIds[record] = ++shotCounter;
            ++shotsFired;
        }
        if (!unlimitedAmmunition(image)) {
            spendOne(image, word);
            ++ammoSpent;
        }
    }
    // For a forced launch this value is temporary: fireWeapon writes the weapon's own noise to the
    // same word when it finishes.
    image.write16(kWeaponNoise, kThrowNoise);
    if (soundAtObjectHook) soundAtObjectHook(grenade ? 8 : 9, 0);
    return true;
}

}  // namespace morvath

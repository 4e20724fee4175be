/*
 * Checks what a trigger pull or a thrown explosive leaves behind: projectile records, ammunition,
 * noise and the shot statistics. The tests set up a FiringRange, write rounds and sometimes
 * enemies or rule flags into it, and then fire. They read the results from the memory image, which
 * holds the records and round counters, and from the enemies object, which holds ammoSpent,
 * shotsFired, shotsHit and the shot numbers. Rounds must be set before the pull, and tests about
 * hits must then run tickProjectiles so that the rounds can reach their targets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "enemies/weapons/player_fire.h"
#include "fixtures/combat_records.h"
#include "fixtures/firing_range.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"

namespace morvath {
namespace {

using fixtures::activeProjectiles;
using fixtures::FiringRange;
using fixtures::velocityOf;
using namespace original;
using W = WeaponComponentLayout;

// This is the address of the weapon's round counter in the image, not the count itself; the tests
// pass it to read16 and setAmmunition.
std::uint32_t ammoWord(std::uint32_t weapon) { return kWeaponTable[weapon].roundsWord; }

// The length of the velocity over the three axes, so it includes any climb or fall and not just
// the speed over the ground.
double speedOf(PlayerControlMemory mem, std::uint32_t record) {
    const auto v = velocityOf(mem, record);
    return std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
}

std::uint8_t typeOf(PlayerControlMemory mem, std::uint32_t record) { return ProjectileRecordView(mem, record).type(); }

TEST(PlayerFire, EveryWeaponCountsItsShotAndMakesItsNoise) {
    struct Case {
        const char* name;
        std::uint32_t weapon;
        std::uint16_t noise;
        std::uint16_t spent;  // of 10 rounds
    } cases[] = {
        {"pistol", kPistol, 128, 1},      {"shotgun", kShotgun, 512, 1},         {"carbine burst", kCarbine, 320, 3},
        {"autogun", kAutogun, 512, 3},    {"flamethrower", kFlamethrower, 128, 1},
    };
    for (const bool unlimited : {false, true}) {
        for (const auto& c : cases) {
            // A new range for each case starts the statistics and the noise word afresh, so the
            // totals below belong to one pull.
            FiringRange range;
            range.mem.write8(layout::kCheatFlags, unlimited ? layout::kCheatUnlimitedAmmo : 0);
            range.setAmmunition(ammoWord(c.weapon), 10);
            const std::string name = std::string(c.name) + (unlimited ? ", unlimited" : "");
            ASSERT_TRUE(range.fire(c.weapon)) << name;
            EXPECT_EQ(range.mem.read16(ammoWord(c.weapon)), unlimited ? 10 : 10 - c.spent) << name;
            // With unlimited ammunition the counter stays at 10 and nothing is booked as spent,
            // yet the pull still counts as a shot and makes the same noise. Without it a carbine
            // burst books 3 and leaves 7.
            EXPECT_EQ(range.enemies->ammoSpent, unlimited ? 0u : c.spent) << name;
            EXPECT_EQ(range.enemies->shotsFired, 1u) << name;
            EXPECT_EQ(range.mem.read16(layout::kNoiseWord), c.noise) << name;
            EXPECT_FALSE(activeProjectiles(range.mem).empty()) << name;
        }
    }
}

TEST(PlayerFire, NoShotWithoutAmmunitionHealthOrAKnownWeapon) {
    FiringRange range;
    range.setAmmunition(ammoWord(kPistol), 0);
    EXPECT_FALSE(range.fire(kPistol)) << "no rounds";
    // The pistol gets its rounds back here, so that when the health is zeroed further down, that
    // is the one reason left to refuse the shot.
    range.setAmmunition(ammoWord(kPistol), 5);
    EXPECT_FALSE(range.fire(5)) << "weapon 5";
    range.mem.write16(W::kHealth, 0);
    EXPECT_FALSE(range.fire(kPistol)) << "dead";
    EXPECT_EQ(range.enemies->shotsFired, 0u);
    EXPECT_TRUE(activeProjectiles(range.mem).empty());
}

TEST(PlayerFire, GunMalfunctionDoublesTheCostUpToWhatIsLeft) {
    struct Case {
        const char* name;
        std::uint16_t rounds, left;
    } cases[] = {{"10 rounds cost 2", 10, 8}, {"1 round costs 1", 1, 0}};
    for (const auto& c : cases) {
        FiringRange range;
        // The skull doubles the pistol's cost of 1 to 2, but the pull still goes off when fewer
        // rounds are left. With 1 round the counter stops at 0 instead of wrapping, and ammoSpent
        // books the 1 round really taken.
        range.enemies->skullMask = skullBit(Skull::GunMalfunction);
        range.setAmmunition(ammoWord(kPistol), c.rounds);
        ASSERT_TRUE(range.fire(kPistol)) << c.name;
        EXPECT_EQ(range.mem.read16(ammoWord(kPistol)), c.left) << c.name;
        EXPECT_EQ(range.enemies->ammoSpent, std::uint32_t(c.rounds - c.left)) << c.name;
    }
}

// A full pool is no error: the pull reports false and keeps no books, except that an autogun
// pull keeps the homing rounds it already launched and their cost; a flamethrower that gets its
// first flame fires with one.
TEST(PlayerFire, AFullProjectilePoolEndsThePull) {
    struct Case {
        const char* name;
        std::uint32_t weapon;
        std::uint32_t freeRecords;
        bool enemies;
        bool result;
        std::size_t launched;
        std::uint16_t left;  // of 10
    } cases[] = {
        {"pistol, no record", kPistol, 0, false, false, 0, 10},
        {"autogun, no record", kAutogun, 0, true, false, 0, 10},
        {"autogun, one homing round", kAutogun, 1, true, false, 1, 9},
        {"flamethrower, one flame", kFlamethrower, 1, false, true, 1, 9},
        {"flamethrower, no record", kFlamethrower, 0, false, false, 0, 10},
    };
    for (const auto& c : cases) {
        FiringRange range;
        // Shots are numbered under these rules only, so without this line shotIds would be empty
        // even for the pull that succeeds.
        range.enemies->arenaRules = true;
        if (c.enemies) {
            range.enemyAhead(1500, 100);
            range.enemyAhead(2000, -100);
        }
        std::vector<std::uint32_t> taken;
        // Drains the pool until the allocator returns 0, then gives back as many records as the
        // case allows. The drained records do not count as active, which is why the list below may
        // be compared with the launched rounds alone.
        for (std::uint32_t r = allocProjectileRecord(range.mem); r != 0; r = allocProjectileRecord(range.mem)) {
            taken.push_back(r);
        }
        for (std::uint32_t i = 0; i < c.freeRecords; ++i) freeProjectileRecord(range.mem, taken[i]);
        range.setAmmunition(ammoWord(c.weapon), 10);
        EXPECT_EQ(range.fire(c.weapon), c.result) << c.name;
        EXPECT_EQ(activeProjectiles(range.mem).size(), c.launched) << c.name;
        EXPECT_EQ(range.mem.read16(ammoWord(c.weapon)), c.left) << c.name;
        // The failed autogun pull shows the split: its one homing round lowers the counter from 10
        // to 9, but shotsFired, ammoSpent and shotIds stay untouched because the pull as a whole
        // reports false.
        EXPECT_EQ(range.enemies->shotsFired, c.result ? 1u : 0u) << c.name;
        EXPECT_EQ(range.enemies->ammoSpent, c.result ? 1u : 0u) << c.name;
        EXPECT_EQ(range.enemies->shotIds.size(), c.result ? c.launched : 0u) << c.name;
    }
}

TEST(PlayerFire, PistolShotsFlyAlongTheAim) {
    for (const std::int32_t yaw : {0, 512, 1024, 3000}) {
        FiringRange range;
        range.setAmmunition(ammoWord(kPistol), 5);
        ASSERT_TRUE(range.enemies->fireWeapon(range.x, range.y, range.z, yaw, 100, kPistol, 0));
        const auto shots = activeProjectiles(range.mem);
        ASSERT_EQ(shots.size(), 1u);
        const auto v = velocityOf(range.mem, shots[0]);
        const double s = speedOf(range.mem, shots[0]);
        // Angles run 4096 to the turn. Yaw 0 looks along +z and 1024 along -x, hence the minus
        // sign on the sine; the pitch of 100 is about 8.8 degrees and gives a positive y velocity.
        const double a = yaw * 2 * M_PI / 4096, b = 100 * 2 * M_PI / 4096;
        EXPECT_NEAR(v[0], std::cos(b) * -std::sin(a) * s, 1.0) << yaw;
        EXPECT_NEAR(v[1], std::sin(b) * s, 1.0) << yaw;
        EXPECT_NEAR(v[2], std::cos(b) * std::cos(a) * s, 1.0) << yaw;
        EXPECT_EQ(range.mem.read8(shots[0] + ProjectileRecordLayout::kLastTriggerAction), 0);
    }
}

TEST(PlayerFire, AutogunWithoutTargetsFiresThreeUnaimedRounds) {
    FiringRange range;
    // Both enemies are placed where the autogun must ignore them, one for its direction and one
    // for its distance, so the pull has to fall back on unaimed rounds.
    range.enemyAhead(-3000);      // behind the player
    range.enemyAhead(6000);       // out of range
    range.setAmmunition(ammoWord(kAutogun), 10);
    const std::int16_t forward = 40;
    ASSERT_TRUE(range.fire(kAutogun, 0, forward));
    auto shots = activeProjectiles(range.mem);
    ASSERT_EQ(shots.size(), 3u);
    std::vector<double> speeds;
    for (const auto s : shots) {
        EXPECT_EQ(typeOf(range.mem, s), fired_type::kAutogun);
        speeds.push_back(speedOf(range.mem, s));
    }
    std::sort(speeds.begin(), speeds.end());
    // Speed bases F, F + 128 and F + 256, each plus the spawn's own 256.
    EXPECT_NEAR(speeds[0], forward + 256, 2.0);
    // With forward at 40 the three speeds come to 296, 424 and 552, so the player's own movement
    // is added to each round.
    EXPECT_NEAR(speeds[1], forward + 128 + 256, 2.0);
    EXPECT_NEAR(speeds[2], forward + 256 + 256, 2.0);
    EXPECT_EQ(range.mem.read16(ammoWord(kAutogun)), 7);
    // The fastest leaves first: the list holds the newest record at its head.
    EXPECT_NEAR(speedOf(range.mem, shots[0]), forward + 256, 2.0);
    // The last entry is the oldest record, so 552 was launched first and 296 last. That matches
    // the round index, which ends at 0.
    EXPECT_NEAR(speedOf(range.mem, shots[2]), forward + 256 + 256, 2.0);
    EXPECT_EQ(range.mem.read16(PlayerFireLayout::kAutogunRoundIndex), 0) << "the last round is round 0";
}

TEST(PlayerFire, AutogunHomesOnTheNearestEnemiesInItsCone) {
    FiringRange range;
    range.enemyAhead(3000);
    range.enemyAhead(1500, 100);
    range.setAmmunition(ammoWord(kAutogun), 10);
    ASSERT_TRUE(range.fire(kAutogun));
    const auto shots = activeProjectiles(range.mem);
    ASSERT_EQ(shots.size(), 3u);
    std::uint32_t homing = 0;
    for (const auto s : shots) {
        const ProjectileRecordView r(range.mem, s);
        // Initial life 28 together with damage 160 is how this test tells a homing round from an
        // unaimed one.
        if (r.initialLife() == 28 && r.damage() == 160) ++homing;
    }
    // Two enemies guarantee two homing rounds; the test leaves open what the third does.
    EXPECT_GE(homing, 2u);
    EXPECT_EQ(range.mem.read16(ammoWord(kAutogun)), 7);
}

// The autogun's three rounds go to the three nearest enemies in its cone, whatever order the
// enemies stand in the pool; each round flies from the player towards its own target.
TEST(PlayerFire, AutogunRoundsHomeOnTheThreeNearestInTheCone) {
    FiringRange range;
    struct Target {
        std::int16_t ahead, side;
    };
    // The distances are about 3002, 2504, 1513 and 2016, so entry 0 is the one to be left out. It
    // comes first in the list, so simply taking the first three enemies would fail the test.
    const Target targets[] = {{3000, -100}, {2500, 150}, {1500, 200}, {2000, -250}};  // farthest first
    for (const auto& t : targets) range.enemyAhead(t.ahead, t.side, 2000);
    range.setAmmunition(ammoWord(kAutogun), 10);
    ASSERT_TRUE(range.fire(kAutogun));
    const auto shots = activeProjectiles(range.mem);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(range.mem.read16(ammoWord(kAutogun)), 7);

    // Which target each round's horizontal heading points at (-1: none).
    std::vector<int> aimedAt;
    for (const auto s : shots) {
        const auto v = velocityOf(range.mem, s);
        const double heading = std::atan2(double(v[0]), double(v[2]));
        int match = -1;
        for (int i = 0; i < 4; ++i) {
            const double bearing = std::atan2(double(targets[i].side), double(targets[i].ahead));
            // The bearings are about -0.033, 0.060, 0.133 and -0.124 radians. The closest two lie
            // some 0.07 apart, so a tolerance of 0.02 cannot match one round to two targets.
            if (std::abs(heading - bearing) < 0.02) match = i;
        }
        aimedAt.push_back(match);
    }
    // Sorting drops the launch order, which this test does not fix. A round without a target would
    // leave a -1, and two rounds on one enemy would repeat an index; either breaks the comparison.
    std::sort(aimedAt.begin(), aimedAt.end());
    EXPECT_EQ(aimedAt, (std::vector<int>{1, 2, 3})) << "the farthest enemy gets no round";
}

TEST(PlayerFire, FlamethrowerMakesTwoFlamesForOneUnitOfFuel) {
    FiringRange range;
    range.setAmmunition(ammoWord(kFlamethrower), 10);
    ASSERT_TRUE(range.fire(kFlamethrower));
    const auto flames = activeProjectiles(range.mem);
    ASSERT_EQ(flames.size(), 2u);
    std::vector<int> lives;
    for (const auto f : flames) {
        EXPECT_EQ(typeOf(range.mem, f), fired_type::kFlame);
        EXPECT_EQ(ProjectileRecordView(range.mem, f).damage(), 80);
        lives.push_back(ProjectileRecordView(range.mem, f).life());
    }
    std::sort(lives.begin(), lives.end());
    // The two flames differ by one tick of life, and the pair costs a single unit of fuel, taking
    // the counter from 10 to 9.
    EXPECT_EQ(lives, (std::vector<int>{14, 15}));
    EXPECT_EQ(range.mem.read16(ammoWord(kFlamethrower)), 9);
}

TEST(PlayerFire, OneTriggerPullIsOneShotNumberAndOneHit) {
    FiringRange range;
    range.enemies->arenaRules = true;
    range.enemyAhead(1200, -150, 2000);
    range.enemyAhead(1300, 150, 2000);
    range.setAmmunition(ammoWord(kAutogun), 10);
    ASSERT_TRUE(range.fire(kAutogun));
    std::set<std::uint32_t> numbers;
    // shotIds maps each projectile record to the number of the pull that launched it, so three
    // rounds give three entries but one distinct number.
    for (const auto& [record, number] : range.enemies->shotIds) numbers.insert(number);
    ASSERT_EQ(range.enemies->shotIds.size(), 3u);
    EXPECT_EQ(numbers, std::set<std::uint32_t>{1});
    for (int t = 0; t < 20; ++t) range.enemies->tickProjectiles();
    EXPECT_GE(range.enemies->enemyHits, 2u) << "both enemies were hit";
    // Hits on enemies are counted one by one, but a pull counts as a hit once, however many of its
    // rounds land. This keeps shotsHit from exceeding shotsFired.
    EXPECT_EQ(range.enemies->shotsHit, 1u);

    // The next pull, at two more enemies on the left (yaw 1024 looks along -x).
    range.enemyAhead(-150, -1200, 2000);
    range.enemyAhead(150, -1300, 2000);
    const std::uint32_t hitsBefore = range.enemies->enemyHits;
    ASSERT_TRUE(range.fire(kAutogun, 1024));
    for (int t = 0; t < 20; ++t) range.enemies->tickProjectiles();
    EXPECT_GT(range.enemies->enemyHits, hitsBefore);
    EXPECT_EQ(range.enemies->shotsHit, 2u);
    EXPECT_EQ(range.enemies->shotsFired, 2u);
    // Records are reused, so a number that outlived its record could be credited to a later
    // projectile.
    EXPECT_TRUE(range.enemies->shotIds.empty()) << "numbers go with their records";
    EXPECT_TRUE(range.enemies->hitShots.empty());
}

TEST(PlayerFire, OutsideTheWaveModesNoShotIsNumbered) {
    FiringRange range;
    range.enemyAhead(1200, 0, 2000);
    range.setAmmunition(ammoWord(kAutogun), 10);
    // arenaRules is left unset here. The rounds still hit, but shotsHit depends on shot numbers
    // and so stays 0, while shotsFired counts the pull as usual.
    ASSERT_TRUE(range.fire(kAutogun));
    for (int t = 0; t < 20; ++t) range.enemies->tickProjectiles();
    EXPECT_TRUE(range.enemies->shotIds.empty());
    EXPECT_EQ(range.enemies->shotsHit, 0u);
    EXPECT_EQ(range.enemies->shotsFired, 1u);
    EXPECT_GE(range.enemies->enemyHits, 1u);
}

TEST(ThrownExplosives, GrenadesAndSeismicCharges) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint8_t type, life;
        std::uint16_t sound;
        std::uint32_t word;
    } cases[] = {{"carbine grenade", 1, 12, 48, 8, W::kGrenades}, {"seismic charge", 0, 19, 64, 9, W::kSeismicCharges}};
    for (const auto& c : cases) {
        FiringRange range;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sounds;
        // The hook has to be in place before the throw. The comparison at the end expects exactly
        // one sound, played at object 0.
        range.enemies->soundAtObjectHook = [&](std::uint32_t s, std::uint32_t o) { sounds.emplace_back(s, o); };
        range.enemies->arenaRules = true;
        range.setAmmunition(c.word, 2);
        // The last argument is the forced flag; false makes the throw need ammunition and keep the
        // books.
        ASSERT_TRUE(range.enemies->launchExplosive(range.x, range.y, range.z, 0, 0, c.kind, 0, false)) << c.name;
        const auto thrown = activeProjectiles(range.mem);
        ASSERT_EQ(thrown.size(), 1u) << c.name;
        const ProjectileRecordView r(range.mem, thrown[0]);
        EXPECT_EQ(r.type(), c.type) << c.name;
        EXPECT_EQ(r.life(), c.life) << c.name;
        EXPECT_EQ(r.damage(), 320) << c.name;
        EXPECT_EQ(range.mem.read16(c.word), 1) << c.name;
        EXPECT_EQ(range.enemies->ammoSpent, 1u) << c.name;
        EXPECT_EQ(range.enemies->shotsFired, 1u) << c.name;
        EXPECT_EQ(range.enemies->shotIds.size(), 1u) << c.name;
        // Both kinds share a noise of 640 and a damage of 320; type, life, sound and ammunition
        // word are what tell them apart.
        EXPECT_EQ(range.mem.read16(layout::kNoiseWord), 640) << c.name;
        EXPECT_EQ(sounds, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{c.sound, 0}})) << c.name;
    }
}

// Every field a throw writes, over records left dirty by earlier use; the throw speed is capped
// by kind and follows a slower forward movement.
TEST(ThrownExplosives, TheThrownRecordTakesItsKindsFields) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::int16_t forward;
        std::int16_t rise, orientation, bounce;
        std::uint32_t graphic;
        double speed;
    } cases[] = {
        {"grenade, speed capped", 1, 500, 640, (-300) & 0xFFF, 16, 0x11112222, std::hypot(24.0, 256.0)},
        {"grenade, slow", 1, -100, 640, (-300) & 0xFFF, 16, 0x11112222, std::hypot(24.0, 156.0)},
        {"seismic charge, speed capped", 0, 500, 512, 0, 8, 0x33334444, std::hypot(24.0, 128.0)},
        {"seismic charge, backwards", 0, -100, 512, 0, 8, 0x33334444, std::hypot(24.0, 36.0)},
    };
    for (const auto& c : cases) {
        FiringRange range;
        range.mem.write32(PlayerFireLayout::kGrenadeGraphic, 0x11112222);
        range.mem.write32(PlayerFireLayout::kSeismicChargeGraphic, 0x33334444);
        // The free records are filled with 0xAB so that a field the throw forgets to write shows
        // up as that pattern instead of passing by chance as zero.
        for (const auto r : fixtures::freeProjectiles(range.mem)) {
            for (std::uint32_t at = ProjectileRecordLayout::kOrientation; at < ProjectileRecordLayout::kDamage; ++at) {
                range.mem.write8(r + at, 0xAB);
            }
            range.mem.write8(r + ProjectileRecordLayout::kInitialLife, 0xAB);
            range.mem.write8(r + ProjectileRecordLayout::kHarmless, 0xAB);
        }
        range.setAmmunition(c.kind ? W::kGrenades : W::kSeismicCharges, 1);
        ASSERT_TRUE(range.enemies->launchExplosive(range.x, range.y, range.z, 300, 0, c.kind, c.forward, false)) << c.name;
        const auto thrown = activeProjectiles(range.mem);
        ASSERT_EQ(thrown.size(), 1u) << c.name;
        const ProjectileRecordView r(range.mem, thrown[0]);
        // The record starts above the given position, by 640 for a grenade and 512 for a charge,
        // with x and z unchanged.
        EXPECT_EQ(fixtures::positionOf(range.mem, thrown[0]),
                  (fixtures::Vec3{range.x, static_cast<std::int16_t>(range.y + c.rise), range.z}))
            << c.name;
        // The horizontal part is capped at 256 for a grenade and 128 for a charge, and the other
        // part is 24 in each case. At forward -100 the grenade drops to 156, which is 100 below
        // its cap, but the charge drops to 36, which is 100 below 136 and not below 128.
        EXPECT_NEAR(speedOf(range.mem, thrown[0]), c.speed, 2.0) << c.name;
        EXPECT_EQ(r.graphic(), c.graphic) << c.name;
        EXPECT_EQ(r.orientation(0), 0) << c.name;
        // A grenade is turned by the negated yaw, wrapped to 12 bits: -300 becomes 4096 - 300 =
        // 3796. A charge keeps 0 whatever the yaw.
        EXPECT_EQ(r.orientation(1), c.orientation) << c.name;
        EXPECT_EQ(r.orientation(2), 0) << c.name;
        EXPECT_EQ(r.bounce(), c.bounce) << c.name;
        EXPECT_EQ(r.initialLife(), 0) << c.name;
        EXPECT_EQ(r.harmless(), 0) << c.name;
        EXPECT_EQ(r.cell(), range.records.cellAt(range.x, range.z)) << c.name;
    }
}

TEST(ThrownExplosives, RefusedWhileALeaperHoldsThePlayerOrWithoutAmmunition) {
    FiringRange range;
    range.setAmmunition(W::kGrenades, 3);
    // latchedLeaper holds the record address of the enemy on the player, with 0 for none. Three
    // grenades are in hand, so the latch alone must cause the refusal; it is cleared before the
    // grenades are taken away, so that the second refusal has a single cause too.
    range.enemies->latchedLeaper = range.enemyAhead(100, 0, 40, 2).address();
    EXPECT_FALSE(range.enemies->launchExplosive(range.x, range.y, range.z, 0, 0, 1, 0, false));
    range.enemies->latchedLeaper = 0;
    range.setAmmunition(W::kGrenades, 0);
    EXPECT_FALSE(range.enemies->launchExplosive(range.x, range.y, range.z, 0, 0, 1, 0, false));
    EXPECT_TRUE(activeProjectiles(range.mem).empty());
    // A forced throw (Rocket Man) needs no grenade and keeps no books.
    EXPECT_TRUE(range.enemies->launchExplosive(range.x, range.y, range.z, 0, 0, 1, 0, true));
    EXPECT_EQ(range.enemies->ammoSpent, 0u);
    EXPECT_EQ(range.mem.read16(W::kGrenades), 0);
}

TEST(ThrownExplosives, RocketManFiresGrenadesForRounds) {
    FiringRange range;
    range.enemies->skullMask = skullBit(Skull::RocketMan);
    range.setAmmunition(ammoWord(kPistol), 5);
    ASSERT_TRUE(range.fire(kPistol));
    const auto thrown = activeProjectiles(range.mem);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(typeOf(range.mem, thrown[0]), fired_type::kGrenade);
    // The grenade is paid for with a pistol round, and the pull is booked as one round spent.
    EXPECT_EQ(range.mem.read16(ammoWord(kPistol)), 4);
    EXPECT_EQ(range.enemies->ammoSpent, 1u);
    // The noise stays at the pistol's 128 and does not rise to the 640 of an ordinary throw.
    EXPECT_EQ(range.mem.read16(layout::kNoiseWord), 128);
}

}  // namespace
}  // namespace morvath

// One tick of the projectiles: hazard jets that would fly into a wall this tick are removed, the
// console projectile pass runs with a callback that attributes enemy damage to the player's shots
// and queues Chain Reaction blasts, and the combat counters take what the pass did.

#include <algorithm>
#include <cstdlib>
#include <set>

#include "enemies/weapons/player_fire.h"
#include "original/enemies/enemy_record.h"
#include "original/level/level_grid.h"
#include "original/projectiles/projectile_flight.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/random_state.h"

namespace morvath {

using namespace original;

namespace {

constexpr std::uint32_t kSweepStepShift = 6;  // hazard paths are tested every 64 units
constexpr std::uint8_t kProjectileWallShape = 20;
constexpr std::uint32_t kRandomChainBit = 0x100;

bool isHazardJet(std::uint8_t type) { return type == 14 || type == 16 || type == 17 || type == 18; }
bool isPlayerShot(std::uint8_t type) { return type <= fired_type::kCarbine || type == fired_type::kAutogun; }
bool isBlast(std::uint8_t type) {
    return type == fired_type::kThrownExplosive || type == fired_type::kGrenade || type == fired_type::kEnemyGrenade ||
           type == fired_type::kSeismicCharge;
}
bool isChainExplosive(std::uint8_t type) {
    return type == fired_type::kThrownExplosive || type == fired_type::kGrenade || type == fired_type::kSeismicCharge;
}

// The cell under a point given in 32 bits (a swept point may leave the 16-bit range), or 0 outside.
std::uint32_t cellUnder(const ImageGrid& grid, std::int32_t x, std::int32_t z) {
    const std::int32_t column = (x + static_cast<std::int32_t>(grid.originX)) >> kCellShift;
    const std::int32_t row = (z + static_cast<std::int32_t>(grid.originZ)) >> kCellShift;
    if (column < 0 || row < 0 || static_cast<std::uint32_t>(column) >= grid.width ||
        static_cast<std::uint32_t>(row) >= grid.height) {
        return 0;
    }
    return grid.cellAddress(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row));
}

bool cellStopsJets(PlayerControlMemory image, std::uint32_t cell) {
    return (image.read8(cell + GridCellLayout::kFlags) & kCellBlocked) != 0 ||
           image.read8(cell + GridCellLayout::kType) == kProjectileWallShape ||
           image.read8(cell + GridCellLayout::kCeiling) <= image.read8(cell + GridCellLayout::kFloor);
}

void activeProjectileList(PlayerControlMemory image, std::vector<std::uint32_t>& records) {
    records.clear();
    for (std::uint32_t r = image.read32(layout::kProjectileActiveHead);
         r != 0 && records.size() <= ProjectileRecordLayout::kPoolCapacity; r = ProjectileRecordView(image, r).next()) {
        records.push_back(r);
    }
}

}  // namespace

void KelvarinEnemies::tickProjectiles() {
    // 1. Hazard jets whose path this tick runs into a wall; their emitter's own cell never stops them.
    const ImageGrid grid(image);
    for (std::uint32_t record = image.read32(layout::kProjectileActiveHead); record != 0;) {
        const ProjectileRecordView r(image, record);
        const std::uint32_t next = r.next();
        if (isHazardJet(r.type())) {
            const ProjectileVectorView p = r.position(), v = r.velocity();
            const std::int32_t vx = v.x(), vz = v.z();
            const std::int32_t steps = static_cast<std::int32_t>(std::max(std::abs(vx), std::abs(vz)) >> kSweepStepShift);
            const auto emitter = emitterCells.find(record);
            bool blocked = false;
            for (std::int32_t i = 1; i <= steps + 1 && !blocked; ++i) {
                const std::uint32_t cell = cellUnder(grid, p.x() + i * vx / (steps + 1), p.z() + i * vz / (steps + 1));
                if (emitter != emitterCells.end() && cell != 0 && cell == emitter->second) continue;
                blocked = cell == 0 || cellStopsJets(image, cell);
            }
            if (blocked) {
                removeProjectileRecord(image, record, hooks);
                freeProjectileRecord(image, record);
            }
        }
        record = next;
    }

    // 2. What the pass may change.
    const std::int16_t health = image.readI16(WeaponComponentLayout::kHealth);
    const std::uint16_t armour = image.read16(WeaponComponentLayout::kArmour);
    std::vector<std::uint32_t>& enemies = scratch.projectileEnemies;
    activeEnemyList(enemies);
    std::vector<std::int16_t>& healthBefore = scratch.projectileHealth;
    healthBefore.clear();
    for (const std::uint32_t enemy : enemies) healthBefore.push_back(image.readI16(enemy + EnemyRecordLayout::kHealth));

    // 3. Player shots live at least two ticks.
    activeProjectileList(image, scratch.projectiles);
    for (const std::uint32_t record : scratch.projectiles) {
        const ProjectileRecordView r(image, record);
        if (isPlayerShot(r.type()) && r.life() < 2) r.setLife(2);
    }

    // 4. and 5. The pass, with shot attribution while shots are numbered. The report captures
    // only `this` (held inside std::function, no allocation) and keeps its lists in the scratch.
    ProjectileReport arenaReport;
    if (arenaRules) {
        scratch.projectileSnapshots.assign(enemies.size(), 0);
        scratch.snapshotTaken = false;
        arenaReport = [this](std::uint32_t object, bool begin) {
            const std::vector<std::uint32_t>& enemies = scratch.projectileEnemies;
            std::vector<std::int16_t>& snapshots = scratch.projectileSnapshots;
            const std::uint8_t type = image.read8(object + ProjectileRecordLayout::kType);
            const auto shot = shotIds.find(object);
            if (begin) {
                blastInProgress = isBlast(type);
                blastIsType13 = type == fired_type::kEnemyGrenade;
                chainBlastEligible = shot != shotIds.end() && isChainExplosive(type);
            } else {
                blastInProgress = false;
                blastIsType13 = false;
            }
            if (projectileHitHook) projectileHitHook(object, begin);
            if (shot == shotIds.end()) return;
            const std::uint32_t number = shot->second;
            // Health changes only by a write to the enemy records (the listed ones all lie in the
            // watched pool): while none has come since the snapshot was taken, the snapshot
            // stands and a comparison with it would find nothing.
            const bool unchanged = scratch.snapshotTaken && scratch.snapshotWrites == enemyRecordWrites;
            if (begin && !unchanged) {
                for (std::size_t i = 0; i < enemies.size(); ++i) {
                    snapshots[i] = image.readI16(enemies[i] + EnemyRecordLayout::kHealth);
                }
                scratch.snapshotTaken = true;
                scratch.snapshotWrites = enemyRecordWrites;
            }
            if (begin) return;
            for (std::size_t i = 0; i < enemies.size() && !unchanged; ++i) {
                const std::int16_t now = image.readI16(enemies[i] + EnemyRecordLayout::kHealth);
                if (now < snapshots[i] && hitShots.insert(number).second) ++shotsHit;
                if (chainBlastEligible && now <= 0 && snapshots[i] > 0 && hasSkull(Skull::ChainReaction) &&
                    (nextRandom(image) & kRandomChainBit) != 0) {
                    queuedBlasts.push_back({enemies[i], image.read32(enemies[i] + EnemyRecordLayout::kCell)});
                }
            }
            runQueuedBlasts();
        };
    }
    updateProjectiles(image, PlayerFireLayout::kProjectileScratch, hooks, true, arenaRules ? arenaReport : projectileHitHook,
                      &hitIndex);

    // 6. Shot numbers live while one of their records does.
    if (!shotIds.empty()) {
        std::vector<std::uint32_t>& alive = scratch.projectiles;
        activeProjectileList(image, alive);
        std::sort(alive.begin(), alive.end());
        std::vector<std::uint32_t>& numbers = scratch.liveShotNumbers;
        numbers.clear();
        for (auto it = shotIds.begin(); it != shotIds.end();) {
            if (!std::binary_search(alive.begin(), alive.end(), it->first)) {
                it = shotIds.erase(it);
            } else {
                numbers.push_back(it->second);
                ++it;
            }
        }
        std::sort(numbers.begin(), numbers.end());
        for (auto it = hitShots.begin(); it != hitShots.end();) {
            it = std::binary_search(numbers.begin(), numbers.end(), *it) ? std::next(it) : hitShots.erase(it);
        }
    }

    // 7. Counters.
    if (image.readI16(WeaponComponentLayout::kHealth) < health || image.read16(WeaponComponentLayout::kArmour) < armour) {
        ++playerHitsByProjectiles;
    }
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        const std::int16_t now = image.readI16(enemies[i] + EnemyRecordLayout::kHealth);
        if (now < healthBefore[i]) {
            ++enemyHits;
            if (healthBefore[i] > 0 && now <= 0) ++enemyKills;
        }
    }
}

}  // namespace morvath

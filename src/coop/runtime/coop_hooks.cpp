// The closures a co-op level puts into the world's hook slots. They queue every sound for the
// guest, run enemy attacks and explosives with the right player active (so damage and kills land
// on that player), make every pickup that play creates in both players' worlds, and let the
// level end only when both players reach the exit together.
//
// Slots filled by hooks(), in this order:
//    1  Scene                         soundPlayedHook      coopSoundPlayedHook
//    2  KelvarinPickups (active)      soundHook            coopSoundHook, copied to
//       KelvarinLogic, LevelObjects   soundHook              both
//    3  KelvarinPickups (the other)   soundHook            coopSoundHook
//    4  KelvarinEnemies               soundAtObjectHook    coopSoundAtObjectHook
//    5  KelvarinEnemies               explosionHook        coopExplosionHook
//    6  KelvarinEnemies               projectileOwnerHook  coopClaimObjectHook
//    7  KelvarinEnemies               targetSelectHook     coopSelectPlayerHook
//    8  KelvarinEnemies               projectileHitHook    coopDamageScopeHook
//    9  Scene                         activateOwnerHook    coopActivateOwnerHook
//   10  Scene                         spawnPickupHook      coopSpawnPickupHook
//   11  LevelObjects                  pickupHook           coopObjectPickupHook
//   12  KelvarinLogic                 pickupCommandHook    coopPickupCommandHook
//   13  KelvarinEnemies               dropItemHook         coopDropItemHook
//   14  Scene                         coopExitHook         coopExtractionHook
// A player step fills the Scene's playerStepHook with reactivateStepPlayer for its duration.
#include <cmath>

#include "coop/runtime/kelvarin_coop_runtime.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/pickups/pickup_record.h"

namespace morvath::coop {

namespace {

namespace layout = original::layout;
using original::EnemyRecordLayout;

// Both bounds are inclusive: the last one is the final byte of the final record, so an address
// anywhere in the pool passes the range test in coopSoundAtObjectHook.
constexpr std::uint32_t kEnemyPoolFirst = layout::kEnemyPool;
constexpr std::uint32_t kEnemyPoolLast = layout::kEnemyPool + EnemyRecordLayout::kSize * EnemyRecordLayout::kPoolCount - 1;

// Enemy kinds the explosive scoring tells apart; kinds from 15 on are no enemies.
constexpr std::int32_t kEggKind = 1;
constexpr std::int32_t kQueenKind = 7;
// Killing a colonist scores nothing. Kinds 0 to 14 score apart from this one.
constexpr std::int32_t kColonistKind = 10;
constexpr std::int32_t kFirstNonEnemyKind = 15;
// Scoring events.
constexpr std::uint32_t kEnemyKilled = 0;
constexpr std::uint32_t kEggKilled = 1;
constexpr std::uint32_t kQueenKilled = 2;

constexpr std::uint32_t kExtractionMessageFrames = 60;
constexpr const wchar_t* kExtractionMessage = L"Both players must reach extraction";

}  // namespace

// The closures hold a bare pointer to this runtime, so it must outlive every use of the slots. The
// pickups' sound closure has to be set before it is copied to the logic and the level objects. The
// enemy slots are filled only if the enemies exist at the time of this call.
void KelvarinCoopRuntime::hooks() {
    Scene& sc = *scene;
    sc.soundPlayedHook = [this](std::uint32_t sound, bool weaponSound) { coopSoundPlayedHook(sound, weaponSound); };
    sc.pickups.soundHook = [this](std::uint32_t sound) { coopSoundHook(sound); };
    sc.logic.soundHook = sc.pickups.soundHook;
    sc.levelObjects.soundHook = sc.pickups.soundHook;
    // The player who is not active has a separate pickups object in players[], which the
    // assignment to sc.pickups does not reach.
    players[activePlayer == 0 ? 1 : 0].pickups.soundHook = [this](std::uint32_t sound) { coopSoundHook(sound); };
    if (sc.enemies) {
        KelvarinEnemies& e = *sc.enemies;
        e.soundAtObjectHook = [this](std::uint32_t sound, std::uint32_t object) { coopSoundAtObjectHook(sound, object); };
        e.explosionHook = [this](int x, int y, int z) { coopExplosionHook(x, y, z); };
        e.projectileOwnerHook = [this](std::uint32_t explosive) { coopClaimObjectHook(explosive); };
        e.targetSelectHook = [this](std::uint32_t enemy) { coopSelectPlayerHook(enemy); };
        e.projectileHitHook = [this](std::uint32_t projectile, bool begin) { coopDamageScopeHook(projectile, begin); };
    }
    sc.activateOwnerHook = [this](std::uint32_t enemy) { coopActivateOwnerHook(enemy); };
    sc.spawnPickupHook = [this](std::uint32_t item, std::uint32_t a1, std::uint32_t a2, std::uint32_t cell,
                                std::uint32_t limit) { coopSpawnPickupHook(item, a1, a2, cell, limit); };
    sc.levelObjects.pickupHook = [this](std::uint32_t object, std::uint32_t entry) { coopObjectPickupHook(object, entry); };
    sc.logic.pickupCommandHook = [this](std::uint32_t amount, std::uint32_t entry) {
        coopPickupCommandHook(amount, entry);
    };
    if (sc.enemies) sc.enemies->dropItemHook = [this](std::uint32_t enemy) { coopDropItemHook(enemy); };
    sc.coopExitHook = [this](bool forced) { return coopExtractionHook(forced); };
}

// The player number is copied into the closure, so it brings back the same player however often
// the hooks switch during the step. playerStep installs it and clears it again when the step ends,
// even by an exception.
std::function<void()> KelvarinCoopRuntime::reactivateStepPlayer(std::uint32_t player) {
    return [this, player] { activatePlayer(player); };
}

// The event records whoever is active at this moment, so a hook that switches players must choose
// the right one before it queues. A full queue drops the event without telling the caller.
void KelvarinCoopRuntime::queueEvent(std::int32_t sound, bool weaponSound, std::int32_t x, std::int32_t z) {
    if (events.size() >= kMaxCoopEvents) return;
    events.push_back({sound, weaponSound ? 1u : 0u, static_cast<std::int32_t>(activePlayer), x, z});
}

// Compares squared ground distances, which order the same way as real ones and need no root. It
// only names a player and activates nobody; when neither is present it returns the active one. For
// a point at (0, 0), a host at (300, 400) and a guest at (500, 0) both give 250000 and the host is
// chosen; a guest at (499, 0) gives 249001 and wins.
std::uint32_t KelvarinCoopRuntime::nearestPresentPlayer(std::int32_t x, std::int32_t z) {
    stashPlayer();
    std::uint32_t nearest = activePlayer;
    std::int64_t best = -1;
    for (std::uint32_t p = 0; p < 2; ++p) {
        const CoopPlayerLocation& where = scene->coopPlayers[p];
        if (!where.present()) continue;
        // Widened before the subtraction: a distance of 50000 squares to 2500000000, which a
        // signed 32-bit value cannot hold.
        const std::int64_t dx = std::int64_t{where.x} - x;
        const std::int64_t dz = std::int64_t{where.z} - z;
        const std::int64_t d = dx * dx + dz * dz;
        if (best < 0 || d < best) {  // strictly nearer: the host keeps a tie
            best = d;
            nearest = p;
        }
    }
    return nearest;
}

void KelvarinCoopRuntime::coopSoundPlayedHook(std::uint32_t sound, bool weaponSound) {
    // The Scene has played or routed the sound itself.
    queueEvent(static_cast<std::int32_t>(sound), weaponSound, scene->player.x, scene->player.z);
}

// Unlike coopSoundPlayedHook, this one must play the sound itself. Without an audio device the
// event is still queued, so the guest hears it.
void KelvarinCoopRuntime::coopSoundHook(std::uint32_t sound) {
    queueEvent(static_cast<std::int32_t>(sound), false, scene->player.x, scene->player.z);
    if (scene->audio) scene->audio->playSound(sound, 1.0f, 0.0f);
}

void KelvarinCoopRuntime::coopSoundAtObjectHook(std::uint32_t sound, std::uint32_t object) {
    std::int32_t x = scene->player.x;
    std::int32_t z = scene->player.z;
    // Only an address in the enemy pool can be read as an enemy record. For any other object the
    // sound is placed at the active player.
    if (object >= kEnemyPoolFirst && object <= kEnemyPoolLast) {
        const original::EnemyRecord enemy(scene->image(), object);
        x = enemy.x();
        z = enemy.z();
    }
    queueEvent(static_cast<std::int32_t>(sound), false, x, z);
    if (scene->audio) scene->audio->playSoundAt(sound, static_cast<float>(x), static_cast<float>(z));
}

// The height reaches only the explosion record; the guest's event carries just x and z.
void KelvarinCoopRuntime::coopExplosionHook(std::int32_t x, std::int32_t y, std::int32_t z) {
    scene->levelObjects.explosions.push_back(ExplosionRecord{x, y, z, 0, 1, {0, 0, 0}});
    queueEvent(kExplosionSound, false, x, z);
    if (scene->audio) scene->audio->playSoundAt(kExplosionSound, static_cast<float>(x), static_cast<float>(z));
}

// The key is the explosive's record address, and a new claim replaces an old one.
// removeLostProjectileOwners drops addresses that have left the active list, so that a reused
// record does not keep its former owner.
void KelvarinCoopRuntime::coopClaimObjectHook(std::uint32_t explosive) {
    projectileOwners[explosive] = static_cast<std::int32_t>(activePlayer);
}

// Leaves the chosen player active for the attack that follows; hostTick stashes that player once
// the enemy tick is over. The stash here comes before the overlays and positions are read.
void KelvarinCoopRuntime::coopSelectPlayerHook(std::uint32_t enemy) {
    stashPlayer();
    // A LEAPER on a player's face attacks that player, wherever the other stands.
    if (enemy == players[0].overlay.leaper) {
        activatePlayer(0);
    } else if (enemy == players[1].overlay.leaper) {
        activatePlayer(1);
    } else {
        const original::EnemyRecord record(scene->image(), enemy);
        activatePlayer(nearestPresentPlayer(record.x(), record.z()));
    }
}

// Called in pairs around one hit, with begin true before it and false after it. The owner, the
// health list and the saved cheat byte pass between the two calls in single fields, so one scope
// must end before the next begins.
void KelvarinCoopRuntime::coopDamageScopeHook(std::uint32_t projectile, bool begin) {
    const original::PlayerControlMemory mem = scene->image();
    if (begin) {
        const std::uint32_t slot = mem.read32(projectile);
        const auto owner = projectileOwners.find(projectile);
        // An owned explosive hits with its owner active. An unowned one gets shotOwner -1: nobody
        // scores, players are not shielded, and the nearest present player is made active to take
        // the damage.
        if (owner != projectileOwners.end() && owner->second >= 0) {
            shotOwner = owner->second;
            activatePlayer(static_cast<std::uint32_t>(shotOwner));
        } else {
            shotOwner = -1;
            const std::int16_t px = mem.readI16(slot);
            const std::int16_t pz = mem.readI16(slot + 4);
            activatePlayer(nearestPresentPlayer(px, pz));
        }

        // The end call takes the kind from this list as well as the health, so an enemy whose
        // record changes during the hit is still scored as what it was before.
        enemyHealthBefore.clear();
        if (scene->enemies) {
            scene->enemies->activeEnemyList(addressScratch_);
            for (const std::uint32_t address : addressScratch_) {
                const original::EnemyRecord e(mem, address);
                enemyHealthBefore[address] = {e.health(), e.kind()};
            }
        }

        // The whole byte is saved, not just the one flag, so a no-damage cheat that was already on
        // stays on after the scope.
        savedCheatByte = mem.read8(layout::kCheatFlags);
        ownedShotScope = shotOwner >= 0;
        // No player takes damage from an owned explosive.
        if (ownedShotScope) mem.write8(layout::kCheatFlags, savedCheatByte | layout::kCheatNoDamage);
        return;
    }

    if (shotOwner >= 0) {
        const auto player = static_cast<std::uint32_t>(shotOwner);
        for (const auto& [address, before] : enemyHealthBefore) {
            const original::EnemyRecord e(mem, address);
            // Any loss of health counts, not only a fatal one, and the latest owner to hurt a
            // queen replaces the earlier one. coopActivateOwnerHook reads this credit.
            if (e.health() < before.health && before.kind == kQueenKind) queenDamageCredit[address] = shotOwner;
        }
        for (const auto& [address, before] : enemyHealthBefore) {
            const original::EnemyRecord e(mem, address);
            // Only a passage from alive to dead scores: 40 to -5 counts, while 0 to -20 does not,
            // so a corpse hit again earns nothing.
            if (before.health <= 0 || e.health() > 0) continue;
            if (before.kind >= kFirstNonEnemyKind || before.kind == kColonistKind) continue;
            const std::uint32_t event = before.kind == kQueenKind ? kQueenKilled
                                        : before.kind == kEggKind ? kEggKilled
                                                                  : kEnemyKilled;
            addCoopScore(scene->coopScore, player, event);
        }
    }
    enemyHealthBefore.clear();
    if (ownedShotScope) mem.write8(layout::kCheatFlags, savedCheatByte);
    ownedShotScope = false;
    stashPlayer();
}

// Without a valid credit, or when the credited player is down, the active player stays as it was.
// The range test guards the index into coopPlayers.
void KelvarinCoopRuntime::coopActivateOwnerHook(std::uint32_t enemy) {
    const auto credit = queenDamageCredit.find(enemy);
    if (credit == queenDamageCredit.end() || credit->second < 0 || credit->second > 1) return;
    const auto player = static_cast<std::uint32_t>(credit->second);
    if (scene->coopPlayers[player].present()) activatePlayer(player);
}

// The arguments are captured by value and the action repeats for each player. This hook has no
// isDirovRavoder test, unlike the other three that create pickups.
void KelvarinCoopRuntime::coopSpawnPickupHook(std::uint32_t item, std::uint32_t amount1, std::uint32_t amount2,
                                              std::uint32_t cell, std::uint32_t limit) {
    runForEachPlayer([=, this] { coopSpawnPickupAction(item, amount1, amount2, cell, limit); });
}

void KelvarinCoopRuntime::coopSpawnPickupAction(std::uint32_t item, std::uint32_t amount1, std::uint32_t amount2,
                                                std::uint32_t cell, std::uint32_t limit) {
    Scene& sc = *scene;
    const std::uint32_t width = sc.grid.width;
    if (width == 0) return;  // no level: no cell to place on
    const original::PlayerControlMemory mem = sc.image();
    sc.pickups.activePickups(addressScratch_);
    // Limit and occupied cell are checked against the pickups of the player now active, so a
    // refusal in one world does not stop the placement in the other.
    if (addressScratch_.size() >= limit) return;
    // Pickup records hold the address of their cell, not its index, so the index is converted
    // before the comparison.
    const std::uint32_t cellAddress = mem.read32(layout::kGridCellTable) + original::GridCellLayout::kSize * cell;
    for (const std::uint32_t address : addressScratch_) {
        if (mem.read32(address + original::PickupRecordLayout::kCell) == cellAddress) return;
    }
    // Splits the index into column and row: with a width of 64, cell 130 becomes column 2, row 2.
    sc.pickups.placeItem(item, static_cast<int>(amount1), static_cast<int>(amount2), cell % width, cell / width);
}

void KelvarinCoopRuntime::coopObjectPickupHook(std::uint32_t object, std::uint32_t entry) {
    if (scene->survival.isDirovRavoder()) return;
    runForEachPlayer([=, this] { coopObjectPickupAction(object, entry); });
}

// Works on scene->pickups, so it depends on runForEachPlayer having activated the player whose
// world is meant.
void KelvarinCoopRuntime::coopObjectPickupAction(std::uint32_t object, std::uint32_t entry) {
    scene->pickups.spawnAtObject(object, entry);
}

void KelvarinCoopRuntime::coopPickupCommandHook(std::uint32_t amount, std::uint32_t entry) {
    if (scene->survival.isDirovRavoder()) return;
    runForEachPlayer([=, this] { coopPickupCommandAction(amount, entry); });
}

void KelvarinCoopRuntime::coopPickupCommandAction(std::uint32_t amount, std::uint32_t entry) {
    scene->pickups.advancePlacement(amount, entry);
}

void KelvarinCoopRuntime::coopDropItemHook(std::uint32_t enemy) {
    if (scene->survival.isDirovRavoder()) return;
    runForEachPlayer([=, this] { coopDropItemAction(enemy); });
}

void KelvarinCoopRuntime::coopDropItemAction(std::uint32_t enemy) { scene->pickups.dropEnemyItem(enemy); }

// False refuses the exit; true means the level is ending or is no longer being played.
bool KelvarinCoopRuntime::coopExtractionHook(bool forced) {
    Scene& sc = *scene;
    // Only starts the ending. hostTick then counts endTicks up to kExitFadeSteps, and not until
    // then sets levelFinished and opens the results.
    const auto endLevel = [&] {
        state = kCoopStateLevelEnd;
        endTicks = 0;
        sc.exitFadeActive = true;
        sc.exitFadeCounter = 0;
        sinceSnapshotSent = 1.0;
    };
    if (forced) {
        // A timed mission ran out: the level ends for both wherever they stand.
        sc.mission.levelFinished = 0;
        endLevel();
        return true;
    }
    // A further call during the fade must not reach endLevel, which would set endTicks back to 0
    // and start the fade again.
    if (state != kCoopStatePlaying) return true;

    stashPlayer();
    const CoopPlayerLocation& host = sc.coopPlayers[0];
    const CoopPlayerLocation& guest = sc.coopPlayers[1];
    const double dx = double(host.x) - guest.x;
    const double dz = double(host.z) - guest.z;
    // Measures the distance between the players, not to the exit; exactly kExtractionReach is
    // still close enough. A player who is down blocks the exit.
    if (!host.present() || !guest.present() || std::sqrt(dx * dx + dz * dz) > kExtractionReach) {
        // Each refused attempt starts the message's 60 frames afresh.
        sc.banner = {kExtractionMessageFrames, kExtractionMessage};
        return false;
    }
    endLevel();
    // Taken at the moment of extraction, before the fade; hostTick works out objectivesMet again
    // when the fade ends.
    sc.lastStats = sc.mission.levelStats();
    objectivesMet = sc.mission.objectivesMet();
    return true;
}

}  // namespace morvath::coop

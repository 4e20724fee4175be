// The host's fixed step: both players on the one world. Each player in turn is made active and
// stepped through Scene::tick with its own input; the shared world advances once (with the host's
// step, or with the guest's while the host is down) and the enemies think once. Then what only
// co-op has: deaths and the team score, a down player's respawn beside the teammate, the Survival
// rules with their lives, and the ends of levels and runs.
#include <algorithm>
#include <numbers>
#include <stdexcept>

#include "coop/runtime/kelvarin_coop_runtime.h"
#include "frontend/menu_navigation.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"
#include "original/projectiles/projectile_record.h"

namespace morvath::coop {

namespace {

namespace layout = original::layout;
using Loot = original::CarriedLootLayout;

constexpr std::uint64_t kGuestInputMaxAgeMs = 400;   // older: the guest stands still
constexpr std::uint32_t kExitFadeSteps = 25;
constexpr std::uint32_t kRespawnQuietSteps = 60;      // two seconds with no enemy near the teammate
constexpr std::int64_t kThreatReachSquared = 4096 * 4096;
constexpr std::uint8_t kColonistKind = 10;
constexpr std::size_t kMaxProjectiles = 256;
constexpr std::uint8_t kIdentityTagItem = 15;

constexpr std::int16_t kRespawnHealth = 100;
constexpr std::uint16_t kRespawnProtectionSteps = 90;
constexpr std::uint32_t kRespawnMessageFrames = 90;
constexpr const wchar_t* kRespawnMessage = L"Respawned beside teammate";

}  // namespace

std::vector<std::uint32_t> listCoopProjectiles(original::PlayerControlMemory image) {
    std::vector<std::uint32_t> list;
    for (std::uint32_t at = image.read32(layout::kProjectileActiveHead); at != 0;
         at = image.read32(at + original::ProjectileRecordLayout::kNext)) {
        if (list.size() == kMaxProjectiles) throw std::runtime_error("Too many co-op projectiles");
        list.push_back(at);
    }
    return list;
}

void KelvarinCoopRuntime::removeLostProjectileOwners() {
    const std::vector<std::uint32_t> live = listCoopProjectiles(scene->image());
    std::erase_if(projectileOwners,
                  [&](const auto& owner) { return std::find(live.begin(), live.end(), owner.first) == live.end(); });
}

bool KelvarinCoopRuntime::threatNear(const CoopPlayerLocation& where) {
    if (!scene->enemies) return false;
    const original::PlayerControlMemory mem = scene->image();
    scene->enemies->activeEnemyList(addressScratch_);
    for (const std::uint32_t address : addressScratch_) {
        const original::EnemyRecord enemy(mem, address);
        if (enemy.health() <= 0 || enemy.kind() == kColonistKind) continue;
        const std::int64_t dx = std::int64_t{enemy.x()} - where.x;
        const std::int64_t dz = std::int64_t{enemy.z()} - where.z;
        if (dx * dx + dz * dz < kThreatReachSquared) return true;
    }
    return false;
}

void KelvarinCoopRuntime::hostTick(const PlayerInput& hostInput) {
    if (!runActive) return;
    Scene& sc = *scene;
    Menu& menu = sc.menu;
    const auto recordStep = [&] {
        if (recordReplayStep) recordReplayStep();
    };

    if (state == kCoopStateLevelEnd) {
        ++endTicks;
        sc.exitFadeCounter = endTicks;
        recordStep();
        if (endTicks < kExitFadeSteps) return;
        finishReplay();
        sc.exitFadeActive = false;
        sc.mission.levelFinished = 1;
        state = kCoopStateResults;
        objectivesMet = sc.mission.objectivesMet();
        if (objectivesMet) addCoopScore(sc.coopScore, 0, kScoreObjectivesMet);
        openResults(menu, sc.mission.levelStats(), objectivesMet,
                    static_cast<std::uint32_t>(Mission::passThreshold(sc.mission.missionIndex)));
        menu.coopActive = true;
        menu.coopHost = true;
        sinceSnapshotSent = 1.0;
        return;
    }
    if (state != kCoopStatePlaying) return;

    // A Survival arena's opening pause runs the rules only.
    if (runMode != 0 && sc.survival.startFade != 0) {
        sc.tickRules();
        recordStep();
        return;
    }

    const std::array<bool, 2> wasUp = {sc.coopPlayers[0].present(), sc.coopPlayers[1].present()};
    PlayerInput guest = guestInput;
    if (now() - lastGuestInputTime > kGuestInputMaxAgeMs) {
        // Inputs stopped arriving: the guest stands still and lets go, but keeps its view.
        guest.buttons = 0;
        guest.move = 0;
        guest.strafe = 0;
    }
    if (wasUp[0]) playerStep(0, hostInput, true);
    if (state == kCoopStatePlaying && sc.coopPlayers[1].present()) playerStep(1, guest, !wasUp[0]);
    if (!runActive) return;

    // With the co-op hooks in, the enemy tick leaves each player's damage cooldown to this step.
    const original::PlayerControlMemory mem = sc.image();
    for (std::uint32_t p = 0; p < 2; ++p) {
        activatePlayer(p);
        const std::uint16_t pause = mem.read16(layout::kDamagePause);
        if (pause != 0) mem.write16(layout::kDamagePause, static_cast<std::uint16_t>(pause - 1));
        stashPlayer();
    }
    if (state == kCoopStatePlaying && sc.enemies) {
        // The target hook picks the player for each attack.
        stashPlayer();
        sc.enemies->tickEnemies({sc.player.x, sc.player.y, sc.player.z}, static_cast<std::uint16_t>(sc.player.health));
        stashPlayer();
    }
    for (std::uint32_t p = 0; p < 2; ++p) {
        activatePlayer(p);
        if (sc.enemies) {
            sc.enemies->applyCorpseAcid({sc.player.x, sc.player.y, sc.player.z},
                                        static_cast<std::uint16_t>(sc.player.health));
        }
        stashPlayer();
    }

    std::uint32_t deaths = 0;
    for (std::uint32_t p = 0; p < 2; ++p) {
        if (wasUp[p] && !sc.coopPlayers[p].present()) {
            addCoopScore(sc.coopScore, p, kScorePlayerDown);
            ++deaths;
        }
    }

    const std::array<bool, 2> up = {sc.coopPlayers[0].present(), sc.coopPlayers[1].present()};
    bool respawnDue = false;
    bool overrun = false;
    const std::uint32_t standing = up[0] ? 0 : 1;  // the player who is up; the host when both are
    if (up[0] == up[1]) {
        sc.coopDownCounter = 0;
        if (!up[0]) {
            if (runMode == 0) {
                returnToLobby();  // both down: the campaign run is lost
                return;
            }
            overrun = true;
        }
    } else if (threatNear(sc.coopPlayers[standing])) {
        sc.coopDownCounter = 0;
    } else if (++sc.coopDownCounter >= kRespawnQuietSteps) {
        sc.coopDownCounter = 0;
        respawnDue = true;
    }
    const std::uint32_t downPlayer = 1 - standing;

    if (runMode != 0) {
        SurvivalState& run = sc.survival;
        run.deaths += deaths;
        if (overrun) {
            activatePlayer(0);
            if (sc.services.gameModes) sc.services.gameModes->finishSurvivalRun(false);
            returnToLobby();
            return;
        }
        // Every respawn costs a life, the last life none; Dirov'i Ravoder has no respawns.
        if (respawnDue && !run.pack.isQueensRevenge() && run.lives >= 2) {
            --run.lives;
            respawnBesideTeammate(downPlayer);
        }
        // The rules run once per host step, as the player who is up, with the menu's flag clear.
        const std::uint32_t ruler = sc.coopPlayers[0].present() ? 0 : 1;
        activatePlayer(ruler);
        const bool menuWasOpen = menu.menuOpen;
        menu.menuOpen = false;
        sc.tickRules();
        stashPlayer();
        activatePlayer(ruler);
        if (sc.survival.runActive) {
            menu.menuOpen = menuWasOpen;
        } else {
            menu.coopScoresText = kCoopSurvivalVictory + coopScoreText(sc.coopScore);
            activatePlayer(0);
            finishReplay();
            runFinished = true;
            state = kCoopStateFinal;
            menu.menuOpen = true;
            menu.gameInProgress = true;
            menu.coopCampaignOver = true;
            menu.coopActive = true;
            menu.coopHost = true;
            menu.screen = "coop-results";
            menu.selectedRow = 0;
            sinceSnapshotSent = 1.0;
            return;
        }
    } else if (respawnDue) {
        respawnBesideTeammate(downPlayer);  // the campaign counts no lives
    }

    removeLostProjectileOwners();
    activatePlayer(0);
    stashPlayer();
    if (sc.audio) {
        sc.audio->setListener(sc.player.x, sc.player.z,
                              static_cast<float>(sc.playerYaw * 2.0 * std::numbers::pi / 4096.0));
    }
    recordStep();
}

void KelvarinCoopRuntime::playerStep(std::uint32_t player, const PlayerInput& input, bool advanceWorld) {
    Scene& sc = *scene;
    activatePlayer(player);
    const original::PlayerControlMemory mem = sc.image();

    sc.pickups.activePickups(pickupsBefore_);
    pickupKindsBefore_.clear();
    for (const std::uint32_t address : pickupsBefore_) {
        pickupKindsBefore_.push_back(mem.read8(address + original::PickupRecordLayout::kKind));
    }
    listCoopProjectiles(mem);  // a broken projectile list stops here, before the step

    sc.playerYaw = static_cast<std::int32_t>(input.yaw);
    sc.playerPitch = input.pitch;
    if (input.weapon != sc.weapons.weapon) sc.weapons.selectWeapon(input.weapon);

    sc.worldLogicEnabled = advanceWorld;
    sc.enemiesEnabled = false;
    sc.useRequest = (input.buttons & kUseButton) != 0;
    sc.throwRequest = (input.buttons & kThrowButton) != 0;
    sc.fireHeld = (input.buttons & kFireButton) != 0;
    {
        // For the step only: the hooks put this player back after the passes that move the
        // activation, and the Scene ticks one player instead of asking the co-op runtime.
        struct StepScope {
            Scene& scene;
            ~StepScope() {
                scene.coopPlayerStepInProgress = false;
                scene.playerStepHook = nullptr;
            }
        } scope{sc};
        sc.playerStepHook = reactivateStepPlayer(player);
        sc.coopPlayerStepInProgress = true;
        sc.tick(input.move / double{kAxisUnits}, input.strafe / double{kAxisUnits}, (input.buttons & kRunButton) != 0);
    }
    stashPlayer();
    activatePlayer(player);  // the hooks may have left the other player active

    sc.pickups.activePickups(pickupsAfter_);
    std::sort(pickupsAfter_.begin(), pickupsAfter_.end());
    for (std::size_t i = 0; i < pickupsBefore_.size(); ++i) {
        if (std::binary_search(pickupsAfter_.begin(), pickupsAfter_.end(), pickupsBefore_[i])) continue;
        addCoopScore(sc.coopScore, player, kScorePickupTaken);
        if (pickupKindsBefore_[i] == kIdentityTagItem) {
            const auto& tags = players[player].pickupTags;
            const auto tag = tags.find(pickupsBefore_[i]);
            takenTagIds.insert(tag == tags.end() ? 0 : static_cast<std::int32_t>(tag->second));
        }
    }
    // An ID tag that lies in both worlds carries one tag: it counts once, whoever takes it.
    original::CarriedLoot(mem).setWord(Loot::kIdentityTags, static_cast<std::uint16_t>(takenTagIds.size()));
    removeLostProjectileOwners();
    stashPlayer();
}

void KelvarinCoopRuntime::respawnBesideTeammate(std::uint32_t player) {
    Scene& sc = *scene;
    activatePlayer(player);
    const CoopPlayerLocation mate = sc.coopPlayers[1 - player];
    sc.player.x = mate.x;
    sc.player.y = mate.y;
    sc.player.z = mate.z;
    const auto gridX = static_cast<std::uint32_t>(mate.x + sc.player.offsetX);
    const auto gridZ = static_cast<std::uint32_t>(mate.z + sc.player.offsetZ);
    sc.player.cellIndex = (gridZ >> original::kCellShift) * sc.grid.width + (gridX >> original::kCellShift);
    sc.playerSpeed.speed = 0;
    sc.playerYaw = static_cast<std::int32_t>(mate.yaw);

    const original::CarriedLoot loot(sc.image());
    sc.player.health = kRespawnHealth;
    loot.setHealth(kRespawnHealth);
    loot.setArmour(0);
    loot.setWord(Loot::kHypoTimer, kRespawnProtectionSteps);
    loot.setFlags(loot.flags() & ~Loot::kShoulderLampOn);
    if (sc.enemies) {
        // Nothing holds the player any more.
        sc.enemies->latchedLeaper = 0;
        sc.enemies->gripStruggle = CoopOverlay::kGripCountdown;
        sc.enemies->overlayFrames = {0, 0};
    }
    sc.banner = {kRespawnMessageFrames, kRespawnMessage};
    stashPlayer();
}

}  // namespace morvath::coop

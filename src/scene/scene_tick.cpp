// One fixed simulation step of the loaded level (1/30 s): the player's speed, move, floors and
// footsteps, the console tasks, enemies, projectiles, pickups, objects and level logic, the timed
// missions and the exit fade with each mode's transition.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "enemies/weapons/weapon_table.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/player/carried_loot.h"
#include "original/runtime/routine_ids.h"
#include "scene/scene.h"

namespace morvath {

namespace {

namespace layout = original::layout;
using original::CarriedLootLayout;

// The step that brings the counter to 25 runs the transition, so 24 steps pass with nothing but
// the fade.
constexpr std::uint32_t kExitFadeTicks = 25;
constexpr std::uint32_t kQueenDeadTicks = 89;  // the lair's exit opens once the count passes this
constexpr std::uint32_t kMessageTicks = 60;
constexpr std::uint32_t kFloorMessageTicks = 30;
constexpr std::uint32_t kQueenDeadBannerTicks = 120;

constexpr std::uint32_t kDoorOpenedSound = 43;
constexpr std::uint32_t kDamagingFootstepSound = 38;
constexpr std::uint32_t kFootstepSound = 44;
constexpr std::uint32_t kRunningFootstepTicks = 8;
constexpr std::uint32_t kWalkingFootstepTicks = 12;

constexpr std::int32_t kWalkingMaximum = 120;
constexpr std::int32_t kRunningMaximum = 144;
constexpr std::int32_t kWalkingAcceleration = 9;
constexpr std::int32_t kRunningAcceleration = 12;
constexpr std::uint16_t kMoveAngleC = 2048;

constexpr std::uint8_t kCheatKeptBits = 0xDB;  // bits 2 and 5 are rewritten every step
constexpr std::uint8_t kCheatIndestructible = 0x04;

constexpr double kTeammateDoorReach = 1024.0;

constexpr std::int32_t kMedikitKind = 20;
constexpr std::int32_t kIdentityTagKind = 15;
constexpr double kTrackerViewU = 39.0;  // blips inside this box count as in view
constexpr double kTrackerViewV = 31.0;
constexpr std::uint32_t kFlameLoopSound = 11;
constexpr std::uint32_t kFireCooldown = 2;
constexpr std::uint8_t kSeismicCharge = 0;  // the explosive kinds launchExplosive takes
constexpr std::uint8_t kCarbineGrenade = 1;

// The ammunition words the Infinite Ammo Skull fills, by weapon, and its explosives.
struct AmmoFill {
    std::uint32_t weapon;
    std::uint32_t field;
    std::uint16_t value;
};
constexpr AmmoFill kInfiniteAmmo[] = {
    {0, CarriedLootLayout::kPistolRounds, 15},      {1, CarriedLootLayout::kShotgunShells, 100},
    {2, CarriedLootLayout::kCarbineRounds, 100},    {3, CarriedLootLayout::kAutogunRounds, 100},
    {4, CarriedLootLayout::kFlamethrowerFuel, 100},
};
constexpr std::uint16_t kInfiniteExplosives = 99;

// The light animation's seed for world tick n.
std::uint32_t lightSeed(std::uint32_t n) { return (n * 0x19660Du + 0x3C6EF35Fu) ^ ((n * 0x15A4E35u) >> 8); }

}  // namespace

// Runs the step in a fixed order with early returns between its parts: timers and level logic
// first, then the player's move, projectiles, objects, pickups, enemies and last the player's own
// shots. The player's health lives both in `player` and in the memory image, so the copies between
// the two must stay between the parts they separate.
void Scene::tickSteps(double move, double strafe, bool run) {
    // In a co-op session a plain call only hands the input to the hook. The rest runs for such a
    // session once coopPlayerStepInProgress is set, which also keeps a player's own step from
    // entering the hook again.
    if (coopSessionActive && !coopPlayerStepInProgress) {
        if (coopTickHook) coopTickHook(move, strafe, run);
        return;
    }
    // A level whose load failed before its enemy component was made is not played.
    if (moviePlaying || !movieQueue.empty() || survival.startFade != 0 || !enemies) return;

    original::PlayerControlMemory mem = image();
    const original::CarriedLoot loot(mem);

    // With the menu open this is passed over, so a death is not handled behind it; the next test
    // then ends the step outside co-op.
    if (player.health == 0 && !menu.menuOpen) {
        if (!coopSessionActive) handlePlayerDeath();
        return;
    }
    if ((menu.menuOpen && !coopSessionActive) || mission.briefShowing != 0 || mission.levelFinished != 0) {
        // The request is dropped here, so a throw asked for during a pause or briefing does not go
        // off when play resumes.
        throwRequest = false;
        return;
    }

    if (fadeInCounter != 0) --fadeInCounter;

    // Counts steps since the queen's health fell below 1. The banner is set at count 0 only, so it
    // appears once, and the count stops rising when the fade starts.
    if (exterminationStage == 4) {
        if (queenRecord != 0 && !exitFadeActive && original::EnemyRecord(mem, queenRecord).health() < 1) {
            if (queenDeadCounter == 0) banner = {kQueenDeadBannerTicks, L"THE QUEEN IS DEAD - EXTRACTION INBOUND"};
            ++queenDeadCounter;
            // The 90th step after the death is the first that can start the fade, three seconds
            // in. If the gate still holds then, the count keeps rising and the gate is asked again
            // on each following step.
            if (queenDeadCounter > kQueenDeadTicks &&
                !exterminationGateText()) {
                exitFadeActive = true;
                exitFadeCounter = 0;
                fireHeld = false;
            }
        }
    } else {
        queenDeadCounter = 0;
    }

    // During the fade the world stands still, as nothing below runs. A fade started just above
    // already counts this step as its first.
    if (exitFadeActive) {
        if (++exitFadeCounter < kExitFadeTicks) return;
        finishExitFade();
        return;
    }

    // The position before the move is needed later: the collision pass gets it, and the footsteps
    // measure the distance walked from it.
    oldX = player.x;
    oldY = player.y;
    oldZ = player.z;
    recordEnemyStarts();

    // Zero health gets this far only in co-op with the menu open, since the tests above return
    // otherwise. Without input such a player does not walk on.
    if (player.health == 0) move = strafe = 0.0;

    const bool survivalRun = survival.runActive;
    {
        // Both bits start cleared and are set again from the current mode, so a menu option or
        // skull that no longer applies loses its effect on the next step. The menu's two options
        // count only in the solo campaign.
        std::uint8_t cheat = mem.read8(layout::kCheatFlags) & kCheatKeptBits;
        if (exterminationStage == 0 && !coopSessionActive && !survivalRun) {
            if (menu.playerIndestructible) cheat |= kCheatIndestructible;
            if (menu.unlimitedAmmunition) cheat |= layout::kCheatUnlimitedAmmo;
        } else if (survivalRun && survival.hasSkull(Skull::InfiniteAmmo)) {
            cheat |= layout::kCheatUnlimitedAmmo;
        }
        mem.write8(layout::kCheatFlags, cheat);
    }

    if (worldLogicEnabled) {
        // A run-out countdown leaves the level at once, and the rest of the step is skipped.
        if (mission.countdownElapsed()) {
            tryExitLevel(true);
            return;
        }
        // The variant is remembered across the tick so that the lights are loaded again only when
        // it changes, not on each step. A negative sound number means nothing is to be played.
        const std::int32_t variant = lightingVariants.currentVariant;
        const int sound = lightingVariants.tick();
        if (lightingVariants.currentVariant != variant) levelLights.load(levelPath, root, lightingVariants.currentVariant);
        // The seed depends on the world tick alone, so the same tick gives the same seed, and with
        // world logic off the lights do not advance.
        levelLights.tick(lightSeed(worldTickCounter));
        if (sound >= 0 && audio) audio->playSound(static_cast<std::uint32_t>(sound), 0.5f, 0.0f);
    }

    if (banner.countdown != 0) --banner.countdown;

    if (exterminationStage != 0 && services.gameModes) {
        services.gameModes->reviveHandler();
        if (useRequest) {
            // The access panel gets the request before the level logic does. If it takes it, the
            // whole step ends; if something else has consumed the press, the request is dropped so
            // that logic.use below does not act on it too.
            if (services.gameModes->useAccessPanel()) {
                useRequest = false;
                return;
            }
            if (useConsumed) useRequest = false;
        }
    }

    if (useRequest) {
        const std::wstring message = logic.use(mem, doors, player.x, player.y, player.z, playerYaw);
        if (!message.empty()) banner = {kMessageTicks, message};
        useRequest = false;
    }

    // The flag was false when tested above, so if it is set now, a call since then started the
    // fade, and the player must not move any more in this step.
    if (exitFadeActive) return;

    if (worldLogicEnabled) {
        // Comparing the count before and after gives one sound for the step, even when several
        // doors open in it.
        const std::uint32_t opened = doors.openedCount;
        doors.tick(mem, player.x, player.z, [this](const KelvarinDoor& door) { return teammateNearDoor(door); });
        if (doors.openedCount != opened) playCentred(kDoorOpenedSound);
    }

    // The words are refilled on each step, so whatever the last step used is back before the next
    // shot. Rounds go only to weapons the player owns, while both explosives are filled
    // regardless.
    if (survivalRun && survival.hasSkull(Skull::InfiniteAmmo)) {
        for (const AmmoFill& fill : kInfiniteAmmo) {
            if (weapons.ownsWeapon(fill.weapon)) loot.setWord(fill.field, fill.value);
        }
        loot.setWord(CarriedLootLayout::kGrenades, kInfiniteExplosives);
        loot.setWord(CarriedLootLayout::kSeismicCharges, kInfiniteExplosives);
    }

    weapons.tick(survivalRun && survival.hasSkull(Skull::TriggerFinger));

    refreshGridCopy();
    // The two timers are copied afresh before the move, because the mover works on `player` and
    // not on the loot words. The boots timer also switches off the slowdown in playerSpeed.
    player.floorGuardA = static_cast<std::int16_t>(loot.word(CarriedLootLayout::kBootsTimer));
    player.floorGuardB = static_cast<std::int16_t>(loot.word(CarriedLootLayout::kHypoTimer));
    playerSpeed.noSlowdown = player.floorGuardA;

    const bool running = run && player.health != 0;
    double k = 1.0;
    if (survivalRun) {
        // The skulls multiply. With both, k is 1.5: the walking maximum becomes 180 and the
        // running one 216, while the walking acceleration of 13.5 rounds away from zero to 14.
        // Crippled alone gives 90 and 7 for walking.
        k = (survival.hasSkull(Skull::Crippled) ? 0.75 : 1.0) * (survival.hasSkull(Skull::ElectricBoots) ? 2.0 : 1.0);
    }
    playerSpeed.maximum = static_cast<std::int16_t>(std::lround(k * (running ? kRunningMaximum : kWalkingMaximum)));
    playerSpeed.acceleration =
        static_cast<std::int16_t>(std::lround(k * (running ? kRunningAcceleration : kWalkingAcceleration)));
    loot.setFlags(running ? loot.flags() | CarriedLootLayout::kRunning
                          : loot.flags() & static_cast<std::uint16_t>(~CarriedLootLayout::kRunning));

    // Letting go of all input stops the player at once, with no coasting. Otherwise the floor type
    // comes from the cell the player stood on before this move. Pure sideways movement has move at
    // 0 and so takes the slow branch, like walking backwards.
    if (move == 0.0 && strafe == 0.0) {
        playerSpeed.speed = 0;
    } else {
        if (const original::GridCell* cell = grid.cellAtIndex(player.cellIndex)) playerSpeed.floorType = cell->type;
        if (move > 0.0) {
            playerSpeed.accelerateForward();
        } else {
            playerSpeed.accelerateSlow();
        }
    }

    player.angleA = 0;
    player.angleB = static_cast<std::uint16_t>(playerYaw);
    player.angleC = kMoveAngleC;
    // Truncation towards zero keeps opposite directions equal: a strafe of 0.5 at speed 75 gives
    // 37, and -0.5 gives -37, where rounding down would give -38.
    player.vx = static_cast<std::int16_t>(std::trunc(strafe * playerSpeed.speed));
    player.vy = 0;
    player.vz = static_cast<std::int16_t>(std::trunc(move * playerSpeed.speed));

    // The cheat moves the player through a changed copy of the cells, made anew on each step, so
    // the real grid keeps its ceilings and flags for everything else. The outermost cells are
    // marked blocked to hold the player inside the level.
    const bool throughWalls = menu.walkThroughWalls && exterminationStage == 0 && !coopSessionActive && !survivalRun;
    original::LevelGrid stepGrid = grid;
    if (throughWalls) {
        wallessCells.assign(gridCells.begin(), gridCells.end());
        for (std::uint32_t row = 0; row < grid.height; ++row) {
            for (std::uint32_t column = 0; column < grid.width; ++column) {
                original::GridCell& cell = wallessCells[row * grid.width + column];
                cell.ceiling = 255;
                if (row == 0 || column == 0 || row + 1 == grid.height || column + 1 == grid.width) {
                    cell.flags = original::kCellBlocked;
                }
            }
        }
        stepGrid = original::LevelGrid{grid.width, grid.height, wallessCells};
    }
    // Floor effects arrive through the callback in the middle of the move, so the player's health
    // can change before this call returns.
    original::playerMoveWithWorld(player, stepGrid, sineTable,
                                  [this](std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                                         original::WorldPlayerState& state, original::LevelGrid& cells) {
                                      handleFloorRoutine(routine, a0, a1, state, cells);
                                  });
    // The mover saw altered cells, so height and cell index are taken again from the real grid,
    // and the collision pass is left out. The index is row times width plus column: row 2, column
    // 3 in a grid 64 wide is 131.
    if (throughWalls) {
        const auto gridX = static_cast<std::uint32_t>(player.x + player.offsetX);
        const auto gridZ = static_cast<std::uint32_t>(player.z + player.offsetZ);
        player.y = grid.floorHeight(gridX, gridZ);
        player.cellIndex = (gridZ >> original::kCellShift) * grid.width + (gridX >> original::kCellShift);
    } else {
        resolvePlayerCollision(oldX, oldY, oldZ);
    }

    if (worldLogicEnabled) ++worldTickCounter;

    // A damaging floor can have killed the player during the move; the footsteps and the world
    // parts below then do not run.
    if (player.health == 0) {
        if (!coopSessionActive) handlePlayerDeath();
        return;
    }

    stepFootsteps(move, strafe, running);

    // Cells and player state go into the image before the parts below, since the level logic works
    // on that memory. visitCell likewise takes the address of the player's cell in the image, not
    // its index.
    const std::uint32_t cellTable = mem.read32(layout::kGridCellTable);
    original::writeGridCells(mem, cellTable, gridCells);
    mission.visitCell(cellTable + original::GridCellLayout::kSize * player.cellIndex);
    writePlayerToImage();

    if (worldLogicEnabled) {
        enemies->tickProjectiles();
        if (coopSessionActive && playerStepHook) playerStepHook();
        levelObjects.tick();
        tickTextureAnimations(textureAnimationGroups, mem, textureAnimationFrames);
    }

    // Health is read back because the parts above may have lowered it in the image. Without this,
    // the next writePlayerToImage would put the old value back and undo the damage.
    player.health = loot.health();
    {
        const std::wstring message = logic.tick(mem, doors, player.x, player.y, player.z, worldLogicEnabled);
        if (!message.empty()) banner = {kMessageTicks, message};
    }

    if (exitFadeActive) return;
    if (player.health == 0) {
        if (!coopSessionActive) handlePlayerDeath();
        return;
    }

    {
        const std::int32_t taken = pickups.takenCount;
        const std::wstring message = pickups.tick(player.x, player.y, player.z);
        // The count shows that something was taken even when there is no message. Health and
        // rounds are then read again, as the pickup changes the carried loot and not the copies
        // held here.
        const bool tookSomething = pickups.takenCount != taken;
        if (tookSomething) {
            if (exterminationStage != 0 && pickups.lastTakenKind == kMedikitKind) enemies->regenerateHandlers();
            player.health = loot.health();
            weapons.refreshRounds();
        }
        if (!message.empty()) {
            banner.text = message;
            // The banner lasts for what is left of the front message plus the linger: a hold of 30
            // at age 10 gives 20 steps and the linger. With no queued message it gets no time at
            // all.
            banner.countdown = pickups.messages.empty()
                                   ? 0
                                   : pickups.messages.front().hold - pickups.messages.front().age +
                                         KelvarinPickups::kMessageLinger;
        }
        if (exterminationStage != 0 && tookSomething && pickups.lastTakenKind == kIdentityTagKind &&
            services.gameModes) {
            services.gameModes->recoverNearestTag();
        }
    }

    if (enemiesEnabled) {
        enemies->tickEnemies({player.x, player.y, player.z}, static_cast<std::uint16_t>(player.health));
        if (coopSessionActive && playerStepHook) playerStepHook();
    }

    // Taken from the enemies component after their attacks, so a kill in this step is handled
    // before the player can shoot.
    player.health = static_cast<std::int16_t>(enemies->playerHealth());
    if (player.health == 0) {
        if (!coopSessionActive) handlePlayerDeath();
        return;
    }

    if (audio) {
        // A full turn is 4096 yaw units, so a yaw of 1024 becomes a quarter turn, about 1.571
        // radians.
        audio->setListener(player.x, player.z,
                           static_cast<float>(playerYaw * 2.0 * std::numbers::pi / 4096.0));
    }

    {
        // The list is fetched again, because the enemies have moved and the active ones may differ
        // from those recorded at the start of the step.
        enemies->activeEnemyList(tickEnemyList);
        weapons.trackerBlips(mem, tickEnemyList, player.x, player.y, player.z, playerYaw, tickBlips);
        std::int32_t inView = 0;
        for (const TrackerBlip& b : tickBlips) {
            // The box includes its edges: a blip at 39, -31 counts and one at 40, 0 does not.
            if (std::abs(b.x) <= kTrackerViewU && std::abs(b.y) <= kTrackerViewV) ++inView;
        }
        const std::int32_t sound = weapons.takeTrackerSound(inView);
        if (sound >= 0) {
            // The hook hears of the sound in either case, but the guest's tracker is not played
            // centred for the local listener.
            if (soundPlayedHook) soundPlayedHook(static_cast<std::uint32_t>(sound), false);
            if (!guestActive()) playCentred(static_cast<std::uint32_t>(sound));
        }
    }

    const bool leaperHolds = enemies->latchedLeaper != 0;
    if (throwRequest) {
        // Cleared before the tests, so a throw asked for during a reload or another animation is
        // lost and not saved up.
        throwRequest = false;
        if (weapons.animationState == kWeaponIdle && weapons.reloadTicks == 0 && !leaperHolds) {
            // In the campaign the carbine asks for a grenade whatever is carried. In the other
            // modes it turns to a seismic charge only with no grenades and at least one charge;
            // with neither it stays with the grenade, so the message names grenades.
            const bool campaign = exterminationStage == 0 && !survivalRun;
            const bool grenade = weapons.weapon == kCarbine &&
                                 (campaign || loot.word(CarriedLootLayout::kGrenades) > 0 ||
                                  loot.word(CarriedLootLayout::kSeismicCharges) == 0);
            if (enemies->launchExplosive(player.x, player.y, player.z, playerYaw, playerPitch,
                                         grenade ? kCarbineGrenade : kSeismicCharge, player.vz, false)) {
                if (weapons.weapon == kCarbine) weapons.setAnimation(kWeaponLaunching);
            } else {
                banner = {kMessageTicks, grenade ? L"No carbine grenades" : L"No seismic charges"};
            }
        }
    }

    if (fireCooldown != 0) --fireCooldown;

    const bool canFire = weapons.rounds > 0 && weapons.reloadTicks == 0 && !leaperHolds;
    // Other weapons must return to idle between shots, while the flamethrower may fire during its
    // animation and so burns on while the trigger is held.
    if (fireHeld && canFire && (weapons.animationState == kWeaponIdle || weapons.weapon == kFlamethrower)) {
        const std::uint32_t shots = enemies->shotCounter;
        const bool fired = enemies->fireWeapon(player.x, player.y, player.z, playerYaw, playerPitch, weapons.weapon,
                                               player.vz);
        // The second flame comes before the round is counted, so the two together cost a single
        // round.
        if (fired && weapons.weapon == kFlamethrower && survivalRun && survival.hasSkull(Skull::TriggerFinger)) {
            enemies->fireWeapon(player.x, player.y, player.z, playerYaw, playerPitch, weapons.weapon, player.vz);
        }
        // The counter, and not the return value, decides whether ammunition is spent.
        if (enemies->shotCounter != shots) {
            fireCooldown = kFireCooldown;
            weapons.consumeRound(false);
        }
    } else if (!fireHeld || !canFire) {
        weapons.resetAnimation();
    }

    {
        // The queue is emptied even without audio, or sounds would pile up from step to step. The
        // guest's weapon is heard from the guest's position.
        std::vector<std::uint32_t>& sounds = weapons.soundQueue;
        for (const std::uint32_t slot : sounds) {
            if (soundPlayedHook) soundPlayedHook(slot, true);
            if (!audio) continue;
            if (guestActive()) {
                audio->playSoundAt(slot, player.x, player.z);
            } else {
                audio->playExclusive(slot, slot == kFlameLoopSound);
            }
        }
        sounds.clear();
    }

    // Written a second time because the parts since the first write may have changed the cells.
    original::writeGridCells(mem, cellTable, gridCells);
}

// Called once the fade is complete. An elevator transfer comes first and stays in the level;
// otherwise exterminationStage picks the transition, with 0 for a level outside that mode.
void Scene::finishExitFade() {
    if (elevatorTransfer) {
        elevatorTransfer = false;
        exitFadeActive = false;
        exitFadeCounter = 0;
        if (services.gameModes) services.gameModes->placeAtElevator(0);
        return;
    }
    switch (exterminationStage) {
    case 0:
        exitFadeActive = false;
        mission.levelFinished = 1;
        if (!menu.dataRoot.empty() && services.menuScreens) {
            services.menuScreens->openResults(lastStats, mission.objectivesMet(),
                                              Mission::passThreshold(mission.missionIndex));
        }
        return;
    case 1:
    case 2:
        if (services.gameModes) {
            // The save names the next stage and is written before the load: finishing stage 1
            // saves and loads 2.
            services.gameModes->writeExterminationSave(exterminationStage + 1);
            services.gameModes->loadExtermination(exterminationStage + 1);
        }
        return;
    case 3: {
        // Loot, health and armour are taken before the load and put back after it. Health and
        // armour are written last, so they hold over anything applyCarriedLoot sets, and
        // player.health must match because it is later copied into the image.
        const original::CarriedLootBlock kept = carriedLoot();
        const std::int16_t health = player.health;
        const std::uint16_t armour = original::CarriedLoot(image()).armour();
        if (services.gameModes) {
            services.gameModes->writeExterminationSave(4);
            services.gameModes->loadExtermination(4);
        }
        applyCarriedLoot(kept, 0);
        const original::CarriedLoot loot(image());
        loot.setHealth(health);
        loot.setArmour(armour);
        player.health = health;
        return;
    }
    default:
        if (services.gameModes) {
            services.gameModes->writeExterminationSave(0);
            services.gameModes->leaveMode();
        }
        menu.statusText = L"EXTERMINATION COMPLETE - SHUTTLE AWAY";
        return;
    }
}

void Scene::recordEnemyStarts() {
    // Rebuilt in place: records that stay active keep their map nodes.
    enemies->activeEnemyList(tickEnemyList);
    sortedEnemyList.assign(tickEnemyList.begin(), tickEnemyList.end());
    std::sort(sortedEnemyList.begin(), sortedEnemyList.end());
    // One walk of both, in address order: departed records go, staying ones take their position,
    // new ones are put in place.
    const original::PlayerControlMemory mem = image();
    auto it = enemyStarts.begin();
    // The walk needs both sides sorted by address. With records 100, 200 and 300 in the map and
    // 200 and 250 active, 100 is erased, 200 updated, 250 inserted before 300, and 300 falls to
    // the final erase.
    for (const std::uint32_t address : sortedEnemyList) {
        while (it != enemyStarts.end() && it->first < address) it = enemyStarts.erase(it);
        const original::EnemyRecord enemy(mem, address);
        const EnemyStart start{enemy.x(), enemy.y(), enemy.z()};
        if (it != enemyStarts.end() && it->first == address) {
            (it++)->second = start;
        } else {
            enemyStarts.emplace_hint(it, address, start);
        }
    }
    enemyStarts.erase(it, enemyStarts.end());
}

// Advances the view bob and the step sound after the move. The previous phase and amplitude are
// kept first, before either changes.
void Scene::stepFootsteps(double move, double strafe, bool running) {
    previousBobPhase = bobPhase;
    previousBobAmplitude = bobAmplitude;
    // Both input and a real change of position are needed, so pushing against a wall is silent,
    // and so is being moved without input.
    const bool moved = (move != 0.0 || strafe != 0.0) && (player.x != oldX || player.z != oldZ);
    if (!moved) {
        bobAmplitude += (0.0 - bobAmplitude) * 0.25;
        footstepCounter = 0;
        return;
    }
    const double d = std::hypot(player.x - oldX, player.z - oldZ);
    // The phase follows distance and not time, half a cycle for 1024 units. The amplitude closes a
    // quarter of the gap on each step: from 0 to 0.25, then about 0.44.
    bobPhase += d * std::numbers::pi / 1024.0;
    bobAmplitude += (1.0 - bobAmplitude) * 0.25;
    const original::GridCell* cell = grid.cellAtIndex(player.cellIndex);
    // The quiet floor silences the steps but not the bob, which has already advanced.
    if (cell != nullptr && cell->type == original::cell_type::kQuietSlowFloor) {
        footstepCounter = 0;
        return;
    }
    if (++footstepCounter < (running ? kRunningFootstepTicks : kWalkingFootstepTicks)) return;
    playCentred((player.statusFlags & original::kStatusOnDamagingFloor) != 0 ? kDamagingFootstepSound : kFootstepSound);
    footstepCounter = 0;
    ++stepCount;
}

// Copies position, health and view into the image as 16-bit words. Negative values keep their bit
// pattern, so -1 is stored as 65535, and the pitch is stored with its sign turned.
void Scene::writePlayerToImage() {
    original::PlayerControlMemory mem = image();
    mem.write16(layout::kPlayerPosition, static_cast<std::uint16_t>(player.x));
    mem.write16(layout::kPlayerPosition + 2, static_cast<std::uint16_t>(player.y));
    mem.write16(layout::kPlayerPosition + 4, static_cast<std::uint16_t>(player.z));
    original::CarriedLoot(mem).setHealth(player.health);
    mem.write16(layout::kViewAngle, static_cast<std::uint16_t>(playerYaw));
    mem.write16(layout::kViewPitch, static_cast<std::uint16_t>(-playerPitch));
}

bool Scene::teammateNearDoor(const KelvarinDoor& door) const {
    if (!coopSessionActive) return false;
    // The roles are 0 and 1, so the subtraction gives the other player. Height is left out of the
    // distance, and exactly 1024 is already too far.
    const CoopPlayerLocation& other = coopPlayers[1 - coopLocalRole];
    return other.present() && std::hypot(double(other.x) - door.x, double(other.z) - door.z) < kTeammateDoorReach;
}

// Handles the two damage routines and merely counts the others. The new health goes into `state`
// at once, so the mover goes on with the reduced value.
void Scene::handleFloorRoutine(std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                               original::WorldPlayerState& state, original::LevelGrid&) {
    if (routine != original::kRoutineLethalFloor && routine != original::kRoutineApplyPlayerDamage) {
        ++routineCounts[routine];
        return;
    }
    const std::int16_t before = state.health;
    enemies->damagePlayer(static_cast<std::int32_t>(a0), static_cast<std::int32_t>(a1),
                          routine == original::kRoutineLethalFloor);
    state.health = static_cast<std::int16_t>(enemies->playerHealth());
    // Without a loss of health there is no banner, so damage that was fully held off passes
    // without a message.
    if (state.health >= before) return;
    const original::GridCell* cell = grid.cellAtIndex(state.cellIndex);
    banner = {kFloorMessageTicks, routine == original::kRoutineLethalFloor ? L"Lethal surface"
                                  : cell != nullptr && cell->type == original::cell_type::kMoltenFloor
                                      ? L"Molten surface damage"
                                      : L"Corrosive surface damage"};
}

// True while the step being run belongs to player 1 of a co-op session.
bool Scene::guestActive() const { return coopSessionActive && coopActivePlayer == 1; }

}  // namespace morvath

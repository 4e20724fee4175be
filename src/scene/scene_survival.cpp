// The Survival rules of the Scene: waves, spawns, supplies, kills, the spawn doors and the end of
// a run, with the Dirov'i Ravoder variant (Queens, their supplies and the hiss) and arena packs of
// the mode "exterminate".

#include <algorithm>
#include <string>

#include "original/enemies/enemy_pool.h"
#include "original/enemies/enemy_record.h"
#include "original/enemies/spawn_entry.h"
#include "original/level/level_grid.h"
#include "original/pickups/pickup_award.h"
#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"
#include "original/runtime/random_state.h"
#include "scene/scene.h"

namespace morvath {

namespace {

using original::EnemyRecord;
using original::GridCellLayout;
using original::ImageGrid;

constexpr std::uint32_t kQueenHissSound = 101;
// With the cycle and spacing below, the first hisses fall on run ticks 229, 319 and 409, and the
// next burst starts at 979.
constexpr std::uint32_t kQueenHissStart = 229;   // run ticks before the first hiss
constexpr std::uint32_t kQueenHissCycle = 750;
constexpr std::uint32_t kQueenHissBurst = 269;   // hisses at 0, 90 and 180 of each cycle
constexpr std::uint32_t kQueenHissSpacing = 90;
constexpr std::uint32_t kThroneSound = 75;

constexpr std::uint32_t kResupplyTicks = 450;
constexpr std::uint32_t kDropChance = 5;         // one dead enemy in five may drop something
// Cells with a higher type number receive no drop from a dead enemy.
constexpr std::uint32_t kLastDropCellType = 6;
constexpr std::int32_t kDoorHold = 30;
constexpr std::uint32_t kGroupCrowd = 4;         // a group holding more enemies spawns none
constexpr std::int32_t kSpawnPause = 8;          // ticks after a spawn pass
constexpr std::int32_t kFirstSpawnPause = 30;    // ticks after a wave starts
// The most corpses removed after one failed spawn; a wave start uses the far larger limit below.
constexpr std::uint32_t kFailedSpawnClearance = 8;
constexpr std::uint32_t kWaveStartClearance = 1000;
constexpr std::uint32_t kBetweenWaves = 360;
constexpr std::int32_t kRunEndTicks = 90;
constexpr std::int32_t kThroneRunEndTicks = 120;
constexpr std::uint32_t kCorpseAcidType = original::cell_type::kMildCorrosiveFloor;
constexpr std::uint8_t kQueenKind = static_cast<std::uint8_t>(original::EnemyKind::Queen);
constexpr std::uint8_t kLastScoredKind = static_cast<std::uint8_t>(original::EnemyKind::Handler);

// The last wave through which a weapon's reserve cell stays empty, by weapon (the pistol's has none).
std::uint32_t reserveLockedThrough(std::uint32_t weapon) {
    // A weapon unlocked on wave 5 gives 4: its cell must still be free when wave 4's supplies are
    // dropped. A weapon without an unlock gives 0, which locks nothing once waves have begun.
    for (const survival::WeaponUnlock& u : survival::kWeaponUnlocks) {
        if (u.weapon == weapon) return u.wave - 1;
    }
    return 0;
}

bool contains(const std::vector<ArenaCell>& cells, ArenaCell cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

}  // namespace

// One rules step: run the end countdown or the start fade, scan the enemies, set the doors, then
// start a wave or spawn from the queue, and last decide whether the wave or the run is over. The
// early returns matter, since each one keeps the later stages from acting on a run that is not
// ready for them.
void Scene::tickRules() {
    SurvivalState& run = survival;
    // Run time stands still in menus and during movies, queued ones included, because runTicks is
    // advanced further down.
    if (!run.runActive || !enemies || menu.menuOpen || moviePlaying || !movieQueue.empty()) return;
    // Until the director has set the run up, the step ends here. Once it returns true, the same
    // step goes on with the rules.
    if (run.setupPending && (services.gameModes == nullptr || !services.gameModes->survivalDirector())) return;

    const bool dirov = run.isDirovRavoder();
    const bool exterminate = !run.pack.isNotExterminate();
    if (!dirov && services.gameModes) services.gameModes->checkSurvivalRun();

    if (run.runEnding) {
        // The countdown stops at 0, so the run is finished once, on the step that takes it from 1
        // to 0.
        if (run.runEndCountdown > 0 && --run.runEndCountdown == 0 && services.gameModes) {
            services.gameModes->finishSurvivalRun(true);
        }
        return;
    }

    ++run.runTicks;
    // The start fade counts as run time and shortens the wait for the next wave, but enemies,
    // doors and supplies are left alone.
    if (run.startFade != 0) {
        --run.startFade;
        if (run.betweenWaveCountdown != 0) --run.betweenWaveCountdown;
        return;
    }

    if (dirov && run.runTicks >= kQueenHissStart) {
        const std::uint32_t k = (run.runTicks - kQueenHissStart) % kQueenHissCycle;
        // k is the position within the 750-tick cycle. The burst limit of 269 lets 0, 90 and 180
        // through and shuts out 270 and the later multiples.
        if (k <= kQueenHissBurst && k % kQueenHissSpacing == 0) {
            if (audio) audio->playSound(kQueenHissSound, 1.0f, 0.0f);
            if (soundPlayedHook) soundPlayedHook(kQueenHissSound, false);
        }
    }

    // Supplies come at run ticks 450, 900 and so on, besides those laid at each wave start.
    if (!exterminate && run.runTicks % kResupplyTicks == 0) placeSurvivalSupplies(false);

    const LevelPack& pack = run.pack;
    // A group is usable only if it has both its cells in the pack and a door index in the run, so
    // the shorter list sets the count.
    const std::uint32_t groupCount = static_cast<std::uint32_t>(std::min(pack.doors.size(), run.groupDoors.size()));
    // The scratch list grows but is not shrunk, so only its first groupCount entries belong to
    // this step.
    if (survivalGroups.size() < groupCount) survivalGroups.resize(groupCount);
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        SurvivalGroupScratch& s = survivalGroups[g];
        s.inside = 0;
        s.playerInside = false;
        s.spawned = false;
        s.cellTaken.assign(pack.doors[g].cells.size(), 0);
    }

    original::PlayerControlMemory mem = image();
    const ImageGrid grid(mem);
    auto cellOf = [&](std::int16_t x, std::int16_t z) {
        return ArenaCell{static_cast<std::int32_t>(grid.gridX(x) >> original::kCellShift),
                         static_cast<std::int32_t>(grid.gridZ(z) >> original::kCellShift)};
    };
    // The cell must lie in both the pack's area and the loaded grid. The negative tests come first
    // because the casts to unsigned would turn -1 into a huge number.
    auto insideArena = [&](ArenaCell c) {
        return c.x >= 0 && c.z >= 0 && c.x < pack.size.width &&
               c.z < pack.size.height && static_cast<std::uint32_t>(c.x) < grid.width &&
               static_cast<std::uint32_t>(c.z) < grid.height;
    };

    std::uint32_t live = 0;
    bool queenAlive = false;
    enemies->activeEnemyList(tickEnemyList);
    for (const std::uint32_t address : tickEnemyList) {
        // The enemy held on the throne is not counted as live until the Queen phase, as it would
        // otherwise keep each earlier wave from being cleared.
        if (address == run.heldEnemy && !run.queenPhase) continue;
        const EnemyRecord enemy(mem, address);
        const std::int32_t health = enemy.health();

        if (const auto seen = run.damage.find(address); seen != run.damage.end()) {
            const std::int32_t h = std::max(health, 0);
            // Only a fall in health counts as damage, and health is floored at 0: a hit from 40 to
            // -15 adds 40. A rise adds nothing but becomes the new starting point.
            if (seen->second.lastHealth - h > 0) seen->second.dealt += seen->second.lastHealth - h;
            seen->second.lastHealth = h;
        }

        const std::uint8_t kind = enemy.kind();
        const ArenaCell cell = cellOf(enemy.x(), enemy.z());
        if (health < 1) {
            // A corpse stays in the active list for many steps. The insertion succeeds once per
            // death, so kills, score and drops are handled once, and the stored wave lets
            // clearDeadEnemies tell old corpses from new.
            if (!run.deadEnemies.emplace(address, run.wave).second) continue;
            if (kind >= 1 && kind <= kLastScoredKind) {
                ++run.kills;
                run.baseScore += survival::kindScore(kind);
            }
            if (dirov && kind == kQueenKind) {
                // Read before the increment, so an odd count means that this kill completes a
                // pair: the second and fourth Queens drop supplies.
                const bool second = run.queenKills % 2 == 1;
                ++run.queenKills;
                if (second) dropQueenSupplies(cell.x, cell.z);
            }
            if (exterminate || dirov) continue;
            if (original::nextRandom(mem) % kDropChance != 0) continue;
            // A drop on a spawn cell is refused, as is one outside the arena.
            if (!insideArena(cell) || survival::findArenaSpawnGroup(pack, groupCount, cell.x, cell.z)) continue;
            // The supply cells are kept free, because placeSupplyAt refuses a cell that already
            // holds a pickup and a stray drop would block the next resupply.
            if (contains(pack.ammo, cell) || contains(pack.health, cell) || contains(pack.reserveAmmo, cell) ||
                contains(pack.supply, cell)) {
                continue;
            }
            const std::uint32_t cellAddress = grid.cellAddress(cell.x, cell.z);
            if ((mem.read8(cellAddress + GridCellLayout::kFlags) & original::kCellBlocked) != 0 ||
                mem.read8(cellAddress + GridCellLayout::kType) > kLastDropCellType) {
                continue;
            }
            // Drops run in threes: ammo, ammo, medikit. The counter moves before the placement, so
            // a refused drop still uses up its turn.
            const bool medikit = run.dropCounter % 3 == 2;
            ++run.dropCounter;
            // Ammo is for the weapon in hand, with the index held to the last entry of the table.
            const SupplyEntry entry =
                medikit ? survival::kDropMedikit
                        : survival::kWeaponAmmo[std::min<std::uint32_t>(weapons.weapon, survival::kWeaponCount - 1)];
            placeSupplyAt(entry, cell.x, cell.z, survival::kDropLimit);
            continue;
        }

        ++live;
        if (kind == kQueenKind) queenAlive = true;
        if (const auto hit = survival::findArenaSpawnGroup(pack, groupCount, cell.x, cell.z)) {
            SurvivalGroupScratch& s = survivalGroups[hit->group];
            // A living enemy claims the cell it stands on, so the spawn pass below does not put
            // another one there.
            if (hit->cell < s.cellTaken.size()) s.cellTaken[hit->cell] = 1;
            ++s.inside;
        }
    }
    run.liveEnemies = live;

    if (exterminate) {
        // The run must be over 30 ticks old before an empty arena counts as cleared, so enemies
        // have time to appear first.
        if (live == 0 && run.runTicks > 30) {
            run.victory = true;
            run.runEnding = true;
            run.runEndCountdown = kRunEndTicks;
            banner = {150, L"LEVEL CLEARED"};
        }
        return;
    }

    {
        const ArenaCell at = cellOf(player.x, player.z);
        if (const auto hit = survival::findArenaSpawnGroup(pack, groupCount, at.x, at.z)) {
            survivalGroups[hit->group].playerInside = true;
        }
    }

    const bool waveRunning = run.wave != 0 && run.betweenWaveCountdown == 0;
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        // A group whose door index does not exist is passed over here and is refused by the spawn
        // pass as well.
        if (run.groupDoors[g] >= doors.doors.size()) continue;
        KelvarinDoor& door = doors.doors[run.groupDoors[g]];
        const SurvivalGroupScratch& s = survivalGroups[g];
        const bool queued = std::any_of(run.spawnQueue.begin(), run.spawnQueue.end(),
                                        [&](const SpawnQueueEntry& e) { return e.group == g; });
        // In the ordinary mode doors stand open all through a wave, and afterwards while anyone is
        // inside, so nobody is shut in. With Dirov'i Ravoder a door opens only for enemies queued
        // behind it.
        if (queued || (!dirov && (waveRunning || s.inside > 0 || s.playerInside))) {
            door.opening = 1;
            // A longer hold that is already set is kept.
            door.holdCounter = std::max(door.holdCounter, kDoorHold);
        } else {
            door.holdCounter = 0;
            if (dirov) door.opening = 0;
        }
    }

    if (run.betweenWaveCountdown != 0) {
        // The step that reaches 0 starts the next wave and then returns, so spawning begins on a
        // later step.
        if (--run.betweenWaveCountdown == 0) startSurvivalWave(run.wave + 1);
        return;
    }
    if (run.wave == 0) return;

    // The cap is on living enemies; the rest of the wave waits in the queue until some have died.
    const std::uint32_t cap = survival::spawnCap(run.wave);
    if (run.spawnInterval > 0) --run.spawnInterval;
    if (run.spawnInterval <= 0 && !run.spawnQueue.empty() && live < cap) {
        // The index moves only when an entry is passed over. Erasing an entry shifts the next one
        // into its place, so i must then stay put.
        for (std::size_t i = 0; i < run.spawnQueue.size() && live < cap;) {
            const SpawnQueueEntry e = run.spawnQueue[i];
            // An entry waits if its group holds five or more enemies, has already spawned in this
            // pass, or has a door that is not open far enough to pass. The group number is tested
            // first because the other tests use it as an index.
            if (e.group >= groupCount || survivalGroups[e.group].inside > kGroupCrowd || survivalGroups[e.group].spawned ||
                run.groupDoors[e.group] >= doors.doors.size() ||
                !(doors.doors[run.groupDoors[e.group]].openness > KelvarinDoors::kPassable)) {
                ++i;
                continue;
            }
            const ArenaDoor& group = pack.doors[e.group];
            SurvivalGroupScratch& s = survivalGroups[e.group];
            std::size_t c = 0;
            // Looks for the group's first cell that is inside the grid, not claimed in this step
            // and without an occupant in the image.
            for (; c < group.cells.size(); ++c) {
                const ArenaCell cell = group.cells[c];
                if (s.cellTaken[c] || cell.x < 0 || cell.z < 0 || static_cast<std::uint32_t>(cell.x) >= grid.width ||
                    static_cast<std::uint32_t>(cell.z) >= grid.height) {
                    continue;
                }
                if (mem.read8(grid.cellAddress(cell.x, cell.z) + GridCellLayout::kOccupant) == 0) break;
            }
            if (c == group.cells.size()) {
                ++i;
                continue;
            }
            // After a failed spawn up to eight corpses of any wave are removed. The entry stays in
            // the queue and is tried again after the pause.
            if (!spawnSurvivalEnemy(e.kind, e.strength, group.cells[c].x, group.cells[c].z,
                                    survival::stepDirection(group.dx, group.dy))) {
                clearDeadEnemies(0, kFailedSpawnClearance);
                break;
            }
            run.spawnQueue.erase(run.spawnQueue.begin() + static_cast<std::ptrdiff_t>(i));
            // The marks hold for the rest of this pass: one enemy per group, and no second one on
            // the same cell. A crowd of four queued on one group therefore needs at least four
            // passes.
            s.spawned = true;
            s.cellTaken[c] = 1;
            ++live;
        }
        run.liveEnemies = live;
        // The pause is set even when the pass spawned nothing, so blocked entries are tried every
        // eight ticks and not on every step.
        run.spawnInterval = kSpawnPause;
    }

    // live includes the enemies just spawned, so a wave whose last entries have only now left the
    // queue is not taken for cleared.
    const bool cleared = run.spawnQueue.empty() && live == 0;
    const bool lastWave = run.wave >= static_cast<std::uint32_t>(pack.waves);
    if (cleared && lastWave && pack.queen && run.queenPhase && !queenAlive) {
        run.victory = true;
        run.runEnding = true;
        run.runEndCountdown = kThroneRunEndTicks;
        banner = {150, L"THE QUEEN IS DEAD"};
    } else if (!cleared || (lastWave && pack.queen)) {
        // The wave is still on, or the throne Queen is yet to fall.
    } else if (!lastWave) {
        run.wavesSurvived = run.wave;
        // This sets the countdown between waves, which in turn starts the next wave.
        dropWaveSupplies();
    } else {
        run.victory = true;
        run.runEnding = true;
        run.runEndCountdown = kRunEndTicks;
        banner = {150, dirov ? L"ALL FIVE QUEENS DEFEATED" : L"EVERY WAVE SURVIVED"};
    }
}

// Starts a wave once the countdown in tickRules runs out: it fills the spawn queue and lays the
// supplies, while the enemies themselves come later, through the spawn passes.
void Scene::startSurvivalWave(std::uint32_t wave) {
    SurvivalState& run = survival;
    const LevelPack& pack = run.pack;
    run.wave = wave;
    run.spawnQueue.clear();
    // Corpses of the wave just fought are kept. Wave 3 passes 2, so only those from before wave 2
    // go.
    if (wave >= 3) clearDeadEnemies(wave - 1, kWaveStartClearance);

    const std::vector<survival::WaveEnemy> list = survival::waveSpawnList(
        wave, static_cast<std::uint32_t>(pack.waves), pack.queen, run.hasSkull(Skull::Swarm), run.hasSkull(Skull::LeaperParty));

    original::PlayerControlMemory mem = image();
    for (const survival::WeaponUnlock& u : survival::kWeaponUnlocks) {
        // A weapon appears on its own wave alone, and not if the player already has it.
        if (wave != u.wave || weapons.ownsWeapon(u.weapon)) continue;
        // The weapon's reserve cell is tried first. If that is missing or refused, each supply
        // cell is tried in turn until one accepts.
        bool placed = u.weapon < pack.reserveAmmo.size() &&
                      placeSupplyAt(u.entry, pack.reserveAmmo[u.weapon].x, pack.reserveAmmo[u.weapon].z,
                                    survival::kUnlockLimit);
        for (std::size_t i = 0; !placed && i < pack.supply.size(); ++i) {
            placed = placeSupplyAt(u.entry, pack.supply[i].x, pack.supply[i].z, survival::kUnlockLimit);
        }
    }

    if (run.hasSkull(Skull::LuckyDip)) {
        std::array<std::uint32_t, survival::kWeaponCount> owned{};
        std::uint32_t count = 0;
        // Owned weapons are packed to the front, so a random number modulo count picks among them
        // evenly without landing on a gap.
        for (std::uint32_t w = 0; w < survival::kWeaponCount; ++w) {
            if (weapons.ownsWeapon(w)) owned[count++] = w;
        }
        if (count != 0) {
            const std::uint32_t w = owned[original::nextRandom(mem) % count];
            const SupplyEntry ammo = survival::kWeaponAmmo[w];
            // The ammo goes to the image before the weapon is selected and the rounds are
            // refreshed, so the refresh sees the new amount.
            original::givePickup(mem, ammo.item, ammo.first, ammo.second);
            weapons.selectWeapon(w);
            weapons.refreshRounds();
        }
    }

    const std::uint32_t groups = static_cast<std::uint32_t>(std::min(run.groupDoors.size(), pack.doors.size()));
    // Enemies are dealt to the groups in turn, and the wave number shifts the first one: with
    // three groups, wave 2 starts at group 2, then 0, then 1.
    for (std::size_t k = 0; k < list.size(); ++k) {
        // An arena without spawn groups queues its enemies on group 0, which no spawn pass takes.
        const std::uint32_t group = groups == 0 ? 0 : static_cast<std::uint32_t>((k + wave) % groups);
        run.spawnQueue.push_back({list[k].kind, list[k].strength, static_cast<std::uint8_t>(group)});
    }

    placeSurvivalSupplies(false);
    run.spawnInterval = kFirstSpawnPause;

    if (pack.queen && run.heldEnemy != 0 && audio) audio->playSound(kThroneSound, 1.0f, 0.0f);

    // On the last wave the Queen is let go. From then on queenPhase makes tickRules count her as a
    // living enemy, and her death ends the run.
    if (pack.queen && wave == static_cast<std::uint32_t>(pack.waves)) {
        if (enemies) enemies->releaseHeldEnemy();
        run.queenPhase = true;
        banner = {120, L"THE QUEEN DESCENDS FROM HER THRONE."};
    } else {
        banner = {120, wave == 3   ? L"THE QUEEN IS AGITATED."
                       : wave == 7 ? L"THE QUEEN IS LIVID."
                                   : L"THE QUEEN IS NOT PLEASED."};
    }
}

// Builds an enemy by overwriting one spawn table entry from the kind's template and spawning from
// it. Returns false, leaving the queue to the caller, if no entry is usable, the kind has no
// template or the enemy object refuses.
bool Scene::spawnSurvivalEnemy(std::uint32_t kind, std::uint32_t strength, std::uint32_t x, std::uint32_t z,
                               int direction) {
    SurvivalState& run = survival;
    original::PlayerControlMemory mem = image();
    const std::uint32_t count = mem.read16(original::EnemyPoolLayout::kSpawnCount);
    // A pack with a throne Queen keeps entry 0 out of the rotation, so its contents are not
    // overwritten.
    const std::uint32_t first = run.pack.queen ? 1 : 0;
    const auto entryBytes = survival::spawnTemplate(kind);
    if (first >= count || !entryBytes || !enemies) return false;

    // Entries are used in rotation. With 8 entries and the first at 1, a cursor of 7 uses entry 7
    // and then wraps to 1. A cursor outside the table falls back to the first entry.
    const std::uint32_t f = first < run.spawnCursor && run.spawnCursor < count ? run.spawnCursor : first;
    run.spawnCursor = f + 1 < count ? f + 1 : first;

    using S = original::SpawnEntryLayout;
    const std::uint32_t entry = mem.read32(original::EnemyPoolLayout::kSpawnTable) + S::kSize * f;
    // The template covers the entry, so the cell, facing and strength must be written after it.
    mem.writeBytes(entry, *entryBytes);
    mem.write8(entry + S::kColumn, static_cast<std::uint8_t>(x));
    mem.write8(entry + S::kRow, static_cast<std::uint8_t>(z));
    mem.write8(entry + S::kFacing, static_cast<std::uint8_t>(direction));
    mem.write8(entry + S::kStrength, static_cast<std::uint8_t>(strength));
    mem.write8(entry + S::kDropEntry, original::kNoSpawnEntry);
    mem.write8(entry + S::kCounter, 0);
    mem.write8(entry + S::kTarget, 0);

    const std::uint32_t address = enemies->spawnEnemy(f);
    if (address == 0) return false;

    const EnemyRecord enemy(mem, address);
    // Speed is scaled in percent and rounded to the nearest unit: at wave 5, a speed of 30 gives
    // (105 * 30 + 50) / 100 = 32.
    const std::int32_t percent = run.wave <= 3 ? 100 : run.wave <= 6 ? 105 : 110;
    enemy.setSpeed(static_cast<std::int16_t>((percent * enemy.speed() + 50) / 100));
    // Waves 1 to 3 keep the timer that the spawn gave; waves 4 to 6 set 16 and later ones 8.
    if (run.wave >= 4) enemy.setIdleTimer(run.wave <= 6 ? 16 : 8);
    enemy.setFlags(enemy.flags() | original::kEnemyFlagAware);

    // Enemy records are reused, so this address may still be marked dead from an earlier enemy.
    // Without the erase, tickRules would not count the new enemy's death.
    run.deadEnemies.erase(address);
    enemyStarts.erase(address);
    return true;
}

// Refills the arena at wave starts and on the resupply timer. Forcing overrides the No Resupply
// skull but not the Dirov'i Ravoder rule, whose supplies come from Queen kills.
void Scene::placeSurvivalSupplies(bool forced) {
    const SurvivalState& run = survival;
    const LevelPack& pack = run.pack;
    if (run.isDirovRavoder() || (!forced && run.hasSkull(Skull::NoResupply))) return;

    for (std::uint32_t i = 0; i < survival::kWeaponCount && i < pack.reserveAmmo.size(); ++i) {
        // The reserve cell of a weapon not yet owned stays empty, which leaves it free for the
        // weapon's unlock.
        if (weapons.ownsWeapon(i)) {
            placeSupplyAt(survival::kWeaponAmmo[i], pack.reserveAmmo[i].x, pack.reserveAmmo[i].z,
                          survival::kTimedSupplyLimit);
        }
    }
    for (const ArenaCell& cell : pack.health) placeSupplyAt(survival::kMedikit, cell.x, cell.z, survival::kTimedSupplyLimit);

    std::array<SupplyEntry, survival::kWeaponCount> choice{};
    std::uint32_t count = 0;
    for (std::uint32_t w = 0; w < survival::kWeaponCount; ++w) {
        if (weapons.ownsWeapon(w)) choice[count++] = survival::kWeaponAmmo[w];
    }
    // A player without weapons still gets ammo for weapon 0, and count stays above 0 for the
    // modulo below.
    if (count == 0) choice[count++] = survival::kWeaponAmmo[0];
    // The ammo types move along the cells with time and waves. At tick 900 of wave 2, b is 4, so
    // with three owned weapons the first cell gets choice 1 and the next gets choice 2.
    const std::uint32_t b = run.runTicks / kResupplyTicks + run.wave;
    for (std::size_t k = 0; k < pack.ammo.size(); ++k) {
        placeSupplyAt(choice[(b + k) % count], pack.ammo[k].x, pack.ammo[k].z, survival::kTimedSupplyLimit);
    }
}

void Scene::dropWaveSupplies() {
    SurvivalState& run = survival;
    const LevelPack& pack = run.pack;
    const bool even = run.wave % 2 == 0;

    std::vector<SupplyEntry> entries;
    // First in the list, so this item gets the first usable supply cell: item 18 with 50 after
    // even waves, item 19 with 100 after odd ones.
    entries.push_back({static_cast<std::uint8_t>(even ? 18 : 19), static_cast<std::uint8_t>(even ? 50 : 100), 0});
    for (std::uint32_t w = 0; w < survival::kWeaponCount; ++w) {
        if (weapons.ownsWeapon(w)) entries.push_back(survival::kWeaponAmmo[w]);
    }
    if (weapons.ownsWeapon(2)) entries.push_back(survival::kWaveGrenades);
    entries.push_back(survival::kWaveMedikit);

    // A supply cell may also be the reserve cell of a weapon still to come. It is skipped until
    // that weapon's wave, so the unlock does not find it occupied.
    auto lockedReserve = [&](const ArenaCell& cell) {
        for (std::uint32_t w = 1; w < survival::kWeaponCount && w < pack.reserveAmmo.size(); ++w) {
            if (run.wave <= reserveLockedThrough(w) && pack.reserveAmmo[w] == cell) return true;
        }
        return false;
    };
    // The cursor is shared by all entries, so each cell is tried at most once. A refused cell is
    // passed by, and entries left over when the cells run out are not dropped.
    std::size_t cursor = 0;
    for (const SupplyEntry& entry : entries) {
        for (; cursor < pack.supply.size(); ++cursor) {
            if (lockedReserve(pack.supply[cursor])) continue;
            if (placeSupplyAt(entry, pack.supply[cursor].x, pack.supply[cursor].z, survival::kWaveSupplyLimit)) {
                ++cursor;
                break;
            }
        }
    }

    banner = {150, L"WAVE " + std::to_wstring(run.wave) + L" CLEARED - SUPPLIES DROPPED"};
    run.betweenWaveCountdown = kBetweenWaves;
}

void Scene::dropQueenSupplies(std::int32_t x, std::int32_t z) {
    const LevelPack& pack = survival.pack;
    std::vector<ArenaCell> cells = pack.ammo;
    cells.insert(cells.end(), pack.health.begin(), pack.health.end());
    auto distance = [&](const ArenaCell& c) {
        // The squares are taken in 64 bits, so distant cells cannot overflow the sum.
        const std::int64_t dx = c.x - x;
        const std::int64_t dz = c.z - z;
        return dx * dx + dz * dz;
    };
    // The stable sort keeps ammo cells ahead of health cells at the same distance, the order in
    // which they were joined.
    std::stable_sort(cells.begin(), cells.end(),
                     [&](const ArenaCell& a, const ArenaCell& b) { return distance(a) < distance(b); });
    // Only neighbouring repeats are removed. The sort usually brings a cell listed as both ammo
    // and health together, as both copies have the same distance.
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());

    std::size_t next = 0;
    for (const ArenaCell& cell : cells) {
        if (next == survival::kQueenSupplies.size()) break;
        // The supply moves on only after a placement, so one refused by a cell is offered to the
        // next nearest.
        if (placeSupplyAt(survival::kQueenSupplies[next], cell.x, cell.z, survival::kQueenSupplyLimit)) ++next;
    }
    banner = {120, L"TWO QUEENS DOWN - SUPPLIES DROPPED"};
}

// Returns true if the pickup was placed or handed to the co-op hook. An item number of 0 marks an
// empty entry and is refused, which callers treat like a full cell.
bool Scene::placeSupplyAt(SupplyEntry entry, std::int32_t x, std::int32_t z, std::uint32_t limit) {
    if (entry.item == 0) return false;

    // The limit and the occupied cell are tested before the co-op hand-off too: the hook cannot
    // report a refusal, and a placement that never happened must not count as made.
    original::PlayerControlMemory mem = image();
    const ImageGrid grid(mem);
    const std::vector<std::uint32_t> active = pickups.activePickups();
    // The limit covers all active pickups in the level, not just those of this kind: with a limit
    // of 8, an eighth is placed and a ninth refused.
    if (active.size() >= limit) return false;
    for (const std::uint32_t address : active) {
        const original::PickupRecordView p(mem, address);
        // Pickups store world positions, so they are turned into cells before the comparison.
        if (static_cast<std::int32_t>(grid.gridX(p.x()) >> original::kCellShift) == x &&
            static_cast<std::int32_t>(grid.gridZ(p.z()) >> original::kCellShift) == z) {
            return false;
        }
    }

    // In co-op the hook takes over and nothing is placed here. The cell is passed as one number, x
    // + z * width: x 3 and z 2 in an arena 20 wide give 43.
    if (coopSessionActive && spawnPickupHook) {
        spawnPickupHook(entry.item, entry.first, entry.second,
                        static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(z) * static_cast<std::uint32_t>(survival.pack.size.width), limit);
        return true;
    }
    pickups.placeItem(entry.item, entry.first, entry.second, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z));
    return true;
}

// Removes up to limit corpses. A beforeWave of 0 means any wave; otherwise only enemies that died
// before that wave are taken.
void Scene::clearDeadEnemies(std::uint32_t beforeWave, std::uint32_t limit) {
    if (!enemies) return;
    original::PlayerControlMemory mem = image();
    const std::vector<std::uint32_t> active = enemies->activeEnemyList();
    std::uint32_t removed = 0;
    for (auto it = survival.deadEnemies.begin(); it != survival.deadEnemies.end() && removed < limit;) {
        if (beforeWave != 0 && it->second >= beforeWave) {
            ++it;
            continue;
        }
        const std::uint32_t address = it->first;
        // The address is read before the erase, which also supplies the next iterator. The mark
        // goes even if the checks below then leave the record alone.
        it = survival.deadEnemies.erase(it);
        // A record that is no longer active has nothing to remove and does not count towards the
        // limit.
        if (std::find(active.begin(), active.end(), address) == active.end()) continue;
        const EnemyRecord enemy(mem, address);
        // The record may have been reused by an enemy that is now alive, which must not be
        // despawned.
        if (enemy.health() > 0) continue;
        // The corpse's acid is cleared along with it, by setting the cell type to 0. This comes
        // before the despawn, while the record still gives its cell.
        if (const std::uint32_t cell = enemy.cell(); cell != 0 && mem.read8(cell + GridCellLayout::kType) == kCorpseAcidType) {
            mem.write8(cell + GridCellLayout::kType, 0);
        }
        enemies->despawnEnemy(address);
        ++removed;
    }
}

}  // namespace morvath

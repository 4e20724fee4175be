/*
 * Tests the Survival rules in two layers: the pure functions that turn a wave number into a table
 * row, an enemy list, a cap or a door group, and the scene that acts on them. Scene tests build a
 * fresh arena with its run active on wave 0 and write the run state they need. They then call
 * startSurvivalWave to fill the queue, or tickRules to advance the run by one tick. Results are
 * read back from the run state, the game image and the banner. Expected pickup lists are newest
 * first, so they read in reverse order of placement.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "original/enemies/enemy_pool.h"
#include "original/enemies/enemy_record.h"
#include "original/enemies/spawn_entry.h"
#include "original/player/carried_loot.h"
#include "scene/survival_waves.h"
#include "survival_arena.h"

namespace morvath {
namespace {

using original::EnemyRecord;
using testing::SurvivalArena;
using Placed = SurvivalArena::Placed;

// Keys each count by kind and strength, so two lists compare equal whatever the shuffle did to
// their order. One kind at two strengths gets two keys, which is how the Leaper Party checks tell
// a turned LEAPER of 10 from row 0's own of 2.
std::map<std::pair<int, int>, int> countByKind(const std::vector<survival::WaveEnemy>& list) {
    std::map<std::pair<int, int>, int> counts;
    for (const auto& e : list) ++counts[{e.kind, e.strength}];
    return counts;
}

// The ordinary rows fit (wave - 1) * 8 / (N - 1) in whole numbers, where N is the number of waves,
// less one with a throne. Wave 5 of 10 gives 32 / 9 = 3, and wave 4 of 5 with a throne gives 24 /
// 3 = 8. Wave 12 of 10 would give 88 / 9 = 9 and is held at 8. N = 1 would divide by zero, so it
// has row 0 as its own case.
TEST(SurvivalWaves, WaveTableRows) {
    struct Case {
        const char* name;
        std::uint32_t wave, total;
        bool throne;
        std::uint32_t row;
    } cases[] = {
        {"one wave, no throne", 1, 1, false, 0},
        {"ten waves: the last uses the last row", 10, 10, false, 8},
        {"ten waves: wave 2 rounds down to row 0 (8 / 9)", 2, 10, false, 0},
        {"ten waves: wave 5", 5, 10, false, 3},
        {"past the last wave stays on the last row", 12, 10, false, 8},
        {"throne, last wave: the finale", 5, 5, true, survival::kThroneFinaleRow},
        {"throne, the wave before: the last ordinary row", 4, 5, true, 8},
        {"throne on a one-wave arena: the finale", 1, 1, true, survival::kThroneFinaleRow},
        {"two waves with a throne: N = 1 gives row 0", 1, 2, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(survival::waveTableRow(c.wave, c.total, c.throne), c.row);
    }
}

TEST(SurvivalWaves, SpawnListsHoldTheRowWithTheirSkulls) {
    // Row 0: six LEAPERs of strength 2 and four WARs of 30.
    const auto plain = survival::waveSpawnList(1, 1, false, false, false);
    EXPECT_EQ(countByKind(plain), (std::map<std::pair<int, int>, int>{{{2, 2}, 6}, {{6, 30}, 4}}));
    EXPECT_EQ(plain, survival::waveSpawnList(1, 1, false, false, false)) << "the same wave gives the same order";
    // N = 1 means row 0 for both waves, so the two lists hold the same enemies and this can only
    // see a difference in order.
    EXPECT_NE(plain, survival::waveSpawnList(2, 1, false, false, false))
        << "without the Swarm Skull the shuffle is still seeded, from the wave number";

    // Swarm: all ten are small kinds (2..9 without 7): (10 + 2) / 4 = 3 copies.
    EXPECT_EQ(survival::waveSpawnList(1, 1, false, true, false).size(), 13u);
    // The finale: 12 WAR (75) and 6 LEAPER (5); swarm adds (18 + 2) / 4 = 5.
    EXPECT_EQ(survival::waveSpawnList(5, 5, true, false, false).size(), 18u);
    EXPECT_EQ(survival::waveSpawnList(5, 5, true, true, false).size(), 23u);

    // Leaper Party: kinds 3..9 but 7 count; every third becomes a LEAPER of 10. Row 0 has four
    // WARs: the first and fourth change.
    EXPECT_EQ(countByKind(survival::waveSpawnList(1, 1, false, false, true)),
              (std::map<std::pair<int, int>, int>{{{2, 2}, 6}, {{2, 10}, 2}, {{6, 30}, 2}}));
    // Wave 3 of 10 uses row 1 ((24 - 8) / 9): 10 WAR, 4 LEAPER, 3 HATCHLING; of the 13 WARs and
    // HATCHLINGs the 1st, 4th, ... 13th (5 of them) turn.
    EXPECT_EQ(countByKind(survival::waveSpawnList(3, 10, false, false, true)).at({2, 10}), 5);
    // The finale: 12 WARs, of which 4 turn.
    EXPECT_EQ(countByKind(survival::waveSpawnList(5, 5, true, false, true)).at({2, 10}), 4);
}

TEST(SurvivalWaves, SpawnCapDirectionsAndGroups) {
    // The cap fits 14 + 2 * wave until it stops at 30: wave 7 gives 28, wave 8 reaches 30 and wave
    // 20 stays there.
    EXPECT_EQ(survival::spawnCap(1), 16u);
    EXPECT_EQ(survival::spawnCap(7), 28u);
    EXPECT_EQ(survival::spawnCap(8), 30u);
    EXPECT_EQ(survival::spawnCap(20), 30u);

    // Directions count in eighths of a turn from +z by way of -x: (0, 1) is 0, (-1, 0) is 2, (0,
    // -1) is 4 and (1, 0) is 6. Zero is also the answer for no step and for a step of two cells,
    // so a 0 alone does not prove a step along +z.
    struct Dir {
        std::int32_t dx, dz;
        int octant;
    } dirs[] = {{0, -1, 4}, {0, 0, 0}, {0, 1, 0}, {1, -1, 5}, {1, 0, 6}, {1, 1, 7},
                {-1, -1, 3}, {-1, 0, 2}, {-1, 1, 1}, {2, 0, 0}, {0, -2, 0}};
    for (const auto& d : dirs) EXPECT_EQ(survival::stepDirection(d.dx, d.dz), d.octant) << d.dx << "," << d.dz;

    // A hit in the doorway reports the group's cell count as its cell, one past the last real
    // index: 2 for the first door with its two cells, 1 for the second with its single one. Code
    // that indexes the cells with a hit must tell this value apart first.
    LevelPack pack;
    pack.doors = {{5, 2, 0, 1, {{5, 0}, {6, 0}}}, {2, 9, 1, 0, {{0, 9}}}};
    struct Hit {
        const char* name;
        std::uint32_t groups;
        std::int32_t x, z;
        bool found;
        std::uint32_t group, cell;
    } hits[] = {
        {"a group's cell", 2, 6, 0, true, 0, 1},
        {"doorway along x (dx = 0): x from door x - 1", 2, 4, 2, true, 0, 2},
        {"doorway along x: to door x + 2", 2, 7, 2, true, 0, 2},
        {"past the doorway", 2, 8, 2, false, 0, 0},
        {"doorway along z (dx != 0): z from door z - 1 to + 2", 2, 2, 11, true, 1, 1},
        {"only the first n groups count", 1, 0, 9, false, 0, 0},
    };
    for (const auto& h : hits) {
        SCOPED_TRACE(h.name);
        const auto hit = survival::findArenaSpawnGroup(pack, h.groups, h.x, h.z);
        // The optional is compared before it is read: a wrong hit or miss ends the test here, and
        // an expected miss skips the field checks.
        ASSERT_EQ(hit.has_value(), h.found);
        if (hit) {
            EXPECT_EQ(hit->group, h.group);
            EXPECT_EQ(hit->cell, h.cell);
        }
    }
}

TEST(SurvivalSpawns, TheRingSkipsTheThroneEntryAndScalesTheEnemy) {
    for (const bool throne : {false, true}) {
        SCOPED_TRACE(throne ? "throne" : "no throne");
        SurvivalArena arena(5, throne);
        Scene& scene = arena.scene;
        const std::uint32_t table = scene.image().read32(original::EnemyPoolLayout::kSpawnTable);
        std::vector<std::uint32_t> used;
        // One spawn more than there are entries forces the ring to wrap. Without a throne the
        // entries used are 0, 1, 2, 3, 4, 5, 0; with one, entry 0 is passed over and they are 1,
        // 2, 3, 4, 5, 1, 2.
        for (int i = 0; i < SurvivalArena::kSpawnEntries + 1; ++i) {
            ASSERT_TRUE(scene.spawnSurvivalEnemy(6, 30, 3 + i, 5, 6));
            // A new enemy goes to the front of the active list, so front() is the one just
            // spawned. The ASSERT above keeps it from being called on an empty list after a
            // refused spawn.
            const EnemyRecord war(scene.image(), scene.enemies->activeEnemyList().front());
            used.push_back(war.spawnEntry());
        }
        const std::uint32_t first = throne ? 1 : 0;
        std::vector<std::uint32_t> expected;
        for (std::uint32_t f = first; f < SurvivalArena::kSpawnEntries; ++f) expected.push_back(f);
        while (expected.size() < used.size()) expected.push_back(expected[expected.size() - (6 - first)]);
        EXPECT_EQ(used, expected) << "the ring runs from the first free entry and wraps to it";
        // Spawn entries lie 20 bytes apart, and this one was free with kind 0 until the loop wrote
        // it. The spawn's last argument comes back as the entry's facing.
        const original::SpawnEntry entry(scene.image(), table + 20 * first);
        EXPECT_EQ(entry.kind(), 6);
        EXPECT_EQ(entry.strength(), 30);
        EXPECT_EQ(entry.facing(), 6);
        EXPECT_EQ(entry.dropEntry(), 255);
    }

    // Speed and idle time change at waves 4 and 7: the template's 100 gains 5 and then 10, and
    // wave 12 still has 110, so the steps end there. An idle of 0 marks a case whose timer is not
    // compared.
    struct Case {
        std::uint32_t wave;
        std::int16_t speed;  // WAR's template speed is 100 (bytes 14, 15)
        std::uint16_t idle;
    } cases[] = {{1, 100, 0}, {3, 100, 0}, {4, 105, 16}, {6, 105, 16}, {7, 110, 8}, {12, 110, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wave);
        SurvivalArena arena;
        arena.scene.survival.wave = c.wave;
        // The checks below look up the spawned enemy's own address, so these two planted entries
        // matter only when the spawn takes the record at 0x300000. If the enemy pool moves, both
        // keys have to move with it.
        arena.scene.survival.deadEnemies[0x300000] = 1;
        arena.scene.enemyStarts[0x300000] = {};
        ASSERT_TRUE(arena.scene.spawnSurvivalEnemy(6, 30, 4, 4, 0));
        const std::uint32_t address = arena.scene.enemies->activeEnemyList().front();
        const EnemyRecord war(arena.scene.image(), address);
        EXPECT_EQ(war.speed(), c.speed);
        if (c.idle != 0) {
            EXPECT_EQ(war.idleTimer(), c.idle);
        }
        EXPECT_NE(war.flags() & original::kEnemyFlagAware, 0);
        EXPECT_FALSE(arena.scene.survival.deadEnemies.contains(address)) << "a reused record is forgotten";
        EXPECT_FALSE(arena.scene.enemyStarts.contains(address));
    }

    SurvivalArena arena;
    // Kind 7, the Queen's, is among the refused ones, so a test that needs a Queen has to spawn
    // another kind and change its record afterwards. A refusal must also leave the active list
    // empty.
    for (std::uint32_t kind : {0u, 1u, 7u, 10u, 15u}) EXPECT_FALSE(arena.scene.spawnSurvivalEnemy(kind, 10, 4, 4, 0)) << kind;
    EXPECT_TRUE(arena.scene.enemies->activeEnemyList().empty());
}

TEST(SurvivalSupplies, PlaceSupplyAtRefusesOccupiedCellsAndFullLevels) {
    SurvivalArena arena;
    Scene& scene = arena.scene;
    EXPECT_FALSE(scene.placeSupplyAt({0, 5, 5}, 3, 3, 100)) << "item 0 is nothing";
    // The arguments are the item with its two amounts, then column, row and limit. The limit
    // counts the pickups on the whole level, not those of the same item, so with two lying there a
    // limit of 2 refuses even a free cell.
    EXPECT_TRUE(scene.placeSupplyAt({20, 50, 0}, 3, 3, 100));
    EXPECT_FALSE(scene.placeSupplyAt({9, 15, 6}, 3, 3, 100)) << "a cell holding another item is refused";
    EXPECT_TRUE(scene.placeSupplyAt({9, 15, 6}, 4, 3, 100));
    EXPECT_FALSE(scene.placeSupplyAt({9, 15, 6}, 5, 3, 2)) << "two pickups lie on the level: the limit is reached";
    EXPECT_EQ(arena.pickups(), (std::vector<Placed>{{4, 3, 9, 15, 6}, {3, 3, 20, 50, 0}}));

    // Co-op: the session's hook places it, with the cell index; refusals hold there too.
    std::vector<std::vector<std::uint32_t>> calls;
    scene.coopSessionActive = true;
    // The hook only records the call. The cell travels as column + row * 16, so (6, 2) becomes 38.
    // The two refused calls must not reach the hook: one meets the pickup at (3, 3), the other a
    // limit of 2 that the earlier pickups already fill.
    scene.spawnPickupHook = [&](std::uint32_t item, std::uint32_t a, std::uint32_t b, std::uint32_t cell,
                                std::uint32_t limit) { calls.push_back({item, a, b, cell, limit}); };
    EXPECT_TRUE(scene.placeSupplyAt({10, 40, 0}, 6, 2, 100));
    EXPECT_FALSE(scene.placeSupplyAt({10, 40, 0}, 3, 3, 100)) << "an occupied cell is not reported as placed";
    EXPECT_FALSE(scene.placeSupplyAt({10, 40, 0}, 7, 2, 2));
    EXPECT_EQ(calls, (std::vector<std::vector<std::uint32_t>>{{10, 40, 0, 6 + 2 * 16, 100}}));
}

TEST(SurvivalSupplies, WaveStartUnlocksWeaponsOnTheirReserveCells) {
    // Reserve cells count from 0 in weapon order, so weapon 1 belongs to (4, 12) and weapon 4 to
    // (7, 12). The pickup kinds differ for the last two: the autogun is weapon 3 but pickup 4, the
    // flamethrower weapon 4 but pickup 3.
    struct Case {
        const char* name;
        std::uint32_t wave;
        std::size_t reserveCells;
        std::vector<std::uint32_t> owned;
        Placed unlock;  // kind 0: none
    } cases[] = {
        {"shotgun at wave 2 on reserve cell 1", 2, 5, {0}, {4, 12, 1, 60, 0}},
        {"carbine at wave 4 on reserve cell 2", 4, 5, {0}, {5, 12, 2, 100, 4}},
        {"flamethrower at wave 5 on reserve cell 4", 5, 5, {0}, {7, 12, 3, 250, 0}},
        {"flamethrower without a fifth reserve cell: the first supply cell", 5, 4, {0}, {4, 11, 3, 250, 0}},
        {"autogun at wave 7 on reserve cell 3", 7, 5, {0}, {6, 12, 4, 100, 4}},
        {"an owned weapon is not handed out again", 2, 5, {0, 1}, {}},
        {"no unlock on wave 3", 3, 5, {0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SurvivalArena arena;
        // Cutting the list to four cells takes away index 4, the flamethrower's, which sends its
        // unlock to the first supply cell at (4, 11).
        arena.scene.survival.pack.reserveAmmo.resize(c.reserveCells);
        arena.ownWeapons({});
        // ownWeapons takes an initializer_list, to which a vector does not convert, so the bits
        // are added one by one after the clearing call. This table must match the one in
        // ownWeapons, where weapon 3 has 64 and weapon 4 has 32.
        for (std::uint32_t w : c.owned) {
            const std::uint16_t bits[] = {4, 8, 16, 64, 32};
            original::CarriedLoot loot(arena.scene.image());
            loot.setFlags(loot.flags() | bits[w]);
        }
        arena.scene.survival.skullMask = skullBit(Skull::NoResupply);  // only the unlock is placed
        arena.scene.startSurvivalWave(c.wave);
        const std::vector<Placed> placed = arena.pickups();
        const std::vector<Placed> expected = c.unlock.kind == 0 ? std::vector<Placed>{} : std::vector<Placed>{c.unlock};
        EXPECT_EQ(placed, expected);
    }
}

TEST(SurvivalSupplies, WaveStartQueuesItsListAndShowsItsBanner) {
    struct Case {
        std::uint32_t wave, total;
        bool throne;
        const wchar_t* banner;
    } cases[] = {
        {1, 10, false, L"THE QUEEN IS NOT PLEASED."},
        {3, 10, false, L"THE QUEEN IS AGITATED."},
        {7, 10, false, L"THE QUEEN IS LIVID."},
        {5, 5, true, L"THE QUEEN DESCENDS FROM HER THRONE."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wave);
        SurvivalArena arena(c.total, c.throne);
        SurvivalState& run = arena.scene.survival;
        run.groupDoors = {0, 1, 2};  // three doors for four groups: three groups are used
        arena.scene.startSurvivalWave(c.wave);
        EXPECT_EQ(arena.scene.banner.text, c.banner);
        EXPECT_EQ(arena.scene.banner.countdown, 120u);
        EXPECT_EQ(run.wave, c.wave);
        EXPECT_EQ(run.spawnInterval, 30);
        // The one case with a throne is also on its last wave, so comparing with c.throne works
        // here; an earlier wave of a throne arena would need an expectation of its own.
        EXPECT_EQ(run.queenPhase, c.throne);
        // The expected queue is built again from the same arguments, which works because a wave's
        // shuffle is repeatable. Each entry's group is its position plus the wave number, modulo
        // the three groups: wave 1 starts 1, 2, 0 and wave 3 starts 0, 1, 2.
        const auto list = survival::waveSpawnList(c.wave, c.total, c.throne, false, false);
        ASSERT_EQ(run.spawnQueue.size(), list.size());
        for (std::size_t k = 0; k < list.size(); ++k) {
            EXPECT_EQ(run.spawnQueue[k], (SpawnQueueEntry{list[k].kind, list[k].strength,
                                                          static_cast<std::uint8_t>((k + c.wave) % 3)}));
        }
    }
}

TEST(SurvivalSupplies, TimedSuppliesAndWaveDrops) {
    SurvivalArena arena;
    Scene& scene = arena.scene;
    SurvivalState& run = scene.survival;
    arena.ownWeapons({0, 2});  // pistol and carbine
    run.runTicks = 450;
    run.wave = 1;
    // With b = 2, ammo cell 0 takes the pistol's item 9 and cell 1 the carbine's item 11. Reserve
    // cells are filled first, then health, then ammo, so the list below begins with ammo cell 1.
    scene.placeSurvivalSupplies(false);
    // Reserve cells of owned weapons, every health cell, ammo cells by (b + k) mod 2 with b = 2.
    EXPECT_EQ(arena.pickups(), (std::vector<Placed>{{5, 4, 11, 100, 4},
                                                    {4, 4, 9, 15, 6},
                                                    {11, 4, 20, 50, 0},
                                                    {5, 12, 11, 100, 4},
                                                    {3, 12, 9, 15, 6}}));

    SurvivalArena wave;
    wave.ownWeapons({0, 2});
    wave.scene.survival.wave = 1;
    // Supply cell 1 is the shotgun's reserve cell, kept empty through wave 1.
    wave.scene.survival.pack.supply[1] = wave.scene.survival.pack.reserveAmmo[1];
    // Five entries go out over supply cells 0, 2, 3, 4 and 5. Cell 1 is passed over without losing
    // an entry. It has to stay free because the shotgun is unlocked there at wave 2 and an
    // occupied cell refuses a pickup.
    wave.scene.dropWaveSupplies();
    EXPECT_EQ(wave.pickups(), (std::vector<Placed>{{9, 11, 20, 40, 0},
                                                   {8, 11, 12, 5, 0},
                                                   {7, 11, 11, 100, 4},
                                                   {6, 11, 9, 15, 6},
                                                   {4, 11, 19, 100, 0}}))
        << "odd wave: the body suit; each entry on the next cell; the locked reserve cell skipped";
    EXPECT_EQ(wave.scene.banner.text, L"WAVE 1 CLEARED - SUPPLIES DROPPED");
    EXPECT_EQ(wave.scene.banner.countdown, 150u);
    EXPECT_EQ(wave.scene.survival.betweenWaveCountdown, 360u);

    SurvivalArena dirov;
    dirov.scene.survival.pack.mode = "queens-revenge";
    dirov.ownWeapons({0});
    // True is the set-up call, which gets past the NoResupply skull below, so an empty level here
    // shows that the mode itself holds the supplies back.
    dirov.scene.placeSurvivalSupplies(true);
    EXPECT_TRUE(dirov.pickups().empty()) << "Dirov'i Ravoder places no timed supplies";
    SurvivalArena noResupply;
    noResupply.scene.survival.skullMask = skullBit(Skull::NoResupply);
    noResupply.scene.placeSurvivalSupplies(false);
    EXPECT_TRUE(noResupply.pickups().empty());
    noResupply.scene.placeSurvivalSupplies(true);
    EXPECT_FALSE(noResupply.pickups().empty()) << "the run's set-up still places them";
}

TEST(SurvivalRules, DirovRavoderDropsSuppliesAfterEverySecondQueen) {
    SurvivalArena arena;
    Scene& scene = arena.scene;
    SurvivalState& run = scene.survival;
    run.pack.mode = "queens-revenge";
    run.wave = 1;
    run.betweenWaveCountdown = 100;  // keeps the wave logic out of it
    // WAR templates stand in for Queens: the rules read the kind byte.
    std::vector<std::size_t> pickupsAfter;
    for (int q = 0; q < 4; ++q) {
        ASSERT_TRUE(scene.spawnSurvivalEnemy(6, 30, 4 + q, 7, 0));
        const EnemyRecord queen(scene.image(), scene.enemies->activeEnemyList().front());
        // The kind is changed after the spawn because the spawn refuses kind 7. Health 0 then
        // makes the next tick count the kill, at 1000 points for each Queen.
        scene.image().write8(queen.address() + original::EnemyRecordLayout::kKind, 7);
        queen.setHealth(0);
        scene.tickRules();
        pickupsAfter.push_back(arena.pickups().size());
        // Loading the pool again empties it. Otherwise the second Queen's pickups would still be
        // counted after the third, and would occupy the cells the fourth one's drop needs.
        scene.pickups.load(scene.image());  // the player takes them
    }
    EXPECT_EQ(run.queenKills, 4);
    EXPECT_EQ(run.kills, 4);
    EXPECT_EQ(run.baseScore, 4000u);
    EXPECT_EQ(pickupsAfter, (std::vector<std::size_t>{0, 3, 0, 3}))
        << "every second Queen drops the entries over the ammo and health cells nearest to her";
    EXPECT_EQ(scene.banner.text, L"TWO QUEENS DOWN - SUPPLIES DROPPED");
    // Nearest cells first; each entry moves on only once placed.
    SurvivalArena fresh;
    // Along row 4 the cells at columns 11, 5 and 4 are 0, 6 and 7 away from the Queen, so items
    // 20, 9 and 10 are placed in that order and listed in reverse.
    fresh.scene.dropQueenSupplies(11, 4);
    EXPECT_EQ(fresh.pickups(), (std::vector<Placed>{{4, 4, 10, 250, 0}, {5, 4, 9, 250, 0}, {11, 4, 20, 100, 0}}));
}

TEST(SurvivalRules, SpawnPassesStopAtTheCap) {
    struct Case {
        std::uint32_t wave;
        std::uint32_t cap;
    } cases[] = {{1, 16}, {2, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wave);
        SurvivalArena arena;
        SurvivalState& run = arena.scene.survival;
        run.wave = c.wave;
        // Twenty-five entries exceed both caps, so it is the cap and not an empty queue that stops
        // the spawning: 9 stay queued at wave 1 and 7 at wave 2.
        for (int k = 0; k < 25; ++k) run.spawnQueue.push_back({6, 30, static_cast<std::uint8_t>(k % 4)});
        for (int t = 0; t < 200; ++t) arena.scene.tickRules();
        EXPECT_EQ(run.liveEnemies, c.cap);
        EXPECT_EQ(arena.scene.enemies->activeEnemyList().size(), c.cap);
        EXPECT_EQ(run.spawnQueue.size(), 25 - c.cap);
    }

    // One spawn per group and pass, only through open doors.
    SurvivalArena arena;
    SurvivalState& run = arena.scene.survival;
    run.wave = 1;
    // An interval of 1 makes the next tick a spawn pass, and the pass sets it back to 8. Each
    // group has two entries queued, yet only one per group may enter, and group 1's door at 0.85
    // does not count as open, which leaves three enemies.
    run.spawnInterval = 1;
    arena.scene.doors.doors[1].openness = 0.85f;
    for (int k = 0; k < 8; ++k) run.spawnQueue.push_back({6, 30, static_cast<std::uint8_t>(k % 4)});
    arena.scene.tickRules();
    EXPECT_EQ(run.liveEnemies, 3u);
    EXPECT_EQ(run.spawnInterval, 8);
    EXPECT_TRUE(arena.scene.doors.doors[1].opening) << "a door with queued spawns is held open";
    EXPECT_EQ(arena.scene.doors.doors[1].holdCounter, 30);
}

TEST(SurvivalRules, VictoryBanners) {
    struct Case {
        const char* name;
        std::string mode;
        bool throne;
        bool queenPhase;
        const wchar_t* banner;
        std::int32_t countdown;
    } cases[] = {
        {"survival", "survival", false, false, L"EVERY WAVE SURVIVED", 90},
        {"Dirov'i Ravoder", "queens-revenge", false, false, L"ALL FIVE QUEENS DEFEATED", 90},
        {"arena pack of the mode exterminate", "exterminate", false, false, L"LEVEL CLEARED", 90},
        {"throne Queen down", "survival", true, true, L"THE QUEEN IS DEAD", 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SurvivalArena arena(5, c.throne);
        Scene& scene = arena.scene;
        SurvivalState& run = scene.survival;
        run.pack.mode = c.mode;
        run.wave = 5;
        // A throne arena needs this flag as well as the last wave: the throne arena further down,
        // on the same wave without it, does not end its run.
        run.queenPhase = c.queenPhase;
        // Exterminate does not end before 30 run ticks have passed, so the clock starts beyond
        // that for every case.
        run.runTicks = 31;
        scene.tickRules();
        EXPECT_TRUE(run.victory);
        EXPECT_TRUE(run.runEnding);
        EXPECT_EQ(scene.banner.text, c.banner);
        EXPECT_EQ(scene.banner.countdown, 150u);
        EXPECT_EQ(run.runEndCountdown, c.countdown);
        // The tick above started the countdown and these ticks run it out. The finish must have
        // been reported by the last of them, and not repeated.
        for (std::int32_t t = 0; t < c.countdown; ++t) scene.tickRules();
        EXPECT_EQ(std::count(arena.modes.calls.begin(), arena.modes.calls.end(), "finishSurvivalRun 1"), 1);
    }

    // Not yet: a living enemy, a wave before the last, a throne Queen still up, an early exterminate.
    SurvivalArena alive(5);
    alive.scene.survival.wave = 5;
    alive.placeEnemy(6, 7, 7, 50);
    alive.scene.tickRules();
    EXPECT_FALSE(alive.scene.survival.runEnding);

    SurvivalArena early(5);
    // No enemies and an empty queue count as a cleared wave. Before the last wave that leads to
    // the supply drop and its pause of 360 ticks, not to the end of the run.
    early.scene.survival.wave = 4;
    early.scene.tickRules();
    EXPECT_FALSE(early.scene.survival.runEnding);
    EXPECT_EQ(early.scene.survival.wavesSurvived, 4u);
    EXPECT_EQ(early.scene.survival.betweenWaveCountdown, 360u) << "a cleared wave drops its supplies";

    SurvivalArena throne(5, true);
    throne.scene.survival.wave = 5;
    throne.scene.tickRules();
    EXPECT_FALSE(throne.scene.survival.runEnding) << "the Queen has not come down";

    SurvivalArena soon(5);
    soon.scene.survival.pack.mode = "exterminate";
    soon.scene.tickRules();
    EXPECT_FALSE(soon.scene.survival.runEnding) << "exterminate waits 30 run ticks";
}

TEST(SurvivalRules, KillsScoreAndDropsOnFreeArenaCells) {
    SurvivalArena arena;
    Scene& scene = arena.scene;
    SurvivalState& run = scene.survival;
    run.wave = 1;
    run.betweenWaveCountdown = 100;
    const std::uint32_t war = arena.placeEnemy(6, 7, 7, 40);
    // The entry starts from a last seen health of 60, so the enemy's 40 shows as 20 dealt after
    // one tick. At -5 the remaining 40 are added, which gives 60 and not 65.
    run.damage[war] = {60, 0};
    scene.tickRules();
    EXPECT_EQ(run.damage[war].dealt, 20);
    EXPECT_EQ(run.liveEnemies, 1u);
    EXPECT_EQ(run.kills, 0);

    EnemyRecord(scene.image(), war).setHealth(-5);
    scene.tickRules();
    EXPECT_EQ(run.damage[war].dealt, 60) << "health below 0 counts as 0";
    EXPECT_EQ(run.kills, 1);
    EXPECT_EQ(run.baseScore, 150u);
    // The stored value is the wave of death. At the start of wave 3 it is compared with 3 - 1 = 2,
    // and 1 is below that, so the corpse goes.
    EXPECT_EQ(run.deadEnemies.at(war), 1u);
    scene.tickRules();
    EXPECT_EQ(run.kills, 1) << "a corpse counts once";

    // Corpses go at the start of wave 3 when they died before wave 2.
    scene.startSurvivalWave(3);
    // Wave 3 has only queued its enemies at this point. They enter during tickRules, so the list
    // is empty once the corpse is gone.
    EXPECT_TRUE(scene.enemies->activeEnemyList().empty());
    EXPECT_TRUE(run.deadEnemies.empty());
}

TEST(SurvivalRules, StartFadeAndHiss) {
    SurvivalArena arena;
    Scene& scene = arena.scene;
    SurvivalState& run = scene.survival;
    // The fade does not hold back the pause or the run clock: two ticks take 2 to 0 and 5 to 3
    // while runTicks reaches 2.
    run.startFade = 2;
    run.betweenWaveCountdown = 5;
    scene.tickRules();
    scene.tickRules();
    EXPECT_EQ(run.startFade, 0u);
    EXPECT_EQ(run.betweenWaveCountdown, 3u);
    EXPECT_EQ(run.runTicks, 2u);

    std::vector<std::uint32_t> hisses;
    SurvivalArena dirov;
    dirov.scene.survival.pack.mode = "queens-revenge";
    // The pause outlasts the 1300 ticks below, so no wave starts while the hisses are being
    // recorded.
    dirov.scene.survival.betweenWaveCountdown = 100000;
    dirov.scene.soundPlayedHook = [&](std::uint32_t sound, bool) {
        if (sound == 101) hisses.push_back(dirov.scene.survival.runTicks);
    };
    for (int t = 0; t < 1300; ++t) dirov.scene.tickRules();
    // Three hisses come 90 ticks apart, and the group repeats 750 ticks after it began: 229 + 750
    // = 979.
    EXPECT_EQ(hisses, (std::vector<std::uint32_t>{229, 319, 409, 979, 1069, 1159}));

    SurvivalArena menu;
    menu.scene.menu.menuOpen = true;
    menu.scene.tickRules();
    EXPECT_EQ(menu.scene.survival.runTicks, 0u) << "nothing runs while a menu is open";
}

}  // namespace
}  // namespace morvath

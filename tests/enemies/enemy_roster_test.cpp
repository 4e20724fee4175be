/*
 * Checks enemy bookkeeping on a mapped memory image: list walking, despawning, holding, killing,
 * spawning with skull modifiers, blasts and level set-up. Tests prepare records or a level in the
 * image, mostly through fixtures, run a KelvarinEnemies component over it and read the results
 * back. The image holds the linked lists, tasks and random state, while the component holds flags
 * such as skullMask, arenaRules and blastInProgress. Where routine calls matter, recording layers
 * log them to a trace. Random outcomes are fixed by writing the generator's words before the call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enemies/kelvarin_enemies.h"
#include "enemies/sprites/nme_bundle.h"
#include "enemies/recording_layers.h"
#include "fixtures/combat_records.h"
#include "fixtures/enemy_room.h"
#include "fixtures/error_of.h"
#include "fixtures/level_builder.h"
#include "fixtures/nme_bundle_writer.h"
#include "fixtures/temp_root.h"
#include "original/enemies/enemy_ai_steps.h"
#include "original/enemies/enemy_pool.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/player/carried_loot.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath {
namespace {

using namespace original;
using fixtures::CombatRecords;
using fixtures::EnemyRoom;
using fixtures::LevelBuilder;

// One past the last of the 128 records, so the first record-aligned address above the pool that
// the walk must refuse.
constexpr std::uint32_t kPoolEnd = layout::kEnemyPool + 128 * EnemyRecordLayout::kSize;

// The next random value is `value`: with w1 = w4 = 0 the step gives w5 + 1.
void nextRandomGives(PlayerControlMemory mem, std::uint32_t value) {
    const RandomState state(mem);
    state.setWord(1, 0);
    state.setWord(4, 0);
    // A wanted value of 0 stores 0xFFFFFFFF here, and the + 1 wraps it back to 0. The setting
    // holds for one draw, so nothing else may draw before the code under test does.
    state.setWord(5, value - 1);
}

TEST(EnemyRoster, ActiveListIsWalkedWithItsLinksChecked) {
    MappedGameData data;
    PlayerControlMemory mem = data.view();
    KelvarinEnemies enemies(mem, "/data");
    const auto record = [](std::uint32_t i) { return enemyRecordAddress(layout::kEnemyPool, i); };
    // Chains the first `count` records in pool order and gives the last one `lastNext`, so the
    // caller decides how the chain ends. Previous links are not written: the walk has to work from
    // the head and the next links alone.
    const auto linkAll = [&](std::uint32_t count, std::uint32_t lastNext) {
        mem.write32(layout::kEnemyActiveHead, record(0));
        for (std::uint32_t i = 0; i < count; ++i) {
            EnemyRecord(mem, record(i)).setNext(i + 1 < count ? record(i + 1) : lastNext);
        }
    };

    EXPECT_TRUE(enemies.activeEnemyList().empty()) << "head 0";

    // All 128 records, the last pointing on (to the first, or nowhere valid): the walk stops at 128.
    linkAll(128, record(0));
    EXPECT_EQ(enemies.activeEnemyList().size(), 128u);
    linkAll(128, 0x300001);
    const auto all = enemies.activeEnemyList();
    ASSERT_EQ(all.size(), 128u);
    EXPECT_EQ(all.front(), record(0));
    EXPECT_EQ(all.back(), record(127));

    struct Case {
        const char* name;
        std::uint32_t head;
        // Matters only when the head is valid: the walk then goes record 0, record 1, secondNext.
        // Naming record 0 closes a loop of two and naming record 1 a loop of one.
        std::uint32_t secondNext;  // the +200 link of the head's successor
        const char* error;
    } cases[] = {
        {"head inside a record", 0x300001, 0, "Invalid active enemy link"},
        {"head past the pool", kPoolEnd, 0, "Invalid active enemy link"},
        {"head below the pool", layout::kEnemyPool - EnemyRecordLayout::kSize, 0, "Invalid active enemy link"},
        {"a link back to the head", record(0), record(0), "Cyclic enemy list"},
        {"a link to itself", record(0), record(1), "Cyclic enemy list"},
        {"a link out of the pool", record(0), 0x320000, "Invalid active enemy link"},
        {"two records", record(0), 0, "(no error)"},
    };
    for (const Case& c : cases) {
        mem.write32(layout::kEnemyActiveHead, c.head);
        // Both links are rewritten for every case, which also cuts off the 128-record chain left
        // by the checks above.
        EnemyRecord(mem, record(0)).setNext(record(1));
        EnemyRecord(mem, record(1)).setNext(c.secondNext);
        EXPECT_EQ(testing::errorOf([&] { enemies.activeEnemyList(); }), c.error) << c.name;
    }
}

// Removing the head and then the tail covers both ends of the doubly linked active list. Freed
// records are pushed at the front of the free list, so at the end it reads c, a, spare.
TEST(EnemyRoster, DespawnUnlinksTheRecordAndFreesItsTask) {
    testing::ChainTrace trace;
    MappedGameData data;
    PlayerControlMemory mem = data.view();
    CombatRecords records(mem);
    const std::uint32_t a = records.enemy({}).address();
    const std::uint32_t b = records.enemy({}).address();
    const std::uint32_t c = records.enemy({}).address();
    // Gives the free list a head of its own, so that a push in front of it can be told from a
    // plain overwrite.
    const std::uint32_t spare = enemyRecordAddress(layout::kEnemyPool, 10);
    mem.write32(layout::kEnemyFreeHead, spare);
    KelvarinEnemies enemies(mem, "/data", testing::recordingLayers(trace));

    enemies.despawnEnemy(a);
    EXPECT_EQ(enemies.activeEnemyList(), (std::vector<std::uint32_t>{b, c})) << "its successor is the head";
    EXPECT_EQ(EnemyRecord(mem, b).previous(), 0u);
    EXPECT_EQ(mem.read32(layout::kEnemyFreeHead), a);
    EXPECT_EQ(EnemyRecord(mem, a).next(), spare);
    EXPECT_EQ(EnemyRecord(mem, a).previous(), 0u);
    EXPECT_EQ(trace.callsAt("player damage", kRoutineTaskRemove), 1u);
    // The task to remove is the call's first argument. The field is read after the despawn, so
    // this check also relies on the freed record keeping its task.
    EXPECT_EQ(trace.amountAt("AI"), EnemyRecord(mem, a).task());

    enemies.despawnEnemy(c);  // the tail
    EXPECT_EQ(enemies.activeEnemyList(), (std::vector<std::uint32_t>{b}));
    EXPECT_EQ(EnemyRecord(mem, b).next(), 0u);
    EXPECT_EQ(mem.read32(layout::kEnemyFreeHead), c);
    EXPECT_EQ(EnemyRecord(mem, c).next(), a);
}

// A hold sets the recovery timer to 0xFFFF and remembers the address in heldEnemy. The release
// finds the record through that address, clears both timers, marks the enemy aware and sets task
// word 1 and the sequence number.
TEST(EnemyRoster, HoldReleaseResetAndKill) {
    MappedGameData data;
    PlayerControlMemory mem = data.view();
    CombatRecords records(mem);
    const EnemyRecord held = records.enemy({.kind = 7, .taskWord1 = 9});
    KelvarinEnemies enemies(mem, "/data");

    enemies.holdEnemy(held.address());
    EXPECT_EQ(held.recoveryTimer(), 0xFFFF);
    EXPECT_EQ(enemies.heldEnemy, held.address());

    held.setIdleTimer(40);
    enemies.releaseHeldEnemy();
    EXPECT_EQ(enemies.heldEnemy, 0u);
    EXPECT_EQ(held.recoveryTimer(), 0);
    EXPECT_EQ(held.idleTimer(), 0);
    EXPECT_NE(held.flags() & kEnemyFlagAware, 0);
    EXPECT_EQ(TaskRecord(mem, held.task()).word(1), 2u);
    EXPECT_EQ(held.sequenceNumber(), 10);

    // With heldEnemy already 0 the release has no record to act on, so this 5 must survive.
    held.setRecoveryTimer(5);
    enemies.releaseHeldEnemy();
    EXPECT_EQ(held.recoveryTimer(), 5) << "a second release resets nothing";

    // Neither the remaining 50 health nor a running recovery timer may delay the death: the record
    // is in Dying when the single killEnemy call returns.
    const EnemyRecord victim = records.enemy({.kind = 12, .health = 50, .recoveryTimer = 3});
    EXPECT_EQ(enemies.killEnemy(victim.address()), 0u);
    EXPECT_EQ(victim.health(), 0);
    EXPECT_EQ(victim.aiState(), static_cast<std::uint8_t>(EnemyAiState::Dying)) << "the death routine ran";
}

// A level with one spawn entry installed (counter below target, so nothing spawned yet) and the
// component over the game's layers.
struct SpawnRoom {
    // room is declared before enemies and so is built first, which the component needs because it
    // takes room.mem.
    explicit SpawnRoom(fixtures::SpawnSpec spawn)
        : room(LevelBuilder().size(8, 8).spawn(spawn)), enemies(room.mem, "/data") {
        room.setupSpawns();
    }
    EnemyRoom room;
    KelvarinEnemies enemies;
};

TEST(EnemyRoster, SpawningTurnsArenaRulesOnAndAppliesTheSkulls) {
    SpawnRoom s({.kind = 12, .column = 2, .row = 3, .strength = 5, .counter = 0, .target = 1});
    EXPECT_TRUE(s.room.active().empty());
    // The level has one entry, so index 1 is out of range and gives 0. arenaRules is on afterwards
    // all the same, so the switch does not depend on a successful spawn.
    EXPECT_EQ(s.enemies.spawnEnemy(1), 0u) << "entry == count";
    EXPECT_TRUE(s.enemies.arenaRules);

    // Has to be set before the spawn, because the bonus is applied while the enemy is created: 80
    // + 80 / 4 = 100.
    s.enemies.skullMask = skullBit(Skull::Exoskeleton);
    const std::uint32_t soldier = s.enemies.spawnEnemy(0);
    ASSERT_NE(soldier, 0u);
    EXPECT_EQ(s.room.active(), std::vector<std::uint32_t>{soldier});
    EXPECT_EQ(EnemyRecord(s.room.mem, soldier).health(), 100) << "strength 5 gives 80, a quarter more";
    EXPECT_EQ(EnemyRecord(s.room.mem, soldier).index(), (soldier - layout::kEnemyPool) / EnemyRecordLayout::kSize)
        << "the index byte survives the clearing";

    // The pool runs dry.
    s.room.mem.write32(layout::kEnemyFreeHead, 0);
    EXPECT_EQ(s.enemies.spawnEnemy(0), 0u);
    // An empty free list is an ordinary outcome and gives 0, but a head that does not point at the
    // start of a record is an error and throws.
    s.room.mem.write32(layout::kEnemyFreeHead, 0x300004);
    EXPECT_EQ(testing::errorOf([&] { s.enemies.spawnEnemy(0); }), "Invalid free enemy link");
}

// Exoskeleton adds a quarter of the health, rounded down but at least 1, and leaves 0 alone. So 16
// becomes 16 + 4 = 20 and 1 becomes 1 + 1 = 2, while 30000 would reach 37500, past the signed
// 16-bit range, and is held at 0x7FFF.
TEST(EnemyRoster, SpawnSkullsByKind) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::int16_t health;
        std::uint32_t skulls;
        // Picks k for the Shrunk skull: 0x100 gives 1, 0x200 gives 2 and 0x300 comes round to 0.
        // From 512 the scale becomes 512 / 2 = 256, 512 * 2 = 1024, or stays.
        std::uint32_t random;  // the next random value
        std::int16_t healthAfter;
        std::uint16_t scaleAfter;  // from 512
    } cases[] = {
        {"Exoskeleton: 100 to 125", 12, 100, skullBit(Skull::Exoskeleton), 0, 125, 512},
        {"Exoskeleton: 1 to 2", 12, 1, skullBit(Skull::Exoskeleton), 0, 2, 512},
        {"Exoskeleton: 16 to 20", 12, 16, skullBit(Skull::Exoskeleton), 0, 20, 512},
        {"Exoskeleton: no health stays", 12, 0, skullBit(Skull::Exoskeleton), 0, 0, 512},
        {"Exoskeleton: kept within the word", 12, 30000, skullBit(Skull::Exoskeleton), 0, 0x7FFF, 512},
        {"EGGS take no skull", 1, 100, skullBit(Skull::Exoskeleton) | skullBit(Skull::Shrunk), 0x100, 100, 512},
        {"Shrunk, k = 1 halves", 12, 10, skullBit(Skull::Shrunk), 0x100, 10, 256},
        {"Shrunk, k = 2 doubles", 12, 10, skullBit(Skull::Shrunk), 0x200, 10, 1024},
        {"Shrunk, k = 0 keeps", 12, 10, skullBit(Skull::Shrunk), 0x300, 10, 512},
        {"the QUEEN grows stronger", 7, 100, skullBit(Skull::Exoskeleton) | skullBit(Skull::Shrunk), 0x100, 125, 512},
        {"the QUEEN is never resized", 7, 10, skullBit(Skull::Shrunk), 0x200, 10, 512},
    };
    for (const Case& c : cases) {
        MappedGameData data;
        PlayerControlMemory mem = data.view();
        CombatRecords records(mem);
        const EnemyRecord e = records.enemy({.kind = c.kind, .health = c.health});
        e.setSpriteScale(512);
        nextRandomGives(mem, c.random);
        KelvarinEnemies enemies(mem, "/data");
        enemies.skullMask = c.skulls;
        // Called directly and not through a spawn, so the row's own health is used instead of one
        // derived from a spawn strength.
        enemies.applySpawnSkulls(e.address());
        EXPECT_EQ(e.health(), c.healthAfter) << c.name;
        EXPECT_EQ(e.spriteScale(), c.scaleAfter) << c.name;
    }
}

// An object first raises its entry's counter and spawns once the target is reached. With target 2,
// the first call goes from 0 to 1 and stops, the second reaches 2 and spawns, and the third finds
// the counter there and spawns again.
TEST(EnemyRoster, ObjectsCountUpToTheirSpawnAndLeapersLeapOut) {
    SpawnRoom s({.kind = 2, .column = 1, .row = 1, .strength = 2, .counter = 0, .target = 2});
    const ObjectRecordView object = s.room.records.object(0, {}, 5, 4);
    object.setDirection(3);
    object.setX(s.room.records.centreX(5));
    object.setZ(s.room.records.centreZ(4));
    const auto row = [&] { return installedSpawnEntry(s.room.mem, 0); };

    s.enemies.spawnAtObject(object.address(), 0);
    EXPECT_EQ(row().counter(), 1);
    EXPECT_TRUE(s.room.active().empty()) << "two below the target only counts";

    s.enemies.spawnAtObject(object.address(), 0);
    ASSERT_EQ(s.room.active().size(), 1u);
    EXPECT_EQ(row().column(), 5);
    EXPECT_EQ(row().row(), 4);
    const EnemyRecord leaper(s.room.mem, s.room.active()[0]);
    // Direction 3 counts octants of 512 heading units, so the heading is 3 * 512 = 1536. The
    // heading, wanted heading, octant and view must agree on where the leaper faces.
    EXPECT_EQ(leaper.heading(), 3 << 9);
    EXPECT_EQ(leaper.wantedHeading(), 3 << 9);
    EXPECT_EQ(leaper.headingOctant(), 3);
    EXPECT_EQ(leaper.spriteView(), 3);
    EXPECT_EQ(leaper.velocityY(), 96);
    EXPECT_EQ(leaper.aiState(), static_cast<std::uint8_t>(EnemyAiState::Attacking));
    EXPECT_EQ(leaper.sequenceNumber(), 8);
    EXPECT_NE(leaper.flags() & kEnemyFlagAware, 0);

    s.enemies.spawnAtObject(object.address(), 0);
    EXPECT_EQ(s.room.active().size(), 2u) << "a counter at its target spawns on every call";
    s.enemies.spawnAtObject(object.address(), 1);
    EXPECT_EQ(s.room.active().size(), 2u) << "no such entry";
    // Unlike spawnEnemy, this path leaves the arena rules off, even after two successful spawns.
    EXPECT_FALSE(s.enemies.arenaRules);
}

// A room for the blasts: the player stands next to the object, so every detonation reaches the
// player damage layer once (with 50).
struct BlastRoom {
    // Members are built in declaration order: the trace before the component that records into it,
    // and the level before the view, records and component that use its memory.
    BlastRoom()
        : level(LevelBuilder().size(8, 8).load()),
          mem(level.mem()),
          records(mem),
          enemies(mem, "/data", testing::recordingLayers(trace)) {
        fixtures::writeExplosionRings(mem);
        // Cell (4, 3) touches both (4, 4) and (4, 2), the cells in which the tests set off blasts,
        // so one player position serves them all.
        mem.write8(records.cellAtColumnRow(4, 3) + GridCellLayout::kOccupant, kOccupantPlayer);
        object = records.object(0, {}, 4, 4).address();
        // The hook captures this, so a BlastRoom has to stay where it was built; the hook of a
        // copy would still write to the first room's list.
        enemies.explosionHook = [this](int x, int y, int z) { explosions.push_back({x, y, z}); };
    }
    std::size_t detonations() const { return trace.callsAt("player damage", kRoutineApplyPlayerDamageMarked); }

    testing::ChainTrace trace;
    fixtures::LoadedLevel level;
    PlayerControlMemory mem;
    CombatRecords records;
    KelvarinEnemies enemies;
    std::uint32_t object = 0;
    std::vector<std::vector<int>> explosions;
};

TEST(EnemyRoster, GuardedBlastsGoOffTwiceUnderChainReactionOnRandomBit8) {
    struct Case {
        const char* name;
        std::uint32_t skulls, random;
        std::size_t detonations, explosions;
    } cases[] = {
        {"no skull", 0, 0x100, 1, 0},
        {"Chain Reaction, bit 8 set", skullBit(Skull::ChainReaction), 0x100, 2, 1},
        {"Chain Reaction, bit 8 clear", skullBit(Skull::ChainReaction), 0x0FF, 1, 0},
    };
    for (const Case& c : cases) {
        BlastRoom room;
        // Acid is on in every row so that a blast run without its flag would show: the damage
        // would arrive as 100 instead of 50.
        room.enemies.skullMask = c.skulls | skullBit(Skull::Acid);
        nextRandomGives(room.mem, c.random);
        room.enemies.runGuardedRoutine(room.object, room.records.cellAtColumnRow(4, 4));
        EXPECT_EQ(room.detonations(), c.detonations) << c.name;
        EXPECT_EQ(room.trace.amountAt("player damage"), 50u) << "no acid during a blast: " << c.name;
        // The hook fires for the extra blast only, so one detonation leaves no entry and two leave
        // one.
        EXPECT_EQ(room.explosions.size(), c.explosions) << c.name;
        EXPECT_FALSE(room.enemies.blastInProgress) << c.name;
    }

    BlastRoom room;
    room.enemies.blastInProgress = true;
    // The routine restores the value it found. Clearing the flag here would end the blast rules
    // too early for an outer blast that is still running.
    room.enemies.runGuardedRoutine(room.object, room.records.cellAtColumnRow(4, 4));
    EXPECT_TRUE(room.enemies.blastInProgress) << "the earlier value comes back";
}

TEST(EnemyRoster, QueuedBlastsDetonateInOrderAndEmptyTheQueue) {
    BlastRoom room;
    // The same skull and random value double a guarded blast in the test above, so a queued blast
    // that obeyed them would push the count past 2.
    room.enemies.skullMask = skullBit(Skull::ChainReaction);
    nextRandomGives(room.mem, 0x100);
    const ObjectRecordView second = room.records.object(1, {}, 4, 2);
    room.enemies.queuedBlasts = {{room.object, room.records.cellAtColumnRow(4, 4)},
                                 {second.address(), room.records.cellAtColumnRow(4, 2)}};
    room.enemies.runQueuedBlasts();
    EXPECT_EQ(room.detonations(), 2u) << "the Chain Reaction skull does not apply";
    const ObjectRecordView first(room.mem, room.object);
    // Comparing whole lists checks the queue order as well as the places, one explosion at each
    // object's position.
    EXPECT_EQ(room.explosions,
              (std::vector<std::vector<int>>{{first.x(), first.y(), first.z()}, {second.x(), second.y(), second.z()}}));
    EXPECT_TRUE(room.enemies.queuedBlasts.empty());
    EXPECT_FALSE(room.enemies.blastInProgress);
}

TEST(EnemyRoster, LevelSetUpResetsTheWorldPlacesEnemiesAndWarmsTheirSprites) {
    fixtures::TempRoot root;
    fixtures::LoadedLevel level = LevelBuilder()
                                      .size(6, 5)
                                      .spawn({.kind = 1, .column = 2, .row = 3, .strength = 3})
                                      .spawn({.kind = 17, .column = 4, .row = 1, .strength = 1})
                                      .load();
    PlayerControlMemory mem = level.mem();
    // The EGGS' sequence table: every sequence shows the first frame of one raw group.
    const auto sprites = fixtures::rawSpriteSection(mem, 0x200000, std::vector<fixtures::SpriteFramePixels>(2));
    constexpr std::uint32_t kEggsSequences = 639444;
    // Six entries of 8 bytes, a group address followed by a program address. They share one group,
    // in keeping with the single decoded frame expected at the end.
    for (std::uint16_t n = 0; n < 6; ++n) {
        mem.write32(kEggsSequences + 8 * n, sprites.group.group);
        mem.write32(kEggsSequences + 8 * n + 4, sprites.group.program);
    }
    mem.write16(layout::kCarriedLoot + CarriedLootLayout::kHealth, 7);
    mem.write8(0x300000 + 5000, 0xAA);  // left over from the last level
    mem.write8(0x311FFF, 0xAA);

    KelvarinEnemies enemies(mem, root.path());
    enemies.emitterCells[1] = 2;
    // An enemy of kind 1 is placed, so set-up needs the EGGS bundle. A missing file is an error
    // that names the full path, not a silent skip.
    EXPECT_EQ(testing::errorOf([&] { enemies.setupLevelEnemies(2); }),
              "Missing enemy asset: " + nmeBundlePath(root.path(), "EGGS").string());

    root.write("GameData/PS1/CD/NME/EGGS.BND",
               fixtures::NmeBundleWriter().palette(fixtures::testPalette()).section(0, sprites.section).build());
    // A new component carries over nothing from the failed set-up, although the image is the one
    // that attempt ran on. emitterCells is filled again to show that set-up empties it.
    KelvarinEnemies fresh(mem, root.path());
    fresh.emitterCells[1] = 2;
    fresh.setupLevelEnemies(2);

    EXPECT_TRUE(fresh.emitterCells.empty());
    EXPECT_EQ(mem.read16(layout::kDifficulty), 2);
    EXPECT_EQ(fresh.playerHealth(), 100);
    EXPECT_EQ(mem.read8(layout::kRenderGate), 1);
    EXPECT_EQ(mem.read16(layout::kVisibilityMask), 0xFFFF);
    EXPECT_EQ(mem.read8(0x311FFF), 0) << "the task pool area is cleared";
    for (int i = 0; i < 6 * 5; ++i) {
        EXPECT_EQ(mem.read16(mem.read32(layout::kGridCellTable) + 16 * i + GridCellLayout::kVisibility), 0xFFFF);
    }
    const auto active = fresh.activeEnemyList();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(fresh.bundleSections.size(), 1u) << "a hazard loads no bundle";
    EXPECT_TRUE(fresh.bundleSections.contains("EGGS"));
    EXPECT_EQ(fresh.decodedSpriteFrames, 1) << "the EGGS' first frame is in the cache";
}

}  // namespace
}  // namespace morvath

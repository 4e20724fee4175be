/*
 * Drives KelvarinEnemies through its hook chain, in which a routine id and three arguments pass
 * from the AI layer down to the component's own natives. Some tests record what each layer
 * receives, some attach callbacks to the component's slots, and others use enemy records to check
 * movement, HANDLER damage and shots. The damage filter sits late in the chain, so its doubling
 * shows only in the player damage layer. Skulls and blast flags are set on the component before a
 * call, while the sine table must be in the image before the component is built.
 */
#include "enemies/kelvarin_enemies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/combat_records.h"
#include "fixtures/enemy_room.h"
#include "fixtures/error_of.h"
#include "fixtures/firing_range.h"
#include "fixtures/level_builder.h"
#include "fixtures/sine_table.h"
#include "enemies/recording_layers.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/player/carried_loot.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/routine_ids.h"

namespace morvath {
namespace {

using namespace original;
using fixtures::CombatRecords;
using fixtures::LevelBuilder;

// A routine id that no layer or native handles, so a call with it runs the whole chain and ends as
// unhandled.
constexpr std::uint32_t kNoOneAnswers = 0x123456;

using testing::recordingLayers;
using Trace = testing::ChainTrace;

// A component over recording layers in a blank image.
struct RecordedComponent {
    // The trace and the image are declared first and so exist before the component that uses them.
    // The data root can be a made-up path because these tests load no sprite bundles.
    RecordedComponent() : mem(data.view()), enemies(mem, "/nonexistent", recordingLayers(trace)) {}

    PlayerControlResult call(std::uint32_t routine, std::uint32_t a0 = 0, std::uint32_t a1 = 0, std::uint32_t a2 = 0) {
        PlayerControlMemory view = mem;
        return enemies.hooks(view, routine, a0, a1, a2);
    }

    Trace trace;
    MappedGameData data;
    PlayerControlMemory mem;
    KelvarinEnemies enemies;
};

TEST(EnemyChain, ACallPassesEveryLayerInOrderDownToTheComponent) {
    RecordedComponent c;
    EXPECT_EQ(c.call(kNoOneAnswers, 1, 2, 3), 0u);
    // The AI layer is kept apart from the six below it because it alone differs between the two
    // chains; the arena run replaces just expected[0].
    const std::vector<std::string> below = {"runtime", "scheduler", "combat", "weapon", "projectile", "player damage"};
    std::vector<std::string> expected = {"AI"};
    expected.insert(expected.end(), below.begin(), below.end());
    EXPECT_EQ(c.trace.layers(), expected);
    EXPECT_EQ(c.enemies.routineCalls.at(kNoOneAnswers), 1u);

    // The arena chain differs only in its AI layer.
    c.trace.steps.clear();
    PlayerControlMemory view = c.mem;
    c.enemies.arenaHooks(view, kNoOneAnswers, 0, 0, 0);
    expected[0] = "arena AI";
    EXPECT_EQ(c.trace.layers(), expected);
    // Both chains count into the same routineCalls map, so the arena call brings the total to 2.
    EXPECT_EQ(c.enemies.routineCalls.at(kNoOneAnswers), 2u);

    // The damage filter sits between the projectile layer and the player damage layer: the acid
    // skull doubles what the player damage layer receives, not what the layers above see.
    c.trace.steps.clear();
    c.enemies.skullMask = skullBit(Skull::Acid);
    c.call(kRoutineApplyPlayerDamageMarked, 10, 5, 0);
    // A marked damage call carries the amount first and the type second. Acid acts on type 5, so
    // 10 is still 10 in the projectile layer and 20 once past the filter.
    EXPECT_EQ(c.trace.amountAt("projectile"), 10u);
    EXPECT_EQ(c.trace.amountAt("player damage"), 20u);
}

TEST(EnemyChain, UnknownRoutinesAreCountedAndAnswerZeroThroughTheGameLayers) {
    MappedGameData data;
    KelvarinEnemies enemies(data.view(), "/nonexistent");
    PlayerControlMemory view = data.view();
    EXPECT_EQ(enemies.hooks(view, kNoOneAnswers, 7, 8, 9), 0u);
    EXPECT_EQ(enemies.unhandledRoutines, 1u);
    EXPECT_EQ(enemies.routineCalls.at(kNoOneAnswers), 1u);
    EXPECT_EQ(enemies.routineCalls.size(), 1u);
    // Skips the layers and asks the natives directly. The answer is 0 again and unhandledRoutines
    // still rises, so that count is kept at the bottom of the chain.
    EXPECT_EQ(enemies.runNativeRoutine(kNoOneAnswers, 0, 0, 0), 0u);
    EXPECT_EQ(enemies.unhandledRoutines, 2u);
}

TEST(EnemyChain, ConstructionCopiesTheSineTableAndStartsClear) {
    MappedGameData data;
    // Has to come before the constructor, which takes its copy then; a table written later would
    // not reach sineTable.
    fixtures::writeSineTable(data.view());
    KelvarinEnemies enemies(data.view(), "/data");
    // A full turn is 4096 steps and full scale is 4096, so step 1024 is a quarter turn with sine
    // 1, and step 3072 three quarters with sine -1.
    EXPECT_EQ(enemies.sineTable[1024], 4096);
    EXPECT_EQ(enemies.sineTable[3072], -4096);
    EXPECT_EQ(enemies.gripStruggle, 340);
    EXPECT_FALSE(enemies.arenaRules);
    EXPECT_EQ(enemies.dataRoot, std::filesystem::path("/data"));

    // This image ends 100 bytes into the table, so the copy cannot finish and the constructor
    // throws instead of leaving a partial table.
    PlayerControlMemory tooSmall{data.bytes().data(), layout::kSineTable + 100};
    EXPECT_EQ(testing::errorOf([&] { KelvarinEnemies broken(tooSmall, "/data"); }), "out_of_range");
}

// The natives that pass their arguments on to the Scene's hook slots.
struct SlotCalls {
    // 64-bit elements hold unsigned 32-bit addresses and negative coordinates alike without
    // changing their values.
    std::vector<std::vector<std::int64_t>> sounds, explosions, drops, triggers, actions;

    // The callbacks capture this, so the SlotCalls object has to stay in place for as long as the
    // component may call them.
    void attach(KelvarinEnemies& e) {
        e.soundAtObjectHook = [this](std::uint32_t sound, std::uint32_t object) { sounds.push_back({sound, object}); };
        e.explosionHook = [this](int x, int y, int z) { explosions.push_back({x, y, z}); };
        e.dropItemHook = [this](std::uint32_t enemy) { drops.push_back({enemy}); };
        e.cellTriggerHook = [this](std::uint32_t entity) { triggers.push_back({entity}); };
        e.actionHook = [this](std::uint32_t action) { actions.push_back({action}); };
    }
};

TEST(EnemyNatives, DogsBarkWithTheirOwnSounds) {
    MappedGameData data;
    PlayerControlMemory mem = data.view();
    CombatRecords records(mem);
    const std::uint32_t dog = records.enemy({.kind = 5}).address();
    const std::uint32_t eggs = records.enemy({.kind = 1}).address();
    KelvarinEnemies enemies(mem, "/data");
    SlotCalls slots;
    slots.attach(enemies);

    struct Case {
        // An enemy of kind 5 swaps sounds 63 to 66 for its own, while 62 and 67 lie just outside
        // that range and pass through. The swap depends on the object: for the EGGS, an address in
        // the object table or 0, sound 64 stays 64.
        std::uint32_t sound, object, played;
    } cases[] = {
        {64, dog, 72}, {63, dog, 67}, {65, dog, 70}, {66, dog, 73}, {62, dog, 62}, {67, dog, 67},
        {64, eggs, 64}, {64, layout::kObjectTable, 64}, {64, 0, 64},
    };
    PlayerControlMemory view = mem;
    for (const Case& c : cases) {
        slots.sounds.clear();
        enemies.hooks(view, kRoutinePlaySoundAtObject, c.sound, c.object, 0);
        // Guards the read of sounds[0], and also catches a bark that plays both the old and the
        // new sound.
        ASSERT_EQ(slots.sounds.size(), 1u);
        EXPECT_EQ(slots.sounds[0], (std::vector<std::int64_t>{c.played, c.object})) << c.sound << " at " << c.object;
    }
}

TEST(EnemyNatives, SlotsReceiveTheirArgumentsAndEmptySlotsAreSkipped) {
    MappedGameData data;
    PlayerControlMemory mem = data.view();
    mem.write16(layout::kDifficulty, 2);
    KelvarinEnemies enemies(mem, "/data");
    PlayerControlMemory view = mem;
    const auto run = [&](std::uint32_t routine, std::uint32_t a0 = 0, std::uint32_t a1 = 0, std::uint32_t a2 = 0) {
        return enemies.hooks(view, routine, a0, a1, a2);
    };

    // Nothing is set: every slot call is skipped.
    for (const std::uint32_t r : {kRoutineExplosionEffect, kRoutinePlaySound, kRoutineDropTriggeredPickup,
                                  kRoutineQueenDrop, kRoutineProjectileCellTrigger, kRoutinePlaySoundAtObject}) {
        // Runs before attach, so each native meets an unset slot and must still answer 0.
        EXPECT_EQ(run(r, 1, 2, 3), 0u);
    }

    SlotCalls slots;
    slots.attach(enemies);
    // Explosion coordinates are cut to signed 16 bits: 0xFFFF becomes -1, and 0x18000 loses its
    // top bit, leaving 0x8000, which is -32768.
    run(kRoutineExplosionEffect, 0xFFFF, 0x18000, 12);
    // The three sound routines used here share soundAtObjectHook and pass it object 0. Their other
    // arguments do not reach the slot.
    run(kRoutinePlaySoundOnce, 9, 0xFFFFFFFF, 0x3FFF);
    run(kRoutinePlaySound, 10);
    run(kRoutinePlaySoundAt, 11, 0x351800, 1);
    run(kRoutineDropTriggeredPickup, 0x3000D0);
    // The QUEEN's drop goes to the action slot, not to the slot for dropped items.
    run(kRoutineQueenDrop, 4);
    run(kRoutineProjectileCellTrigger, 0x350000);
    EXPECT_EQ(slots.explosions, (std::vector<std::vector<std::int64_t>>{{-1, -32768, 12}}));
    EXPECT_EQ(slots.sounds, (std::vector<std::vector<std::int64_t>>{{9, 0}, {10, 0}, {11, 0}}));
    EXPECT_EQ(slots.drops, (std::vector<std::vector<std::int64_t>>{{0x3000D0}}));
    EXPECT_EQ(slots.actions, (std::vector<std::vector<std::int64_t>>{{4}}));
    EXPECT_EQ(slots.triggers, (std::vector<std::vector<std::int64_t>>{{0x350000}}));

    EXPECT_EQ(run(kRoutineReadDifficulty), 2u);
    run(kRoutineReportFlameKill, 0x300000);
    run(kRoutineReportFlameKill, 0x3000D0);
    EXPECT_EQ(enemies.sentinelCalls, 2u);
    // These ids are known and answer 0. Were one of them not recognised, the call would still
    // answer 0, but unhandledRoutines would rise and fail the last check.
    for (const std::uint32_t r : {kRoutineImpactMark, kRoutineHitEffect, kRoutineMuzzleFlash, kRoutineRenderProjectile,
                                  kRoutineEnemyTickEnd, kRoutineEnemyCellChanged, kRoutineEnemyProjectileTrail,
                                  kRoutineBouncingExplosiveRemoved, kRoutineSoundCue}) {
        EXPECT_EQ(run(r, 0x300000), 0u);
        EXPECT_EQ(enemies.routineCalls.at(r), 1u);
    }
    EXPECT_EQ(enemies.unhandledRoutines, 0u) << "every id above has its row";
}

TEST(EnemyNatives, MovesTakeTheArenaRulesAndTheQueenRuleOfTheRun) {
    // Two enemies in one row, the walker 300 units behind the other and stepping 100 toward it:
    // the crowd test of the arena rules stops it, unless it is the QUEEN of a Dirov'i Ravoder run
    // passing another QUEEN.
    struct Case {
        const char* name;
        std::uint8_t walkerKind;
        bool arenaRules, queensRevengeRun;
        // Without the crowd test the walker goes from 100 to 100 + 100 = 200. When stopped it
        // stays at 100: the step is refused as a whole, not shortened to fit the gap.
        std::int16_t wantX;  // in the walker's cell
    } cases[] = {
        {"no arena rules, no crowd test", 7, false, false, 200},
        {"arena rules: the crowd stops it", 7, true, false, 100},
        {"a Dirov'i Ravoder QUEEN passes the other QUEEN", 7, true, true, 200},
        {"a GUARD of that run is still stopped", 11, true, true, 100},
    };
    for (const Case& c : cases) {
        fixtures::EnemyRoom room;
        // Turns an offset within the cell into a world coordinate by adding the cell's edge at
        // -512, so 100 is stored as -412.
        const auto inCell = [](std::int16_t v) { return static_cast<std::int16_t>(-512 + v); };
        const EnemyRecord walker = room.records.enemy({.kind = c.walkerKind, .x = inCell(100), .y = 32, .z = -256});
        room.records.enemy({.kind = 7, .x = inCell(400), .y = 32, .z = -256});
        walker.setVelocityX(100);
        KelvarinEnemies enemies(room.mem, "/data");
        enemies.arenaRules = c.arenaRules;
        enemies.queensRevengeRun = c.queensRevengeRun;
        PlayerControlMemory view = room.mem;
        EXPECT_EQ(enemies.hooks(view, kRoutineMoveEnemy, walker.address(), 0, 0), 0u) << c.name;
        EXPECT_EQ(walker.x(), inCell(c.wantX)) << c.name;
        EXPECT_EQ(enemies.routineCalls.at(kRoutineMoveEnemy), 1u) << c.name;
    }
}

// Acid doubles type 5 outside a blast. Game Over doubles the marked and kick routines but not
// plain damage, and during a blast only one of type 13. When both apply they multiply: 10 * 2 * 2
// = 40.
TEST(PlayerDamageFilter, SkullsDoubleWhatThePlayerDamageLayerReceives) {
    struct Case {
        const char* name;
        std::uint32_t skulls;
        bool blast, type13;
        // The type is read from a1, except for the kick routine, which has it in a2. That is why
        // acid leaves a kick with a1 = 5 and a2 = 3 alone.
        std::uint32_t routine, a0, a1, a2;
        // Acid caps before it doubles, which keeps the result within a positive signed 16-bit
        // word: 0x5000 is cut to 0x3FFF, and twice that is 0x7FFE.
        std::uint32_t received;
    } cases[] = {
        {"no skull", 0, false, false, kRoutineApplyPlayerDamageMarked, 10, 5, 0, 10},
        {"acid doubles type 5", skullBit(Skull::Acid), false, false, kRoutineApplyPlayerDamageMarked, 10, 5, 0, 20},
        {"acid caps at 0x3FFF first", skullBit(Skull::Acid), false, false, kRoutineApplyPlayerDamageMarked, 0x5000, 5, 0, 0x7FFE},
        {"acid leaves other types", skullBit(Skull::Acid), false, false, kRoutineApplyPlayerDamageMarked, 10, 3, 0, 10},
        {"acid during a blast", skullBit(Skull::Acid), true, false, kRoutineApplyPlayerDamageMarked, 10, 5, 0, 10},
        {"acid and Game Over", skullBit(Skull::Acid) | skullBit(Skull::GameOverMan), false, false,
         kRoutineApplyPlayerDamageMarked, 10, 5, 0, 40},
        {"acid on plain damage", skullBit(Skull::Acid), false, false, kRoutineApplyPlayerDamage, 10, 5, 0, 20},
        {"acid on the alias", skullBit(Skull::Acid), false, false, kRoutineApplyPlayerDamageAlias, 10, 5, 0, 20},
        {"Game Over leaves plain damage", skullBit(Skull::Acid) | skullBit(Skull::GameOverMan), false, false,
         kRoutineApplyPlayerDamage, 10, 5, 0, 20},
        {"acid on a kick reads the third word", skullBit(Skull::Acid), false, false, kRoutineApplyPlayerDamageWithKick, 10, 100, 5, 20},
        {"a kick of another type", skullBit(Skull::Acid), false, false, kRoutineApplyPlayerDamageWithKick, 10, 5, 3, 10},
        {"Game Over on a kick", skullBit(Skull::GameOverMan), false, false, kRoutineApplyPlayerDamageWithKick, 10, 0, 3, 20},
        {"Game Over during a blast", skullBit(Skull::GameOverMan), true, false, kRoutineApplyPlayerDamageMarked, 10, 5, 0, 10},
        {"Game Over during a type-13 blast", skullBit(Skull::GameOverMan), true, true, kRoutineApplyPlayerDamageMarked, 10, 5, 0, 20},
    };
    for (const Case& c : cases) {
        RecordedComponent rc;
        rc.enemies.skullMask = c.skulls;
        rc.enemies.blastInProgress = c.blast;
        rc.enemies.blastIsType13 = c.type13;
        rc.call(c.routine, c.a0, c.a1, c.a2);
        EXPECT_EQ(rc.trace.amountAt("player damage"), c.received) << c.name;
    }
}

TEST(PlayerDamageFilter, EnemyDamageMeantForTheAttackedHandlerGoesToIt) {
    RecordedComponent rc;
    CombatRecords records(rc.mem);
    const EnemyRecord handler = records.enemy({.kind = 14, .health = 100});
    rc.mem.write16(layout::kCarriedLoot + CarriedLootLayout::kHealth, 100);
    // Hits are scaled by this maximum over 300, rounded down. With 400, a hit of 30 costs 40, and
    // a hit of 1 costs 400 / 300 = 1.
    rc.enemies.handlerMaxHealth[handler.address()] = 400;
    rc.enemies.handlerFiringPose[handler.address()] = 5;
    rc.enemies.targetedHandler = handler.address();

    // The row that downs the HANDLER comes last because downedHandlers keeps its entry; placed
    // earlier, it would break the `false` of the rows after it.
    struct Step {
        std::int16_t healthBefore;
        std::uint32_t amount;
        std::int16_t healthAfter;
        bool downed;
    } steps[] = {
        {100, 30, 60, false},  // 30 * 400 / 300 = 40
        {60, 1, 59, false},    // at least 1
        {41, 30, 1, false},
        {40, 30, 0, true},     // health at or below the hit: downed at 0
    };
    for (const Step& s : steps) {
        handler.setHealth(s.healthBefore);
        // Without this, amountAt could report an amount from an earlier step. On a trace where the
        // layer was not reached it answers 0xDEAD, which is how the test sees that the player was
        // spared.
        rc.trace.steps.clear();
        EXPECT_EQ(rc.call(kRoutineApplyPlayerDamageMarked, s.amount, 5, 0), 0u);
        EXPECT_EQ(handler.health(), s.healthAfter) << s.healthBefore << " - " << s.amount;
        EXPECT_EQ(rc.trace.amountAt("player damage"), 0xDEADu) << "the player takes nothing";
        EXPECT_EQ(rc.enemies.downedHandlers.contains(handler.address()), s.downed);
    }
    EXPECT_EQ(rc.mem.read16(layout::kCarriedLoot + CarriedLootLayout::kHealth), 100);
    // No tick runs between the four hits, so the flash started by the first is still at 8 and the
    // later ones are not counted.
    EXPECT_EQ(rc.enemies.handlerHitCount, 1u) << "the flash was still on for the later hits";
    EXPECT_EQ(rc.enemies.handlerHitFlash.at(handler.address()), 8u);
    EXPECT_FALSE(rc.enemies.handlerFiringPose.contains(handler.address()));
    EXPECT_EQ(handler.sequenceNumber(), 9);

    // A blast's damage (not of type 13) still reaches the player.
    rc.enemies.blastInProgress = true;
    // The HANDLER is still the target, so the blast flag alone sends this damage on to the player.
    // No skull is set, so it arrives as 30.
    rc.call(kRoutineApplyPlayerDamageMarked, 30, 5, 0);
    EXPECT_EQ(rc.trace.amountAt("player damage"), 30u);

    rc.enemies.blastInProgress = false;
    // This address has no entry in handlerMaxHealth, so the hit cannot be scaled and the lookup
    // throws.
    rc.enemies.targetedHandler = 0x3000D0;
    EXPECT_EQ(testing::errorOf([&] { rc.call(kRoutineApplyPlayerDamageMarked, 30, 5, 0); }), "out_of_range")
        << "a HANDLER without a tracked maximum";
}

// A room with the grid, the sine table and a projectile pool for the enemy shots.
struct ShotRoom {
    // The comma expression writes the sine table and then yields mem, so the table is in place
    // when the component's constructor copies it. Writing it in the constructor body would be too
    // late.
    ShotRoom()
        : level(LevelBuilder().size(8, 8).load()),
          mem(level.mem()),
          records(mem),
          enemies((fixtures::writeSineTable(mem), mem), "/data") {}

    std::vector<std::uint32_t> active() const { return fixtures::activeProjectiles(mem); }

    fixtures::LoadedLevel level;
    PlayerControlMemory mem;
    CombatRecords records;
    KelvarinEnemies enemies;
};

// Each product is computed in double, so squaring large components cannot overflow an integer.
double length(const fixtures::Vec3& v) { return std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]); }

TEST(EnemyShots, AnAimedShotLeavesAboveTheEnemyAlongItsHeading) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        // Added to the enemy's y of 100: the SOLDIER's shot starts at 100 + 576 = 676 and the
        // GUARD's at 100 + 704 = 804.
        std::int16_t height;
    } cases[] = {{"a SOLDIER", 12, 576}, {"a GUARD fires from higher up", 11, 576 + 128}};
    for (const Case& c : cases) {
        ShotRoom room;
        fixtures::setPlayerPosition(room.mem, room.records.centreX(5), 0, room.records.centreZ(2));
        const EnemyRecord e = room.records.enemy({.kind = c.kind, .x = room.records.centreX(2), .y = 100, .z = room.records.centreZ(2)});
        // 1024 is a quarter turn, which lies along x, the axis from the enemy in column 2 to the
        // player in column 5 of the same row.
        e.setHeading(1024);
        e.setMovement(72);
        PlayerControlMemory view = room.mem;
        EXPECT_EQ(room.enemies.hooks(view, kRoutineEnemyShot, e.address(), 0, 0), 0u);

        ASSERT_EQ(room.active().size(), 1u) << c.name;
        const ProjectileRecordView shot(room.mem, room.active()[0]);
        EXPECT_EQ(shot.type(), ProjectileType::kEnemyShot);
        EXPECT_EQ(shot.damage(), 1);
        EXPECT_EQ(shot.life(), 64);
        EXPECT_EQ(shot.initialLife(), 64);
        // The xor with 0x800 adds half a turn here: 1024 becomes 3072.
        EXPECT_EQ(shot.orientation(1), (1024 ^ 0x800));
        EXPECT_EQ(shot.cell(), room.records.cellAtColumnRow(2, 2));
        EXPECT_EQ(fixtures::positionOf(room.mem, shot.address()),
                  (fixtures::Vec3{e.x(), static_cast<std::int16_t>(100 + c.height), e.z()}))
            << c.name;
        const fixtures::Vec3 v = fixtures::velocityOf(room.mem, shot.address());
        // The speed is the enemy's movement plus 128, here 200. The tolerance of 3 leaves room for
        // rounding in the integer components.
        EXPECT_NEAR(length(v), 72 + 128, 3) << c.name;
        EXPECT_GT(std::abs(v[0]), std::abs(v[2])) << "the heading points along x";
    }
}

TEST(EnemyShots, AnAimedShotClimbsOrDropsTowardThePlayersBody) {
    // The enemy faces the player (its heading is its bearing to the player); the shot aims 640
    // above the player's feet, so it rises toward a player higher up, falls toward one lower down
    // and flies level when the muzzle is at that height.
    struct Case {
        const char* name;
        std::int16_t enemyY;
        // The muzzle is 576 above enemyY and the aim point at 640. An enemyY of -3000 puts the
        // muzzle at -2424, so the shot climbs; 64 puts it at exactly 640; 3000 puts it at 3576, so
        // the shot drops.
        int climb;  // the sign of the shot's vertical speed
    } cases[] = {
        {"enemy far below", -3000, 1},
        {"muzzle level with the aim point", 640 - 576, 0},
        {"enemy far above", 3000, -1},
    };
    for (const Case& c : cases) {
        // Places the enemy on three sides of the player, each along a single axis, so that a
        // swapped or negated axis shows up.
        for (const auto& [ahead, side] : {std::pair<std::int16_t, std::int16_t>{2048, 0}, {0, 2048}, {-2048, 0}}) {
            fixtures::FiringRange range;
            const EnemyRecord e = range.enemyAhead(ahead, side, 40, 12);
            e.setY(c.enemyY);
            e.setHeading(e.playerBearing());
            e.setMovement(72);
            PlayerControlMemory view = range.mem;
            range.enemies->hooks(view, kRoutineEnemyShot, e.address(), 0, 0);
            const auto shots = fixtures::activeProjectiles(range.mem);
            ASSERT_EQ(shots.size(), 1u) << c.name;
            const fixtures::Vec3 v = fixtures::velocityOf(range.mem, shots[0]);
            EXPECT_EQ((v[1] > 0) - (v[1] < 0), c.climb) << c.name << " " << ahead << "/" << side;
            // Horizontally toward the player: against the offset from the player.
            EXPECT_LT(v[0] * side + v[2] * ahead, 0) << c.name << " " << ahead << "/" << side;
            // A zero cross product means the velocity is parallel to the offset. With ahead = 2048
            // and side = 0 it comes down to v[0] == 0, so no sideways drift at all is accepted.
            EXPECT_EQ(v[0] * ahead - v[2] * side, 0) << "straight at the player: " << c.name;
        }
    }
}

TEST(EnemyShots, AGrenadeLobsUpwardAndAShotOutsideTheGridIsFreed) {
    ShotRoom room;
    // The grenade takes its graphic from this word of the image, so a distinctive value shows that
    // it is read from there.
    room.mem.write32(EnemyComponentLayout::kHeavyShotGraphic, 0xABCD0123);
    fixtures::setPlayerPosition(room.mem, 0, 500, 0);
    const EnemyRecord e = room.records.enemy({.kind = 12, .x = room.records.centreX(3), .y = 100, .z = room.records.centreZ(3)});
    e.setHeading(512);
    PlayerControlMemory view = room.mem;
    room.enemies.hooks(view, kRoutineEnemyHeavyShot, e.address(), 0, 0);
    ASSERT_EQ(room.active().size(), 1u);
    const ProjectileRecordView shot(room.mem, room.active()[0]);
    EXPECT_EQ(shot.type(), ProjectileType::kEnemyGrenade);
    EXPECT_EQ(shot.damage(), 25);
    EXPECT_EQ(shot.bounce(), 16);
    EXPECT_EQ(shot.graphic(), 0xABCD0123u);
    // The heading is negated and kept to 12 bits: 4096 - 512 = 3584.
    EXPECT_EQ(shot.orientation(1), (-512) & 0xFFF);
    EXPECT_EQ(fixtures::positionOf(room.mem, shot.address())[1], 100 + 384);
    EXPECT_EQ(fixtures::velocityOf(room.mem, shot.address())[1], 32);

    // Counted before the shot, because a projectile record taken and not given back would leave
    // the active count right but the free count one lower.
    const std::size_t freeBefore = fixtures::freeProjectiles(room.mem).size();
    // An x of -30000 lies far outside the 8 by 8 grid, so there is no cell for the enemy to occupy
    // and none for its shot to start in.
    const EnemyRecord outside = room.records.enemy({.kind = 12, .x = -30000, .z = 256, .occupyCell = false});
    room.enemies.hooks(view, kRoutineEnemyShot, outside.address(), 0, 0);
    EXPECT_EQ(room.active().size(), 1u);
    EXPECT_EQ(fixtures::freeProjectiles(room.mem).size(), freeBefore);
}

}  // namespace
}  // namespace morvath

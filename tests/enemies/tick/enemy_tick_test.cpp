/*
 * Exercises the enemies' tick and what belongs to it: stepping tasks, leapers that pounce, leap
 * and hold on, hazards, acid from corpses, damage and the aimed shot. A TickRoom places records
 * and tasks in memory, tick() hands over the player's position and health, and the tests read back
 * records, counters and hook calls. State machines are stubbed and logged in entered, so a change
 * in a record comes from the tick itself. A tick writes the given health into memory, so health
 * set by hand lasts only until the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <stdexcept>
#include <vector>

#include "enemies/kelvarin_enemies.h"
#include "fixtures/animation_program.h"
#include "fixtures/combat_records.h"
#include "fixtures/enemy_component_room.h"
#include "fixtures/error_of.h"
#include "fixtures/level_builder.h"
#include "fixtures/nme_bundle_writer.h"
#include "fixtures/temp_root.h"
#include "original/animation/animation_state.h"
#include "original/combat/combat_routines.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_record.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/player/carried_loot.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath {
namespace {

using namespace original;
using fixtures::EnemyComponentRoom;
using fixtures::LevelBuilder;

constexpr std::uint32_t kOtherRoutine = 0x2E000;  // a task routine that is no state machine
constexpr std::uint8_t kWar = 6;
constexpr std::uint8_t kLeaper = 2;

// A room with the state machines stubbed: enemies are stepped but do not think.
struct TickRoom : EnemyComponentRoom {
    TickRoom() { stubStateMachines = true; }
    explicit TickRoom(const LevelBuilder& level, const std::filesystem::path& dataRoot = "/nonexistent")
        : EnemyComponentRoom(level, dataRoot) {
        stubStateMachines = true;
    }

    void tick(const PlayerPosition& p, std::uint32_t health = 100) { enemies.tickEnemies(p, health); }
    // Picks from the log the runs of the general enemy machine for one task, whose address is in
    // a0, and through one chain. Each match adds 1, so the same task can be counted separately for
    // the arena chain and the usual one.
    std::size_t machineRuns(std::uint32_t task, bool arenaChain) const {
        std::size_t n = 0;
        for (const auto& c : entered) n += c.routine == kRoutineRunEnemyAI && c.a0 == task && c.arena == arenaChain;
        return n;
    }
};

// The age goes up first, and the tracer is dropped once 768 * age reaches its length plus 768.
// Length 0 goes at age 1 (768 against 768) and length 768 at age 2 (1536). Length 3000 needs 3768:
// age 4 gives 3072, age 5 gives 3840.
TEST(TickEnemies, TracersDieOnceTheirHeadIs768PastTheEnd) {
    TickRoom room;
    const PlayerPosition p = room.putPlayer(8, 8);
    // Three numbers for one end, three for the other, then the age. The last tracer therefore has
    // length 0 too, although it does not lie at the origin.
    room.enemies.tracers = {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 768, 0, 0, 0}, {0, 0, 0, 0, 3000, 0, 0}, {1, 2, 3, 1, 2, 3, 0}};
    room.tick(p);
    ASSERT_EQ(room.enemies.tracers.size(), 2u) << "both of length 0 die in the tick that makes their age 1";
    EXPECT_EQ(room.enemies.tracers[0].x1, 768) << "the order of the rest is kept";
    EXPECT_EQ(room.enemies.tracers[1].y1, 3000);
    EXPECT_EQ(room.enemies.tracers[0].age, 1u);
    room.tick(p);
    ASSERT_EQ(room.enemies.tracers.size(), 1u) << "length 768 dies at age 2";
    for (int age = 3; age <= 4; ++age) room.tick(p);
    EXPECT_EQ(room.enemies.tracers.size(), 1u) << "length 3000 lives while 768 * age < 3768";
    room.tick(p);
    EXPECT_TRUE(room.enemies.tracers.empty());
}

// The aim cooldown and the damage pause fall by 1, while the noise word goes from 20 straight to 0
// and the render gate is set to 1. Setting targetSelectHook is what turns the second tick into a
// co-op tick.
TEST(TickEnemies, WritesThePlayerAndCountsDown) {
    TickRoom room;
    room.enemies.aimCooldown = 2;
    room.mem.write16(layout::kDamagePause, 3);
    room.mem.write8(layout::kRenderGate, 0);
    room.mem.write16(layout::kNoiseWord, 20);
    room.tick({100, 50, -200}, 77);
    EXPECT_EQ(room.enemies.tickCount, 1u);
    EXPECT_EQ(room.enemies.aimCooldown, 1u);
    EXPECT_EQ(room.mem.readI16(layout::kPlayerPosition), 100);
    EXPECT_EQ(room.mem.readI16(layout::kPlayerPosition + 2), 50);
    EXPECT_EQ(room.mem.readI16(layout::kPlayerPosition + 4), -200);
    EXPECT_EQ(CarriedLoot(room.mem).health(), 77);
    EXPECT_EQ(room.mem.read16(layout::kDamagePause), 2);
    EXPECT_EQ(room.mem.read8(layout::kRenderGate), 1);
    EXPECT_EQ(room.mem.read16(layout::kNoiseWord), 0);

    // In co-op the runtime counts the damage pause itself.
    room.enemies.targetSelectHook = [](std::uint32_t) {};
    // The cooldown still falls to 0 here while the pause stays at 2, so the hook holds back one of
    // the two counters and not both.
    room.tick({100, 50, -200}, 77);
    EXPECT_EQ(room.mem.read16(layout::kDamagePause), 2);
    EXPECT_EQ(room.enemies.aimCooldown, 0u);
}

// A record has 208 bytes and the pool 128 records, so the two owners tried lie one record before
// the start and directly after the last. Their tasks are skipped but still use up places in the
// limit: three foreign tasks leave 256 - 3 = 253 for this record.
TEST(TickEnemies, OnlyTasksOfEnemyRecordsAndAtMost256AreStepped) {
    TickRoom room;
    const auto e = room.place({.kind = kWar, .recoveryTimer = 1000}, 4, 4);
    // Owners just outside the pool on both sides: no effect at all.
    room.mem.write16(layout::kEnemyPool - 208 + EnemyRecordLayout::kRecoveryTimer, 50);
    room.addTask(layout::kEnemyPool - 208, kOtherRoutine);
    room.addTask(layout::kEnemyPool + 128 * 208, kOtherRoutine);
    room.addTask(0, kRoutineRunEnemyAI);
    for (int i = 0; i < 257; ++i) room.addTask(e.address(), kOtherRoutine);
    room.tick(room.putPlayer(10, 10));
    EXPECT_EQ(e.recoveryTimer(), 1000 - 253) << "tasks 4..256 are this record's; the 257th and later never run";
    EXPECT_EQ(room.mem.read16(layout::kEnemyPool - 208 + EnemyRecordLayout::kRecoveryTimer), 50);
    EXPECT_EQ(room.enteredCount(kRoutineRunEnemyAI), 0u);
}

// The same task is stepped once without and once with arena rules. The last check matters most:
// the second tick must not run the usual chain as well, or the enemy would think twice in a tick.
TEST(TickEnemies, StateMachinesRunThroughTheArenaChainOnceArenaRulesAreOn) {
    TickRoom room;
    const auto war = room.place({.kind = kWar, .recoveryTimer = 5}, 4, 4);
    const auto task = room.addTask(war.address(), kRoutineRunEnemyAI);
    const PlayerPosition p = room.putPlayer(12, 12);
    room.tick(p);
    EXPECT_EQ(room.machineRuns(task.address(), false), 1u);
    EXPECT_EQ(war.recoveryTimer(), 5) << "the state machines count their own task word";
    room.enemies.arenaRules = true;
    room.tick(p);
    EXPECT_EQ(room.machineRuns(task.address(), true), 1u);
    EXPECT_EQ(room.machineRuns(task.address(), false), 1u);
}

// The timer goes 2, 1, 0, and the third tick must leave it there, because a 16-bit word taken
// below 0 would wrap to 65535.
TEST(TickEnemies, OtherTasksCountTheirWordDownAndStepTheirAnimation) {
    TickRoom room;
    // The program has to be in memory before the sequence is started, and the start has to come
    // before the position is noted, or the comparison after the tick would have no fixed base.
    room.arena.programs.walkCycle(kWar, 3);
    const auto e = room.place({.kind = kWar, .recoveryTimer = 2}, 4, 4);
    startAnimationSequence(room.mem, e.address(), 3);
    room.addTask(e.address(), kOtherRoutine);
    const std::uint32_t position = e.programPosition();
    const PlayerPosition p = room.putPlayer(12, 12);
    room.tick(p);
    EXPECT_EQ(e.recoveryTimer(), 1);
    EXPECT_NE(e.programPosition(), position) << "its animation was stepped";
    room.tick(p);
    room.tick(p);
    EXPECT_EQ(e.recoveryTimer(), 0) << "held at 0";
    EXPECT_EQ(room.enteredCount(kOtherRoutine), 0u) << "the routine itself is not run";
}

// The distance is measured flat: 500 away and 1024 below is about 1140 in a straight line, yet it
// passes the limit of 768. Heading 0 looks toward -z, so turning to a player along +z gives 2048.
// A pounce also clears flag 0x04 and puts the leaper in state 5.
TEST(TickEnemies, ALeaperPouncesFromUpTo768OnAClearLine) {
    struct Case {
        const char* name;
        std::int16_t distance;  // along +z
        std::int16_t dy;        // leaper above the player
        bool wall;
        bool pounces;
    } cases[] = {
        {"700 away on level ground", 700, 0, false, true},
        {"768 away", 768, 0, false, true},
        {"769 away", 769, 0, false, false},
        {"1024 below", 500, -1024, false, true},
        {"1025 below", 500, -1025, false, false},
        {"behind a solid cell", 700, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickRoom room;
        const auto leaper = room.place({.kind = kLeaper, .health = 20, .flags = 0x04}, 8, 6);
        leaper.setY(static_cast<std::int16_t>(c.dy));
        // 100 is not a heading that turning toward +z could give, so finding it unchanged proves
        // that the leaper did not turn.
        leaper.setHeading(100);
        room.addTask(leaper.address(), kRoutineRunEnemyAI);
        // The player stands 256 + 700 = 956 from the near edge of row 6, which is in row 7, so the
        // line runs into the solid cell.
        if (c.wall) room.setCellType(8, 7, 20);
        room.tick(room.putPlayer(8, 6, 0, c.distance));
        if (c.pounces) {
            EXPECT_EQ(leaper.heading(), 2048) << "turned toward the player";
            EXPECT_EQ(leaper.flags() & 0x04, 0);
            EXPECT_EQ(leaper.aiState(), 5) << "alerted: attacking";
            EXPECT_EQ(room.enemies.enemiesPouncing, 1u);
        } else {
            EXPECT_EQ(leaper.heading(), 100);
            EXPECT_EQ(leaper.aiState(), 0);
            EXPECT_EQ(room.enemies.enemiesPouncing, 0u);
        }
        EXPECT_EQ(room.enemies.leaperLeaps, 0u);
    }
}

// Distance and line are good in each case, so what stops the pounce is the player's health, the
// other grip or state 7. State 6 is no obstacle.
TEST(TickEnemies, NoPounceAtADeadPlayerOrWhileALeaperHoldsOn) {
    struct Case {
        const char* name;
        std::uint32_t playerHealth;
        bool otherLatched;
        std::uint8_t state;
        bool pounces;
    } cases[] = {
        {"a living, free player in reach", 100, false, 6, true},
        {"a dead player", 0, false, 0, false},
        {"another leaper on the face", 100, true, 0, false},
        {"a dying leaper (state 7)", 100, false, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickRoom room;
        const auto leaper = room.place({.kind = kLeaper, .health = 20, .aiState = c.state}, 8, 6);
        leaper.setHeading(100);
        room.addTask(leaper.address(), kRoutineRunEnemyAI);
        // The tick goes by the address in latchedLeaper alone; no leaper has been placed in record
        // 100 of the pool.
        if (c.otherLatched) room.enemies.latchedLeaper = layout::kEnemyPool + 208 * 100;
        room.tick(room.putPlayer(8, 6, 0, 700), c.playerHealth);
        EXPECT_EQ(leaper.heading(), c.pounces ? 2048 : 100);
    }
}

// The leap reaches further than the pounce: more than 256 and up to 4096 above the player, at a
// flat distance of up to 2048, and not with a downward velocity. The 1000 used in most cases is
// beyond the pounce's 768, so a turned heading there comes from the leap.
TEST(TickEnemies, ALeaperLeapsFromAbove) {
    struct Case {
        const char* name;
        std::int16_t dy, distance;
        std::int16_t velocityY;
        bool leaps;
    } cases[] = {
        {"300 above, 1000 away", 300, 1000, 0, true},
        {"256 above is not above enough", 256, 1000, 0, false},
        {"4096 above", 4096, 1000, 0, true},
        {"2048 away", 300, 2048, 0, true},
        {"2049 away", 300, 2049, 0, false},
        {"while falling it does not", 300, 1000, -8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickRoom room;
        const auto leaper = room.place({.kind = kLeaper, .health = 20}, 8, 3);
        leaper.setY(c.dy);
        leaper.setVelocityY(c.velocityY);
        room.addTask(leaper.address(), kRoutineRunEnemyAI);
        room.tick(room.putPlayer(8, 3, 0, c.distance));
        EXPECT_EQ(room.enemies.leaperLeaps, c.leaps ? 1u : 0u);
        EXPECT_EQ(leaper.heading(), c.leaps ? 2048 : 0);
    }
}

// A latch stops the leaper, sets the struggle meter to 340 and starts two overlay animations.
// Their sprites are decoded during the latch, so the table entries and the bundle on disk must be
// ready before latchLeaper is called.
TEST(LatchLeaper, TheGripBeginsWithTwoOverlays) {
    fixtures::TempRoot root;
    TickRoom room(LevelBuilder().size(16, 16), root.path());
    const auto leaper = room.place({.kind = kLeaper, .health = 20}, 8, 8);
    CarriedLoot(room.mem).setHealth(100);
    leaper.setVelocityX(30);
    leaper.setVelocityY(30);
    // The two overlays: entries 16 and 17 of the leaper's table, frame groups of FINGERS.BND.
    const std::uint32_t entry16 = leaper.sequenceTable() + 8 * 16;
    // Entries are 8 bytes, so entry 16 starts 128 bytes into the table. The check ties this table
    // to the fixed address before anything is written there.
    ASSERT_EQ(entry16, EnemyComponentLayout::kFingersGroupA);
    const std::vector<fixtures::SpriteFramePixels> frames{{.width = 2, .height = 1, .indices = {}}};
    const fixtures::SpriteSection groups[] = {fixtures::rawSpriteSection(room.mem, 0x2E5000, frames),
                                              fixtures::rawSpriteSection(room.mem, 0x2E5100, frames)};
    // An entry is two words, the address of the frame group and that of its program. Both entries
    // point at the groups built above, whose sections go into the bundle below.
    for (std::uint32_t j = 0; j < 2; ++j) {
        room.mem.write32(entry16 + 8 * j, groups[j].group.group);
        room.mem.write32(entry16 + 8 * j + 4, groups[j].group.program);
    }
    root.write("GameData/PS1/CD/NME/FINGERS.BND", fixtures::NmeBundleWriter()
                                                      .palette(fixtures::testPalette())
                                                      .section(0, groups[0].section)
                                                      .section(1, groups[1].section)
                                                      .build());

    ASSERT_TRUE(room.enemies.latchLeaper(leaper.address()));
    EXPECT_EQ(room.enemies.latchedLeaper, leaper.address());
    EXPECT_EQ(room.enemies.gripLatches, 1u);
    EXPECT_EQ(room.enemies.gripStruggle, 340);
    EXPECT_EQ(leaper.velocityX(), 0);
    EXPECT_EQ(leaper.velocityY(), 0);
    // The slots lie 64 bytes apart. The two groups have different addresses, so swapped overlays
    // would be noticed.
    for (std::uint32_t j = 0; j < 2; ++j) {
        const AnimationStateView slot(room.mem, EnemyComponentLayout::kGripOverlaySlot0 + 64 * j);
        EXPECT_EQ(slot.frameTable(), groups[j].group.group);
        EXPECT_EQ(room.enemies.overlayFrames[j], groups[j].group.program);
        EXPECT_EQ(slot.frameRecord(), groups[j].group.frames[0]) << "stepped once: its first frame shows";
        EXPECT_EQ(room.enemies.overlaySprite(j).width, 2u);
    }
    EXPECT_EQ(room.enemies.spriteCache.size(), 2u) << "both overlays were decoded at the latch";
    EXPECT_FALSE(room.enemies.latchLeaper(leaper.address())) << "one grip at a time";
}

// Each case breaks one condition and keeps the others, so a refusal has a single cause.
TEST(LatchLeaper, RefusedUnlessAnAliveLeaperMeetsAFreePlayer) {
    struct Case {
        const char* name;
        std::uint8_t kind, state;
        std::uint8_t holdsBit;
        std::int16_t health;
    } cases[] = {
        {"not a leaper", kWar, 0, 0, 100},
        {"dying", kLeaper, 7, 0, 100},
        {"another grip under way", kLeaper, 0, 1, 100},
        {"the player is dead", kLeaper, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickRoom room;
        const auto e = room.place({.kind = c.kind, .aiState = c.state}, 8, 8);
        room.mem.write8(EnemyAiLayout::kLeaperHoldsPlayer, c.holdsBit);
        CarriedLoot(room.mem).setHealth(c.health);
        EXPECT_FALSE(room.enemies.latchLeaper(e.address()));
        EXPECT_EQ(room.enemies.latchedLeaper, 0u);
    }
    // Springing at an ally only makes it flinch.
    TickRoom room;
    const auto e = room.place({.kind = kLeaper}, 8, 8);
    CarriedLoot(room.mem).setHealth(100);
    // With targetedHandler set, the spring is meant for an ally, so the player must not be
    // gripped. The ally's flash goes to 8 and one hit is counted; the second call finds the flash
    // still running and leaves the count at 1.
    room.enemies.targetedHandler = 0x300000 + 208 * 5;
    EXPECT_FALSE(room.enemies.latchLeaper(e.address()));
    EXPECT_EQ(room.enemies.handlerHitFlash.at(0x300000 + 208 * 5), 8u);
    EXPECT_EQ(room.enemies.handlerHitCount, 1u);
    EXPECT_FALSE(room.enemies.latchLeaper(e.address()));
    EXPECT_EQ(room.enemies.handlerHitCount, 1u) << "a running flash is only renewed";
}

// Word 1 of the task is a count and word 2 its state. State 0 lowers the meter by 8 a tick until
// the count runs out, state 1 raises it by 16 a tick until it is past 339, and state 2 throws the
// leaper off. The throw counts as a kill and hands the task back to the general machine.
TEST(RunLeaperTask, CountStruggleAndTheThrowOff) {
    TickRoom room;
    const auto leaper = room.place({.kind = kLeaper, .health = 20}, 8, 8);
    const PlayerPosition p = room.putPlayer(8, 8);
    CarriedLoot(room.mem).setHealth(100);
    ASSERT_TRUE(room.enemies.latchLeaper(leaper.address()));
    // Set by hand, so that the check after the throw-off has a bit to find cleared.
    room.mem.write8(EnemyAiLayout::kLeaperHoldsPlayer, 1);
    const auto task = room.addTask(leaper.address(), kRoutineRunLatchedLeaper);
    task.setWord(1, 3);
    task.setWord(2, 0);

    room.tick(p);  // reads count 3
    EXPECT_EQ(task.word(1), 2u);
    EXPECT_EQ(task.word(2), 0u);
    EXPECT_EQ(room.enemies.gripStruggle, 332) << "state 0: the meter falls by 8";
    room.tick(p);  // reads count 2
    EXPECT_EQ(task.word(2), 0u);
    room.tick(p);  // reads count 1
    EXPECT_EQ(task.word(1), 0u);
    EXPECT_EQ(task.word(2), 1u) << "state 1 on the tick that reads count 1";

    // The meter is tested before it is raised. This tick sees 330, adds 16 and stays in state 1;
    // the next one sees 346 and moves on to state 2.
    room.enemies.gripStruggle = 330;
    room.tick(p);
    EXPECT_EQ(room.enemies.gripStruggle, 346);
    EXPECT_EQ(task.word(2), 1u);
    room.tick(p);
    EXPECT_EQ(task.word(2), 2u) << "the meter passed 339";
    EXPECT_EQ(room.enemies.latchedLeaper, leaper.address());

    room.tick(p);  // state 2, count 0: thrown off
    EXPECT_EQ(room.enemies.latchedLeaper, 0u);
    EXPECT_EQ(room.enemies.gripsThrown, 1u);
    EXPECT_EQ(room.enemies.enemyKills, 1u);
    EXPECT_EQ(task.routine(), kRoutineRunEnemyAI);
    EXPECT_EQ(room.mem.read8(EnemyAiLayout::kLeaperHoldsPlayer) & 1, 0);
    EXPECT_EQ(leaper.aiState(), 7) << "dying";
    // The landing spot is not fixed, so only its bounds are checked, 512 on each axis. The height
    // is the floor of 0 plus 32, and the record's cell link must match the new position.
    EXPECT_LE(std::abs(leaper.x() - p.x), 512);
    EXPECT_LE(std::abs(leaper.z() - p.z), 512);
    EXPECT_EQ(leaper.y(), 32);
    EXPECT_EQ(leaper.cell(), room.arena.room.records.cellAt(leaper.x(), leaper.z()));
}

// A grip tick takes its 1 point from the health, past the armour. The armour of 50 is there so
// that a loss going through it would show.
TEST(RunLeaperTask, EachGripTickCostsOneUnlessThePlayerIsProtected) {
    struct Case {
        const char* name;
        std::uint16_t pause, hypo;
        std::int16_t lost;
    } cases[] = {{"unprotected: 1 a tick, armour or not", 0, 0, 1}, {"a damage pause", 5, 0, 0}, {"the hypo", 0, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickRoom room;
        const auto leaper = room.place({.kind = kLeaper, .health = 20}, 8, 8);
        const CarriedLoot loot(room.mem);
        loot.setHealth(100);
        loot.setArmour(50);
        ASSERT_TRUE(room.enemies.latchLeaper(leaper.address()));
        const auto task = room.addTask(leaper.address(), kRoutineRunLatchedLeaper);
        task.setWord(1, 10);
        room.mem.write16(layout::kDamagePause, c.pause);
        loot.setWord(CarriedLootLayout::kHypoTimer, c.hypo);
        // Called directly and not through tick, which would rewrite the health and count the
        // damage pause down.
        room.enemies.runLeaperTask(task.address());
        EXPECT_EQ(loot.health(), 100 - c.lost);
        EXPECT_EQ(loot.armour(), 50) << "the armour is put back";
    }
    // A task whose leaper is not the latched one goes back to the general state machine.
    TickRoom room;
    const auto leaper = room.place({.kind = kLeaper}, 8, 8);
    const auto task = room.addTask(leaper.address(), kRoutineRunLatchedLeaper);
    // 0x81 has another bit set beside the holding bit. Only the lowest may be cleared, which
    // leaves 0x80.
    room.mem.write8(EnemyAiLayout::kLeaperHoldsPlayer, 0x81);
    room.enemies.runLeaperTask(task.address());
    EXPECT_EQ(task.routine(), kRoutineRunEnemyAI);
    EXPECT_EQ(room.mem.read8(EnemyAiLayout::kLeaperHoldsPlayer), 0x80);
}

// A landing cell must be unmarked, have no solid shape and have its floor less than 256 above the
// player: 8 units are 256 and fail, 7 are 224 and pass. Until there is one, the leaper keeps its
// grip, its health and its task.
TEST(RunLeaperTask, TheThrowOffWaitsForAnOpenLevelCellNearThePlayer) {
    // The leaper lands within 512 of the player: on cells 7..9 of both axes around (8, 8).
    struct Case {
        const char* name;
        std::uint32_t field;  // the cell byte set on all nine cells
        std::uint8_t value;
        bool thrown;
    } cases[] = {
        {"marked cells", GridCellLayout::kOccupant, 20, false},
        {"shape 20", GridCellLayout::kType, 20, false},
        {"shape 19 is open", GridCellLayout::kType, 19, true},
        {"floors 256 above the player", GridCellLayout::kFloor, 8, false},
        {"floors 224 above the player", GridCellLayout::kFloor, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickRoom room;
        // The leaper leaves its own cell unmarked, so the marks on the nine cells are just those
        // the test writes.
        const auto leaper = room.place({.kind = kLeaper, .health = 20, .occupyCell = false}, 8, 8);
        const PlayerPosition p = room.putPlayer(8, 8);
        CarriedLoot(room.mem).setHealth(100);
        ASSERT_TRUE(room.enemies.latchLeaper(leaper.address()));
        const auto task = room.addTask(leaper.address(), kRoutineRunLatchedLeaper);
        task.setWord(1, 0);
        task.setWord(2, 2);  // let go: the throw-off is due
        // All nine cells have to be changed together, since a single open one would be enough for
        // a landing. Called with 0, it opens them again.
        const auto spoil = [&](std::uint8_t value) {
            for (int row = 7; row <= 9; ++row) {
                for (int column = 7; column <= 9; ++column) room.mem.write8(room.cell(column, row) + c.field, value);
            }
        };
        spoil(c.value);
        for (int tick = 0; tick < 4; ++tick) room.tick(p);
        EXPECT_EQ(room.enemies.gripsThrown, c.thrown ? 1u : 0u);
        if (c.thrown) {
            // The height is the cell's floor plus 32, so floor 7 gives 7 * 32 + 32 = 256.
            EXPECT_EQ(leaper.y(), c.field == GridCellLayout::kFloor ? c.value * 32 + 32 : 32);
            continue;
        }
        EXPECT_EQ(room.enemies.latchedLeaper, leaper.address()) << "still on the face";
        EXPECT_EQ(leaper.health(), 20);
        EXPECT_EQ(task.routine(), kRoutineRunLatchedLeaper);
        spoil(0);
        room.tick(p);
        EXPECT_EQ(room.enemies.gripsThrown, 1u) << "a later tick tries again";
        EXPECT_EQ(room.enemies.latchedLeaper, 0u);
    }
}

// A hazard of `kind` in state 8 on (8, 8), its spawn row `counter`/`target`, its cycle long and
// its pause window far ahead, so that it emits.
struct HazardRoom : TickRoom {
    // The counter and target of the spawn row decide whether the hazard runs: 1 of 1 emits, 0 of 1
    // is shut. The hooks capture this, so a copied or moved room would go on filling the lists of
    // the first one.
    explicit HazardRoom(std::uint8_t kind, std::uint8_t counter = 1, std::uint8_t target = 1) {
        mem.write32(layout::kSpawnTableAddress, kTable);
        mem.write8(kTable + SpawnEntryLayout::kCounter, counter);
        mem.write8(kTable + SpawnEntryLayout::kTarget, target);
        hazard = place({.kind = kind, .health = 10, .aiState = 8}, 8, 8).address();
        const EnemyRecord z(mem, hazard);
        z.setSpawnEntry(0);
        // A hazard uses these enemy fields for its timing. The phase runs through 1000 ticks with
        // a pause of 10 from 500 on, far beyond the dozen ticks these tests last.
        z.setFarRange(1000);  // cycle length
        z.setNearRange(500);  // pause start
        z.setSpeed(10);       // pause length
        z.setHeading(1024);
        task = addTask(hazard, kRoutineHazardTask16).address();
        enemies.emitterHook = [this](std::uint32_t object, std::uint32_t sound, float volume, float pan, bool on) {
            emitted.push_back({object, sound, volume, pan, on});
        };
        enemies.messageHook = [this](const std::wstring& text) { messages.push_back(text); };
    }
    struct Emission {
        std::uint32_t object, sound;
        float volume, pan;
        bool on;
    };
    static constexpr std::uint32_t kTable = 0x2E0000;
    // Plain addresses, over which a test builds a record view when it needs one.
    std::uint32_t hazard = 0, task = 0;
    std::vector<Emission> emitted;
    std::vector<std::wstring> messages;
};

// Kind 16 emits on each fourth tick and kinds 17 to 19 on each third, while the emitter hook is
// called on all 12 ticks. The four projectile types differ, so mixing up two kinds would fail.
TEST(TickHazard, ValvesEmitEveryFourthTickAndJetsEveryThird) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::vector<int> emitTicks;
        std::uint8_t type;
        std::uint32_t sound;
        std::int16_t damage;
    } cases[] = {
        {"steam valve 16", 16, {4, 8, 12}, 14, 104, 5},
        {"flame jet 17", 17, {3, 6, 9, 12}, 16, 28, 10},
        {"steam valve 18", 18, {3, 6, 9, 12}, 18, 104, 5},
        {"flame jet 19", 19, {3, 6, 9, 12}, 17, 28, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HazardRoom room(c.kind);
        const PlayerPosition p = room.putPlayer(8, 12);
        std::vector<int> ticks;
        for (int tick = 1; tick <= 12; ++tick) {
            // Comparing the shot counter across a single tick gives the tick numbers and not just
            // a total, so shots at the wrong times are noticed as well.
            const std::uint32_t before = room.enemies.hazardShots;
            room.tick(p);
            if (room.enemies.hazardShots != before) ticks.push_back(tick);
        }
        EXPECT_EQ(ticks, c.emitTicks);
        const auto shots = fixtures::activeProjectiles(room.mem);
        ASSERT_FALSE(shots.empty());
        const ProjectileRecordView shot(room.mem, shots.front());
        EXPECT_EQ(shot.type(), c.type);
        EXPECT_EQ(shot.damage(), c.damage);
        EXPECT_EQ(shot.cell(), room.cell(8, 8));
        EXPECT_EQ(room.enemies.emitterCells.at(shots.front()), room.cell(8, 8));
        ASSERT_EQ(room.emitted.size(), 12u);
        EXPECT_EQ(room.emitted.back().sound, c.sound);
        EXPECT_TRUE(room.emitted.back().on);
    }
}

// Kind 16 follows its heading; of the vertical ones, 18 goes up with a drop entry of 0 and 19 down
// with 0x80. Heading 1024 sends a jet toward -x, while an enemy walking at 1024 goes toward +x.
// The sideways parts may be off by 1, the vertical speed has to be exact.
TEST(TickHazard, JetsFlyAlongTheHeadingOrUpAndDown) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint8_t downward;
        fixtures::Vec3 velocity;
    } cases[] = {
        {"a valve along its heading (1024 points the jet along -x)", 16, 0, {-60, 0, 0}},
        {"an upward valve", 18, 0, {0, 65, 0}},
        {"a downward jet", 19, 0x80, {0, -90, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HazardRoom room(c.kind);
        EnemyRecord(room.mem, room.hazard).setDropEntry(c.downward);
        room.enemies.emitHazardProjectile(room.hazard, c.kind == 16 ? 14 : c.kind == 18 ? 18 : 17,
                                          c.kind == 16 ? 60 : c.kind == 18 ? 65 : 90);
        const auto shots = fixtures::activeProjectiles(room.mem);
        ASSERT_EQ(shots.size(), 1u);
        const auto v = fixtures::velocityOf(room.mem, shots[0]);
        EXPECT_NEAR(v[0], c.velocity[0], 1);
        EXPECT_EQ(v[1], c.velocity[1]);
        EXPECT_NEAR(v[2], c.velocity[2], 1);
        EXPECT_EQ(fixtures::positionOf(room.mem, shots[0]), (fixtures::Vec3{room.centreX(8), 0, room.centreZ(8)}));
    }
}

// The volume is 0.3 on top of the emitter and half of that at 1400. For the second room the pause
// is moved to phase 0, so the first tick falls inside it. The phase must advance even then, or the
// pause would never end.
TEST(TickHazard, EmitterVolumeFallsWithDistanceAndPausesStopTheJet) {
    HazardRoom room(16);
    room.tick(room.putPlayer(8, 8));
    EXPECT_FLOAT_EQ(room.emitted.back().volume, 0.3f);
    room.tick(room.putPlayer(8, 8, 0, 1400));
    EXPECT_FLOAT_EQ(room.emitted.back().volume, 0.15f);
    EXPECT_FLOAT_EQ(room.emitted.back().pan, 0.0f) << "straight ahead";

    // Inside the pause window nothing is emitted and the emitter says so.
    HazardRoom paused(16);
    EnemyRecord(paused.mem, paused.hazard).setNearRange(0);
    paused.tick(paused.putPlayer(8, 9));
    EXPECT_FALSE(paused.emitted.back().on);
    EXPECT_EQ(TaskRecord(paused.mem, paused.task).word(3), 1u) << "the phase still advances";
}

// A counter of 0 against a target of 1 means shut. Six ticks give one message, one count and one
// step in the tally, so the report has to be remembered from tick to tick, while the emitter is
// told to be off each time.
TEST(TickHazard, AShutHazardReportsOnceAndStaysQuiet) {
    struct Case {
        std::uint8_t kind;
        const wchar_t* message;
    } cases[] = {{16, L"Steam valve closed"}, {18, L"Steam valve closed"}, {17, L"Flame jet shut down"}, {19, L"Flame jet shut down"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HazardRoom room(c.kind, 0, 1);
        // Tallies are 16-bit words indexed by kind, so kind 17 is found 34 bytes in.
        const std::uint32_t tally = layout::kTallies + 2 * c.kind;
        for (int tick = 0; tick < 6; ++tick) room.tick(room.putPlayer(8, 10));
        EXPECT_EQ(room.messages, std::vector<std::wstring>{c.message});
        EXPECT_EQ(room.enemies.hazardsShut, 1u);
        EXPECT_EQ(room.mem.read16(tally), 1);
        EXPECT_EQ(room.enemies.hazardShots, 0u);
        for (const auto& e : room.emitted) EXPECT_FALSE(e.on);
    }
}

// For a hazard, 0 is idle, 6 reset, 7 explode and 8 emit; a state such as 3 leads to 6 and from
// there to 0. Running out of health does not end an idle hazard but starts it emitting. A tick
// makes one such step.
TEST(TickHazard, StatesIdleResetAndExplode) {
    struct Case {
        const char* name;
        std::uint8_t state;
        std::int16_t health;
        std::uint8_t next;
        bool explosion;
    } cases[] = {
        {"idle and alive stays idle", 0, 10, 0, false},
        {"idle and destroyed starts emitting", 0, 0, 8, false},
        {"reset goes idle", 6, 10, 0, false},
        {"explode, then emit", 7, 10, 8, true},
        {"anything else resets", 3, 10, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HazardRoom room(17);
        const EnemyRecord z(room.mem, room.hazard);
        z.setAiState(c.state);
        z.setHealth(c.health);
        int explosions = 0;
        room.enemies.explosionHook = [&](int, int, int) { ++explosions; };
        room.tick(room.putPlayer(8, 10));
        EXPECT_EQ(z.aiState(), c.next);
        EXPECT_EQ(explosions, c.explosion ? 1 : 0);
    }
    // Out of range (beyond 7680) the hazard rests.
    HazardRoom far(17);
    EnemyRecord(far.mem, far.hazard).setAiState(3);
    // Within reach, state 3 would have become 6, so finding it unchanged shows that the hazard was
    // not stepped.
    far.tick(far.putPlayer(8, 8, 0, 8000));
    EXPECT_EQ(EnemyRecord(far.mem, far.hazard).aiState(), 3);
}

// If the reset kept the jet count of 2 and the phase of 700, the next run would begin in the
// middle of a cycle. The phase is still 0 after the tick, so a reset does not also advance it.
TEST(TickHazard, AResetClearsTheTaskWordsAndTheTimers) {
    HazardRoom room(17);
    const EnemyRecord z(room.mem, room.hazard);
    const TaskRecord task(room.mem, room.task);
    z.setAiState(6);
    z.setIdleTimer(40);
    task.setWord(1, 2);
    task.setWord(3, 700);
    room.tick(room.putPlayer(8, 10));
    EXPECT_EQ(z.aiState(), 0);
    EXPECT_EQ(task.word(1), 0u) << "the jet count";
    EXPECT_EQ(task.word(3), 0u) << "the phase";
    EXPECT_EQ(z.recoveryTimer(), 0);
    EXPECT_EQ(z.idleTimer(), 1);
}

// The corpses lie 100 to either side of the player, both in reach, and one has health below 0.
// Together they make one hit; the skull raises that hit to 2 points and does not add another.
TEST(ApplyCorpseAcid, OneHitATickWhateverTheNumberOfCorpses) {
    struct Case {
        const char* name;
        std::uint32_t skulls;
        std::int16_t lost;
    } cases[] = {{"one point", 0, 1}, {"two under the Game Over, Man! skull", skullBit(Skull::GameOverMan), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickRoom room;
        room.enemies.skullMask = c.skulls;
        // No tasks are added in this test: corpses are found from their records, so one hurts
        // without being stepped.
        room.place({.kind = kWar, .health = 0}, 8, 8, 100, 0);
        room.place({.kind = kWar, .health = -5}, 8, 8, -100, 0);
        room.tick(room.putPlayer(8, 8), 100);
        EXPECT_EQ(CarriedLoot(room.mem).health(), 100 - c.lost);
        EXPECT_EQ(room.enemies.acidHits, 1u);
    }
}

// The reach depends on the kind: 320 for a WAR, 192 for a LEAPER and 640 for a QUEEN, with the
// limit itself still hurting. Health of 0 makes a corpse; with 1 the same WAR does no harm. Boots
// work as long as their timer runs.
TEST(ApplyCorpseAcid, OnlyNearbyCorpsesOfCreaturesHurt) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::int16_t health, distance, floor;
        std::uint16_t boots;
        bool hurts;
    } cases[] = {
        {"a WAR corpse 320 away", kWar, 0, 320, 0, 0, true},
        {"321 away", kWar, 0, 321, 0, 0, false},
        {"a LEAPER corpse 192 away", kLeaper, 0, 192, 0, 0, true},
        {"a LEAPER corpse 193 away", kLeaper, 0, 193, 0, 0, false},
        {"a QUEEN corpse 640 away", 7, 0, 640, 0, 0, true},
        {"a living WAR", kWar, 1, 100, 0, 0, false},
        {"a SOLDIER corpse is no creature", 12, 0, 100, 0, 0, false},
        {"129 below the player's feet", kWar, 0, 100, -129, 0, false},
        {"boots on", kWar, 0, 100, 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickRoom room;
        const auto corpse = room.place({.kind = c.kind, .health = c.health}, 8, 8, 0, c.distance);
        corpse.setFloorHeight(c.floor);
        room.mem.write16(layout::kCarriedLoot + CarriedLootLayout::kBootsTimer, c.boots);
        room.tick(room.putPlayer(8, 8), 100);
        EXPECT_EQ(room.enemies.acidHits, c.hurts ? 1u : 0u);
    }
}

// The damage pause and the hypo are both running, yet a hit that bypasses armour takes its full 10
// from the health. The second argument is the kind of damage: 5 counts as an acid hit, 3 does not.
TEST(DamagePlayer, BypassingArmourClearsTheTimersAndKeepsTheArmour) {
    TickRoom room;
    const CarriedLoot loot(room.mem);
    loot.setHealth(100);
    loot.setArmour(80);
    room.mem.write16(layout::kDamagePause, 9);
    loot.setWord(CarriedLootLayout::kHypoTimer, 9);
    room.enemies.damagePlayer(10, 5, true);
    EXPECT_EQ(loot.health(), 90);
    EXPECT_EQ(loot.armour(), 80);
    EXPECT_EQ(room.enemies.acidHits, 1u);
    EXPECT_EQ(loot.hypoTimer(), 0);

    room.enemies.damagePlayer(10, 3, false);
    EXPECT_EQ(room.enemies.acidHits, 1u) << "only acid counts";
}

// The enemies stand in one line, 1024 and 2560 away. The shot takes 32 from the nearer, 40 down to
// 8, and goes no further. Attempts during the rest return false and do not count as shots, so the
// total at the end is 2.
TEST(FireAimedShot, HitsTheNearestEnemyInTheConeThenRests6Ticks) {
    TickRoom room;
    const auto near = room.place({.kind = kWar, .health = 40, .bodyHeight = 768}, 8, 10);
    const auto far = room.place({.kind = kWar, .health = 40, .bodyHeight = 768}, 8, 13);
    CarriedLoot(room.mem).setHealth(100);
    const PlayerPosition p = room.putPlayer(8, 8);
    EXPECT_TRUE(room.enemies.fireAimedShot(p, 0, 0, 1.0));
    EXPECT_EQ(near.health(), 8);
    EXPECT_EQ(far.health(), 40);
    EXPECT_EQ(room.enemies.shotsFired, 1u);
    EXPECT_EQ(room.enemies.enemyHits, 1u);
    EXPECT_EQ(room.mem.read16(layout::kNoiseWord), 20);
    // Each round tries first and ticks afterwards, so the sixth try still meets a cooldown of 1
    // and the sixth tick brings it to 0.
    for (int tick = 1; tick <= 6; ++tick) {
        EXPECT_FALSE(room.enemies.fireAimedShot(p, 0, 0, 1.0)) << "tick " << tick;
        room.tick(p);
    }
    near.setAiState(0);  // recovered from the hit, as its state machine would have it
    near.setRecoveryTimer(0);
    EXPECT_TRUE(room.enemies.fireAimedShot(p, 0, 0, 1.0));
    EXPECT_EQ(room.enemies.enemyKills, 1u);
    EXPECT_EQ(room.enemies.shotsFired, 2u);
}

// The cone reaches 8 * ahead / spread to the side, but at least 200. At 1024 ahead, spread 8 gives
// 1024 and takes in 900; spread 10 gives 819 and misses 1100; spread 50 gives 163, raised to 200,
// and misses 250. Yaw 0 looks along +z, so an enemy at -z is behind.
TEST(FireAimedShot, TheConeThePitchAndTheLine) {
    struct Case {
        const char* name;
        std::int16_t dx, dz;
        std::int32_t yaw, pitch;
        double spread;
        bool wall;
        bool hits;
    } cases[] = {
        {"straight ahead", 0, 1024, 0, 0, 1.0, false, true},
        {"behind", 0, -1024, 0, 0, 1.0, false, false},
        {"200 aside is always inside", 200, 1024, 0, 0, 100.0, false, true},
        {"8 units aside per unit ahead over the spread: 900 aside at 1024, spread 8", 900, 1024, 0, 0, 8.0, false, true},
        {"1100 aside at 1024, spread 10", 1100, 1024, 0, 0, 10.0, false, false},
        {"a large spread scale narrows the cone down to 200", 250, 1024, 0, 0, 50.0, false, false},
        {"yaw 1024 turns the view to -x", -1024, 0, 1024, 0, 1.0, false, true},
        {"aimed far over the head", 0, 1024, 0, 600, 1.0, false, false},
        {"a solid cell between", 0, 1536, 0, 0, 1.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickRoom room;
        const auto e = room.place({.kind = kWar, .health = 40, .bodyHeight = 768}, 8, 8, c.dx, c.dz);
        // An enemy 1536 away is three rows on, in row 11, so a solid cell in row 9 lies across the
        // line.
        if (c.wall) room.setCellType(8, 9, 20);
        CarriedLoot(room.mem).setHealth(100);
        EXPECT_EQ(room.enemies.fireAimedShot(room.putPlayer(8, 8), c.yaw, c.pitch, c.spread), c.hits);
        EXPECT_EQ(e.health(), c.hits ? 8 : 40);
    }
}

// For this one step the ally's position is written over the player's words, so the machine attacks
// it as it would the player. All is put back before tick returns, which is why the swap is read
// from the entry log and not from memory.
TEST(TickEnemies, ACreatureAttackingAnAllySeesItAsThePlayer) {
    TickRoom room;
    const auto ally = room.place({.kind = 12, .health = 30}, 6, 8);
    room.enemies.makeHandler(ally.address());
    const auto war = room.place({.kind = kWar, .health = 40}, 8, 8);
    const auto task = room.addTask(war.address(), kRoutineRunEnemyAI);
    const PlayerPosition p = room.putPlayer(13, 8);
    room.tick(p);
    ASSERT_EQ(room.machineRuns(task.address(), false), 1u);
    const auto& run = room.entered.back();
    EXPECT_EQ(run.playerX, ally.x()) << "the ally stands in for the player";
    EXPECT_EQ(run.playerZ, ally.z());
    EXPECT_EQ(run.targetedHandler, ally.address());
    EXPECT_EQ(room.mem.readI16(layout::kPlayerPosition), p.x) << "and the player is put back";
    EXPECT_EQ(room.enemies.targetedHandler, 0u);
    EXPECT_EQ(room.enemies.enemyTarget.at(war.address()), ally.address());
}

// The same step failing with an exception: the player's words and the attacked ally are put
// back on the way out, so no later step can send the player's damage to the ally.
TEST(TickEnemies, AFailingStepAgainstAnAllyStillPutsThePlayerBack) {
    TickRoom room;
    const auto ally = room.place({.kind = 12, .health = 30}, 6, 8);
    room.enemies.makeHandler(ally.address());
    const auto war = room.place({.kind = kWar, .health = 40}, 8, 8);
    room.addTask(war.address(), kRoutineRunEnemyAI);
    // The height of 64 gives the y word something other than 0 to be checked against after the
    // failure.
    const PlayerPosition p = room.putPlayer(13, 8, 0, 0, 64);
    // The entry is logged before the exception is thrown, so the swapped position can still be
    // looked at afterwards.
    room.failOnEntering = kRoutineRunEnemyAI;
    EXPECT_THROW(room.tick(p), std::runtime_error);
    ASSERT_FALSE(room.entered.empty());
    EXPECT_EQ(room.entered.back().targetedHandler, ally.address()) << "the ally stood in when the step failed";
    EXPECT_EQ(room.entered.back().playerX, ally.x());
    EXPECT_EQ(room.mem.readI16(layout::kPlayerPosition), p.x);
    EXPECT_EQ(room.mem.readI16(layout::kPlayerPosition + 2), p.y);
    EXPECT_EQ(room.mem.readI16(layout::kPlayerPosition + 4), p.z);
    EXPECT_EQ(room.enemies.targetedHandler, 0u);
}

// Both tasks carry the routine of a state machine, yet neither is entered, since the tick steps
// allies and the held enemy with its own code. The two stand in one row, 2048 apart with nothing
// between them, so the ally has a target in its first tick.
TEST(TickEnemies, AlliesAndTheHeldEnemyAreSteppedByTheProgram) {
    TickRoom room;
    const auto ally = room.place({.kind = 12, .health = 30}, 4, 4);
    room.enemies.makeHandler(ally.address());
    const auto allyTask = room.addTask(ally.address(), kRoutineRunEnemyAI);
    const auto queen = room.place({.kind = 7, .health = 400}, 8, 4);
    room.enemies.holdEnemy(queen.address());
    queen.setIdleTimer(3);
    const auto queenTask = room.addTask(queen.address(), kRoutineRunQueenAI);
    room.tick(room.putPlayer(8, 12));
    EXPECT_EQ(room.enteredCount(kRoutineRunEnemyAI), 0u);
    EXPECT_EQ(room.enteredCount(kRoutineRunQueenAI), 0u);
    EXPECT_EQ(queen.idleTimer(), 2) << "the held Queen rests";
    EXPECT_EQ(queen.recoveryTimer(), 0xFFFF);
    EXPECT_EQ(room.enemies.handlerShots, 1u) << "the ally's own step: it fires at the Queen in sight";
    (void)allyTask;
    (void)queenTask;
}

// Sequence 9 is set up to report its stop soon after the start. Tick 1 begins the roar; tick 2
// sees it stopped, changes to sequence 8 and sets a rest of 128. In tick 3 the player has no
// health, and the rest counts down to 127 all the same.
TEST(TickEnemies, TheHeldQueenRoarsAtThePlayerInSightThenRests) {
    TickRoom room;
    const auto queen = room.place({.kind = 7, .health = 400}, 8, 4);
    room.enemies.holdEnemy(queen.address());
    room.addTask(queen.address(), kRoutineRunQueenAI);
    room.arena.programs.signalAfterStart(7, 9, kAnimationStopped);
    const PlayerPosition p = room.putPlayer(8, 5);
    room.tick(p);
    EXPECT_EQ(queen.sequenceNumber(), 9) << "the player in range class 0 with a clear line";
    room.tick(p);
    EXPECT_EQ(queen.sequenceNumber(), 8) << "the roar ended";
    EXPECT_EQ(queen.idleTimer(), 128);
    room.tick(p, 0);
    EXPECT_EQ(queen.idleTimer(), 127);
}

// The roar is started by hand, so the sounds do not depend on the player coming into range. An
// event falls on each second step, so six ticks give three sounds; replaying the last event in
// between would give six.
TEST(TickEnemies, TheHeldQueensRoarSoundsOnItsSoundFrames) {
    TickRoom room;
    const auto queen = room.place({.kind = 7, .health = 400}, 8, 4);
    room.enemies.holdEnemy(queen.address());
    room.addTask(queen.address(), kRoutineRunQueenAI);
    room.arena.programs.soundEvent(7, 9, 33);  // a sound event on every second step
    startAnimationSequence(room.mem, queen.address(), 9);
    const PlayerPosition p = room.putPlayer(8, 12);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sounds;
    room.enemies.soundAtObjectHook = [&](std::uint32_t sound, std::uint32_t object) { sounds.push_back({sound, object}); };
    std::vector<int> soundTicks;
    for (int tick = 1; tick <= 6; ++tick) {
        const std::size_t before = sounds.size();
        room.tick(p);
        if (sounds.size() != before) soundTicks.push_back(tick);
    }
    EXPECT_EQ(soundTicks, (std::vector<int>{1, 3, 5})) << "the frames after an event, not the others";
    EXPECT_EQ(sounds.front(), (std::pair<std::uint32_t, std::uint32_t>{33, queen.address()}));
    EXPECT_EQ(queen.sequenceNumber(), 9) << "the roar loops on";
}

// Having a velocity without changing position counts as stuck. The tenth such tick stops the enemy
// and asks for a route: with one it goes to state 3 and an attack timer of 30, without one to
// state 2 and a timer of 0. The count starts again either way.
TEST(TickEnemies, AStuckArenaEnemyLooksForARouteAfter10Ticks) {
    struct Case {
        const char* name;
        bool shutIn;
        std::uint8_t state;
    } cases[] = {{"a route: moving again with a fresh attack timer", false, 3}, {"no route: alerted", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ring of solid cells leaves (2, 2) as an island, so a search from there cannot take
        // its first step.
        TickRoom room(c.shutIn ? LevelBuilder().legend('X', {.type = 20}).grid({
                                     "................", ".XXX............", ".X.X............", ".XXX............",
                                     "................", "................", "................", "................",
                                     "................", "................", "................", "................",
                                     "................", "................", "................", "................"})
                               : LevelBuilder().size(16, 16));
        room.enemies.arenaRules = true;
        const auto war = room.place({.kind = kWar, .health = 40, .aiState = 4}, 2, 2);
        room.addTask(war.address(), kRoutineRunEnemyAI);
        const PlayerPosition p = room.putPlayer(10, 10);
        for (int tick = 1; tick <= 9; ++tick) {
            war.setVelocityX(50);  // it tries to move; the stubbed machine never moves it
            room.tick(p);
        }
        EXPECT_EQ(war.aiState(), 4);
        EXPECT_EQ(room.enemies.stuckTicks[0], 9);
        war.setVelocityX(50);
        war.setMovement(70);
        room.tick(p);
        EXPECT_EQ(war.aiState(), c.state);
        EXPECT_EQ(war.velocityX(), 0);
        EXPECT_EQ(war.movement(), 0);
        EXPECT_EQ(war.attackTimer(), c.shutIn ? 0u : 30u);
        EXPECT_EQ(room.enemies.stuckTicks[0], 0);
        EXPECT_EQ(room.enemies.enemiesMoved, 0u);
    }
}

// The hook runs before the enemy's step and may move the player, and the machine then sees the
// player it chose. The corpse has no task, so it is not asked about. It lies where the first
// player stands and would burn in a single-player tick.
TEST(TickEnemies, InCoopTheRuntimeChoosesThePlayerBeforeEachEnemyStep) {
    TickRoom room;
    const auto war = room.place({.kind = kWar, .health = 40}, 4, 4);
    const auto task = room.addTask(war.address(), kRoutineRunEnemyAI);
    room.place({.kind = kWar, .health = 0}, 12, 12);  // a corpse by the first player
    const PlayerPosition first = room.putPlayer(12, 12);
    const PlayerPosition second{room.centreX(3), 0, room.centreZ(3)};
    std::vector<std::uint32_t> asked;
    room.enemies.targetSelectHook = [&](std::uint32_t enemy) {
        asked.push_back(enemy);
        room.putPlayer(3, 3);  // the second player is current for this enemy
    };
    room.tick(first, 100);
    EXPECT_EQ(asked, std::vector<std::uint32_t>{war.address()});
    ASSERT_EQ(room.machineRuns(task.address(), false), 1u);
    EXPECT_EQ(room.entered.back().playerX, second.x);
    EXPECT_EQ(room.enemies.acidHits, 0u) << "the runtime applies acid itself";
}

// The ally's task is added first, and its step fails on the cell link. The exception leaves tick
// at once, so the war keeps its timer of 5; with the tasks in the other order it would have been
// stepped before the failure.
TEST(TickEnemies, AReadOutsideTheImageEndsTheTickThere) {
    TickRoom room;
    const auto ally = room.place({.kind = 12, .health = 30}, 4, 4);
    room.enemies.makeHandler(ally.address());
    ally.setCell(0x7FFFFFF0);  // a broken cell link
    const auto war = room.place({.kind = kWar, .recoveryTimer = 5}, 8, 8);
    room.addTask(ally.address(), kRoutineRunEnemyAI);
    room.addTask(war.address(), kOtherRoutine);
    EXPECT_EQ(testing::errorOf([&] { room.tick(room.putPlayer(12, 12)); }), "out_of_range");
    EXPECT_EQ(war.recoveryTimer(), 5) << "the tasks after it are not stepped";
    EXPECT_EQ(room.enemies.acidHits, 0u);
}

}  // namespace
}  // namespace morvath

/*
 * Checks the hooks through which the Scene and its components hand decisions to the co-op runtime:
 * sounds, targets, damage, pickups and leaving the level. Most tests build a level with two
 * players, set up memory and positions, call a hook as the game would, and read back the runtime's
 * events, active player, score or state. One player is active at a time and the Scene's components
 * work on that player's data, while the other's is stashed. Tests therefore switch players before
 * they touch or count anything that belongs to one of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "coop/runtime/kelvarin_coop_runtime.h"
#include "coop_level.h"
#include "original/enemies/enemy_record.h"
#include "original/pickups/pickup_record.h"

namespace morvath::coop {
namespace {

using testing::CoopLevel;
namespace layout = original::layout;
using Cue = KelvarinAudio::ReplayCue;

// An enemy of the level at (x, z) with `kind` and `health`.
std::uint32_t enemyAt(CoopLevel& level, std::uint32_t entry, std::int16_t x, std::int16_t z, std::uint8_t kind = 4,
                      std::int16_t health = 40) {
    const std::uint32_t address = level.scene.enemies->spawnEnemy(entry);
    // This is an EXPECT because gtest's ASSERT can only be used in functions that return void. An
    // address of zero means that no enemy was spawned.
    EXPECT_NE(address, 0u);
    const original::EnemyRecord e(level.image(), address);
    e.setX(x);
    e.setZ(z);
    // The kind is written over whatever the placement entry gave, so one entry can serve for any
    // kind a test needs.
    level.image().write8(address + original::EnemyRecordLayout::kKind, kind);
    e.setHealth(health);
    return address;
}

TEST(CoopHooks, TheLevelStartFillsEverySlotAndTheSceneAsksThem) {
    CoopLevel level;
    Scene& sc = level.scene;
    EXPECT_TRUE(sc.soundPlayedHook && sc.pickups.soundHook && sc.logic.soundHook && sc.levelObjects.soundHook);
    EXPECT_TRUE(level.runtime.players[1].pickups.soundHook) << "the waiting player's pickups sound too";
    const KelvarinEnemies& e = *sc.enemies;
    EXPECT_TRUE(e.soundAtObjectHook && e.explosionHook && e.projectileOwnerHook && e.targetSelectHook &&
                e.projectileHitHook && e.dropItemHook);
    EXPECT_TRUE(sc.activateOwnerHook && sc.spawnPickupHook && sc.levelObjects.pickupHook &&
                sc.logic.pickupCommandHook && sc.coopExitHook);

    // The level command's exit asks the co-op rule: the guest stands far away.
    level.place(1, static_cast<std::int16_t>(sc.player.x + 4000), sc.player.z);
    EXPECT_FALSE(sc.tryExitLevel(false));
    EXPECT_EQ(sc.banner.text, L"Both players must reach extraction");

    // Called on the stashed player's own pickups while the host is active, to show that the hook
    // there is not merely filled but reaches the same event queue.
    level.runtime.players[1].pickups.soundHook(7);
    EXPECT_EQ(level.runtime.events.back().sound, 7);
}

TEST(CoopHooks, SoundsQueueForTheGuestUpToSixtyFourAndAlwaysPlayOnTheHost) {
    CoopLevel level;
    auto& rt = level.runtime;
    level.place(1, 300, -700);
    rt.activatePlayer(1);
    // This hook reports a sound the Scene has already played, so it queues an event but adds no
    // cue.
    rt.coopSoundPlayedHook(12, true);
    EXPECT_EQ(rt.events.back(), (CoopEvent{12, 1, 1, 300, -700}));
    EXPECT_TRUE(level.cues.empty()) << "the Scene plays its own sounds";

    // Counting from 1 adds 63 events to the one above, which fills the queue to exactly 64. The
    // guest is active, so they carry its number and place.
    for (int i = 1; i < 64; ++i) level.scene.pickups.soundHook(20);
    ASSERT_EQ(rt.events.size(), 64u);
    EXPECT_EQ(rt.events.back(), (CoopEvent{20, 0, 1, 300, -700}));
    level.scene.pickups.soundHook(21);
    EXPECT_EQ(rt.events.size(), 64u) << "the 65th is dropped";
    EXPECT_EQ(rt.events.back().sound, 20);
    // 63 cues from the loop and one from the dropped sound make 64; the first sound added none. A
    // full queue limits only what the guest is sent.
    ASSERT_EQ(level.cues.size(), 64u);
    EXPECT_EQ(level.cues.back(), (Cue{Cue::kSound, 21, 1.0f, 0.0f})) << "but still plays";
}

TEST(CoopHooks, SoundsOfEnemiesComeFromWhereTheyStandAndExplosionsAreRecorded) {
    CoopLevel level;
    auto& rt = level.runtime;
    level.placeActive(100, 200);
    const original::PlayerControlMemory mem = level.image();
    // 0x3067FF is the pool's last byte and a record takes 208 bytes, so this record starts at
    // 0x306730.
    const std::uint32_t lastEnemy = 0x3067FF - 207;  // the pool's last record
    // Stored as the unsigned word 65486, the position must be read back signed, as -50.
    mem.write16(layout::kEnemyPool, static_cast<std::uint16_t>(-50));
    mem.write16(layout::kEnemyPool + 4, 60);
    mem.write16(lastEnemy, 70);
    mem.write16(lastEnemy + 4, 80);
    struct Case {
        std::uint32_t object;
        std::int32_t x, z;
    } cases[] = {{layout::kEnemyPool, -50, 60}, {lastEnemy, 70, 80}, {0x306800, 100, 200}, {0, 100, 200}};
    // The first and the last record sound from their own positions. 0x306800, one byte past the
    // pool, and 0 are no enemies, so the sound comes from the active player at (100, 200).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        level.scene.enemies->soundAtObjectHook(9, c.object);
        EXPECT_EQ(rt.events.back(), (CoopEvent{9, 0, 0, c.x, c.z}));
        EXPECT_EQ(level.cues.back(), (Cue{Cue::kPositioned, 9, float(c.x), float(c.z)}));
    }

    level.scene.enemies->explosionHook(-30, 40, 900);
    const ExplosionRecord& blast = level.scene.levelObjects.explosions.back();
    // The record keeps all three coordinates, while the event and the cue below carry only x and
    // z. The new record starts at age 0.
    EXPECT_EQ(std::tie(blast.x, blast.y, blast.z, blast.age, blast.blast), std::make_tuple(-30, 40, 900, 0, std::uint8_t{1}));
    EXPECT_EQ(rt.events.back(), (CoopEvent{41, 0, 0, -30, 900}));
    EXPECT_EQ(level.cues.back(), (Cue{Cue::kPositioned, 41, -30.0f, 900.0f}));
}

// Before each attack the enemy picks its player: the one a LEAPER holds, else the nearer one
// that is up; the host on a tie; the active one when both are down.
TEST(CoopHooks, AnEnemyAttacksTheHeldOrTheNearestPlayerWhoIsUp) {
    // Distances are measured from the enemy at x 1000. With the host at 1300 and the guest at 700
    // both are 300 away and the host is taken, although the guest was active. With a LEAPER on the
    // guest, the guest is taken at 2000 away over a host only 10 away.
    struct Case {
        const char* name;
        std::int16_t hostX, guestX;
        std::int16_t hostHealth, guestHealth;
        int heldBy;  // -1: no LEAPER holds anyone
        std::uint32_t active, expected;
    } cases[] = {
        {"host nearer", 1100, 1500, 100, 100, -1, 0, 0},
        {"guest nearer", 1500, 1100, 100, 100, -1, 0, 1},
        {"equal distance: the host", 1300, 700, 100, 100, -1, 1, 0},
        {"a LEAPER on the guest's face", 1010, 3000, 100, 100, 1, 0, 1},
        {"a LEAPER on the host's face", 3000, 1010, 100, 100, 0, 1, 0},
        {"host down", 1000, 3000, 0, 100, -1, 0, 1},
        {"both down: host stays", 1000, 1000, 0, 0, -1, 0, 0},
        {"both down: guest stays", 1000, 1000, 0, 0, -1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoopLevel level;
        auto& rt = level.runtime;
        const std::uint32_t enemy = enemyAt(level, 0, 1000, 500);
        level.place(0, c.hostX, 500, c.hostHealth);
        level.place(1, c.guestX, 500, c.guestHealth);
        if (c.heldBy >= 0) {
            rt.activatePlayer(static_cast<std::uint32_t>(c.heldBy));
            // The latch is part of a player's own state, so it is set while that player is active
            // and then stashed. In both LEAPER cases the other player is active when the target is
            // chosen, so the choice has to look at the stashed state too.
            level.scene.enemies->latchedLeaper = enemy;
            rt.stashPlayer();
        }
        rt.activatePlayer(c.active);
        level.scene.enemies->targetSelectHook(enemy);
        EXPECT_EQ(rt.activePlayer, c.expected);
        // The Scene keeps its own copy of the active player's number, and the two must not drift
        // apart.
        EXPECT_EQ(level.scene.coopActivePlayer, c.expected);
    }
}

// A guest's grenade: the kills it makes are the guest's, and while it acts nobody is hurt.
TEST(CoopHooks, AnOwnedExplosiveScoresItsKillsForItsOwnerAndHurtsNoPlayer) {
    // A kill counts only when health goes from above zero to zero or below: 40 to -3 scores, 0 to
    // -5 does not. Kinds 10 and 15 score nothing even when they die. A Queen is credited to the
    // player who hurt her whether or not she survives, but her 1000 points come only with her
    // death.
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::int16_t before, after;
        std::int64_t score;
        std::uint32_t kills;
        bool queenCredit;
    } cases[] = {
        {"a soldier", 4, 40, 0, 100, 1, false},
        {"an egg", 1, 40, -3, 50, 1, false},
        {"a Queen", 7, 40, 0, 1000, 1, true},
        {"a colonist", 10, 40, 0, 0, 0, false},
        {"no enemy kind", 15, 40, 0, 0, 0, false},
        {"a corpse hit again", 4, 0, -5, 0, 0, false},
        {"a soldier that lives", 4, 40, 5, 0, 0, false},
        {"a Queen that lives", 7, 40, 5, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoopLevel level;
        auto& rt = level.runtime;
        Scene& sc = level.scene;
        const original::PlayerControlMemory mem = level.image();
        const std::uint32_t enemy = enemyAt(level, 0, 2000, 2000, c.kind, c.before);

        // The guest throws a grenade: the enemy component names the guest as its owner.
        rt.activatePlayer(1);
        original::CarriedLoot(mem).setWord(original::CarriedLootLayout::kGrenades, 3);
        ASSERT_TRUE(sc.enemies->launchExplosive(sc.player.x, sc.player.y, sc.player.z, 0, 0, 1, 0, false));
        ASSERT_EQ(rt.projectileOwners.size(), 1u);
        const std::uint32_t grenade = rt.projectileOwners.begin()->first;
        EXPECT_EQ(rt.projectileOwners.begin()->second, 1);
        // Going back to the host makes the later check meaningful: only the hook can have made the
        // guest active.
        rt.activatePlayer(0);

        mem.write8(layout::kCheatFlags, 0x41);
        // The call with true opens the grenade's damage and the call with false closes it. Health
        // is noted at the opening and compared at the closing, so the enemy's health must change
        // between the two calls.
        sc.enemies->projectileHitHook(grenade, true);
        EXPECT_EQ(rt.activePlayer, 1u) << "the owner acts";
        // 0x45 is 0x41 with bit 0x04 added. While that bit is set damagePlayer takes no health;
        // the bits that were already there are kept.
        EXPECT_EQ(mem.read8(layout::kCheatFlags), 0x45);
        const std::int16_t health = original::CarriedLoot(mem).health();
        sc.enemies->damagePlayer(30, 0, false);
        EXPECT_EQ(original::CarriedLoot(mem).health(), health) << "no player takes damage from it";
        original::EnemyRecord(mem, enemy).setHealth(c.after);
        sc.enemies->projectileHitHook(grenade, false);

        // The whole earlier value returns, not just a cleared bit, so a cheat that was on before
        // the grenade stays on.
        EXPECT_EQ(mem.read8(layout::kCheatFlags), 0x41) << "the cheat byte is as it was";
        EXPECT_EQ(sc.coopScore.score, c.score);
        EXPECT_EQ(sc.coopScore.kills[1], c.kills);
        EXPECT_EQ(sc.coopScore.kills[0], 0u);
        EXPECT_EQ(rt.queenDamageCredit.count(enemy), c.queenCredit ? 1u : 0u);
        // The noted health must not outlast the grenade, or the next one would be judged against
        // old values.
        EXPECT_TRUE(rt.enemyHealthBefore.empty());
    }
}

TEST(CoopHooks, AnUnownedProjectileActsAsTheNearestPlayerAndScoresNothing) {
    CoopLevel level;
    auto& rt = level.runtime;
    const original::PlayerControlMemory mem = level.image();
    const std::uint32_t enemy = enemyAt(level, 0, 2000, 2000, 4, 40);
    level.place(0, 1000, 1000);
    level.place(1, 3000, 3000);
    // A projectile whose position slot shows it beside the guest.
    const std::uint32_t projectile = layout::kProjectilePool;
    const std::uint32_t slot = layout::kProjectilePositions;
    // The projectile's first word is the address of its position slot, which holds x at offset 0
    // and z at offset 4. At (2900, 2900) it is 100 from the guest on each axis and 1900 from the
    // host.
    mem.write32(projectile, slot);
    mem.write16(slot, 2900);
    mem.write16(slot + 4, 2900);
    mem.write8(layout::kCheatFlags, 0);

    rt.coopDamageScopeHook(projectile, true);
    EXPECT_EQ(rt.activePlayer, 1u);
    // -1 stands for no owner. The nearest player is made active all the same, but the protection
    // from damage and the scoring are left out.
    EXPECT_EQ(rt.shotOwner, -1);
    EXPECT_EQ(mem.read8(layout::kCheatFlags), 0) << "an enemy's shot hurts as usual";
    // The enemy dies between opening and closing just as in the grenade test, so the empty score
    // shows that the missing owner is what matters.
    original::EnemyRecord(mem, enemy).setHealth(0);
    rt.coopDamageScopeHook(projectile, false);
    EXPECT_EQ(level.scene.coopScore, CoopScore{});
}

TEST(CoopHooks, AQueenActsAsThePlayerWhoLastHurtHerWhileThatPlayerIsUp) {
    CoopLevel level;
    auto& rt = level.runtime;
    rt.queenDamageCredit[0x300000] = 1;
    // This address has no entry in the credit map, so the active player stays as it was.
    rt.coopActivateOwnerHook(0x300D00);
    EXPECT_EQ(rt.activePlayer, 0u) << "no credit: nothing";
    level.scene.activateOwnerHook(0x300000);
    EXPECT_EQ(rt.activePlayer, 1u);
    rt.activatePlayer(0);
    // Zero health puts the guest down. The credit for the Queen remains in the map but is passed
    // over.
    level.place(1, 0, 0, 0);
    rt.coopActivateOwnerHook(0x300000);
    EXPECT_EQ(rt.activePlayer, 0u) << "a down owner is not made active";
}

// Pickups that play creates appear in both worlds with one tag, each world judging its own
// limit and cells.
TEST(CoopHooks, APlacedPickupAppearsInEachWorldThatHasRoomForIt) {
    CoopLevel level;
    auto& rt = level.runtime;
    Scene& sc = level.scene;
    const original::PlayerControlMemory mem = level.image();
    const std::vector<std::uint32_t> start = sc.pickups.activePickups();
    // The record holds the address of its cell, and cells are 16 bytes apart, so an address 32
    // bytes past the table's start is cell 2.
    const std::uint32_t occupiedCell =
        (mem.read32(start.front() + original::PickupRecordLayout::kCell) - mem.read32(layout::kGridCellTable)) / 16;
    // The guest takes the pickup on that cell: in its world the cell is free.
    rt.activatePlayer(1);
    const original::PickupRecordView p(mem, start.front());
    // Ticking at the pickup's own position collects it in the guest's world only. From here the
    // guest has one pickup fewer than the host, and the limit case depends on that difference.
    sc.pickups.tick(p.x(), p.y(), p.z());
    ASSERT_EQ(sc.pickups.activePickups().size(), start.size() - 1);
    rt.activatePlayer(0);

    const auto counts = [&] {
        std::array<std::size_t, 2> n{};
        for (std::uint32_t q = 0; q < 2; ++q) {
            // The list of active pickups is that of the active player's world, so each count needs
            // a switch, and the host is put back at the end.
            rt.activatePlayer(q);
            n[q] = sc.pickups.activePickups().size();
        }
        rt.activatePlayer(0);
        return n;
    };
    // Column 2 of row 2, with the grid's width in cells to a row.
    const std::uint32_t freeCell = 2 + 2 * sc.grid.width;
    // The cases build on each other and must run in this order. With 4 pickups at the start, the
    // first case brings the host to 5 and the guest from 3 to 4, and the second adds none. A limit
    // of 5 then stops the host but lets the guest have one more.
    struct Case {
        const char* name;
        std::uint32_t cell, limit;
        std::array<std::size_t, 2> added;
    } cases[] = {
        {"a free cell", freeCell, 128, {1, 1}},
        {"the same cell again", freeCell, 128, {0, 0}},
        {"at the host's limit (5 against the guest's 4)", freeCell + 1, static_cast<std::uint32_t>(start.size() + 1),
         {0, 1}},
        {"a cell only the host's world fills", occupiedCell, 128, {0, 1}},
    };
    std::uint32_t tag = 128;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = counts();
        sc.spawnPickupHook(original::pickup_kind::kPistolClip, 10, 0, c.cell, c.limit);
        // The tag advances once for each call, even when neither world has room: 129 after the
        // first case, 132 after the fourth. Both worlds share that one tag.
        EXPECT_EQ(rt.nextPickupTag, ++tag);
        const auto after = counts();
        EXPECT_EQ(after[0] - before[0], c.added[0]);
        EXPECT_EQ(after[1] - before[1], c.added[1]);
    }
    std::size_t tagged = 0;
    for (std::uint32_t q = 0; q < 2; ++q) {
        for (const auto& [address, t] : rt.players[q].pickupTags) tagged += t == 129 ? 1 : 0;
    }
    EXPECT_EQ(tagged, 2u) << "the first made pickup carries tag 129 in both worlds";
}

TEST(CoopHooks, InDirovRavoderNothingMakesPickups) {
    struct Case {
        const char* name;
        bool queensRevenge;
        std::size_t added;
    } cases[] = {{"campaign", false, 1}, {"Dirov'i Ravoder", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoopLevel level;
        Scene& sc = level.scene;
        sc.survival.runActive = c.queensRevenge;
        sc.survival.pack.mode = c.queensRevenge ? "queens-revenge" : "survival";
        const std::size_t before = sc.pickups.activePickups().size();
        // A level command's placement: entry 0 with a limit of 1, in each player's table.
        const original::PlayerControlMemory mem = level.image();
        for (std::uint32_t p = 0; p < 2; ++p) {
            level.runtime.activatePlayer(p);
            // The table's address is read again for each player, because the placement entry
            // changed here belongs to the active player's data. A cleared counter and a limit of 1
            // leave room for exactly one pickup.
            const std::uint32_t entry = mem.read32(original::PickupPoolLayout::kPlacementTable);
            mem.write8(entry + original::PickupPlacementLayout::kCounter, 0);
            mem.write8(entry + original::PickupPlacementLayout::kLimit, 1);
        }
        level.runtime.activatePlayer(0);
        sc.logic.pickupCommandHook(1, 0);
        EXPECT_EQ(sc.pickups.activePickups().size(), before + c.added);
        level.runtime.activatePlayer(1);
        EXPECT_EQ(sc.pickups.activePickups().size(), before + c.added);
        level.runtime.activatePlayer(0);
        if (c.queensRevenge) {
            // Neither a broken crate nor a dying enemy runs anything in either world.
            sc.levelObjects.pickupHook(layout::kObjectTable, 0);
            sc.enemies->dropItemHook(enemyAt(level, 0, 1000, 1000));
            // The counter is still at its starting value, so all three hooks turned back before a
            // tag was given out, not merely before a pickup was placed.
            EXPECT_EQ(level.runtime.nextPickupTag, 128u);
            EXPECT_EQ(sc.pickups.activePickups().size(), before);
        }
    }
}

// The limit is a straight-line distance, with 2048 itself allowed. Across both axes, 1448 and 1448
// give 4193408, below 2048 squared, which is 4194304; 1449 and 1448 give 4196305, just above it.
// Being close is not enough when either player is down.
TEST(CoopHooks, TheLevelEndsOnlyWhenBothPlayersReachTheExitTogether) {
    struct Case {
        const char* name;
        std::int16_t dx, dz;
        std::int16_t hostHealth, guestHealth;
        bool leaves;
    } cases[] = {
        {"2048 apart", 2048, 0, 100, 100, true},
        {"2049 apart", 2049, 0, 100, 100, false},
        {"2047.7 apart across", 1448, 1448, 100, 100, true},
        {"2048.4 apart across", 1449, 1448, 100, 100, false},
        {"side by side, host down", 0, 0, 0, 100, false},
        {"side by side, guest down", 0, 0, 100, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoopLevel level;
        auto& rt = level.runtime;
        Scene& sc = level.scene;
        level.place(0, 1000, 1000, c.hostHealth);
        level.place(1, static_cast<std::int16_t>(1000 + c.dx), static_cast<std::int16_t>(1000 + c.dz), c.guestHealth);
        // Cleared so that the text and the countdown checked below can only come from this call.
        sc.banner = {};
        EXPECT_EQ(sc.coopExitHook(false), c.leaves);
        if (c.leaves) {
            EXPECT_EQ(rt.state, kCoopStateLevelEnd);
            EXPECT_TRUE(sc.exitFadeActive);
            EXPECT_EQ(sc.exitFadeCounter, 0u);
            EXPECT_EQ(rt.sinceSnapshotSent, 1.0);
            EXPECT_EQ(rt.objectivesMet, sc.mission.objectivesMet());
        } else {
            EXPECT_EQ(rt.state, kCoopStatePlaying);
            EXPECT_FALSE(sc.exitFadeActive);
            EXPECT_EQ(sc.banner.text, L"Both players must reach extraction");
            EXPECT_EQ(sc.banner.countdown, 60u);
        }
    }
}

TEST(CoopHooks, ARunOutCountdownEndsTheLevelWhereverThePlayersStand) {
    CoopLevel level;
    auto& rt = level.runtime;
    // Far away and down, the guest fails both conditions of the ordinary exit, so only the true
    // argument can end the level.
    level.place(1, 20000, 20000, 0);
    level.scene.mission.levelFinished = 1;
    EXPECT_TRUE(level.scene.coopExitHook(true));
    EXPECT_EQ(rt.state, kCoopStateLevelEnd);
    // The hook uses up the finished mark, so the same run-out countdown is not left standing.
    EXPECT_EQ(level.scene.mission.levelFinished, 0);
    EXPECT_TRUE(level.scene.exitFadeActive);

    // Outside play the exit command changes nothing.
    rt.state = 1;
    // The first half switched the fade on; without this reset the check below could not tell
    // whether the second call had done so.
    level.scene.exitFadeActive = false;
    EXPECT_TRUE(level.scene.coopExitHook(false));
    EXPECT_EQ(rt.state, 1u);
    EXPECT_FALSE(level.scene.exitFadeActive);
}

TEST(CoopHooks, AStepPlayerIsMadeActiveAgainAfterTheWorldPasses) {
    CoopLevel level;
    // The result is a callable that remembers player 1 and can be used more than once: here it
    // brings the guest back again after the host was made active in between.
    const auto reactivate = level.runtime.reactivateStepPlayer(1);
    reactivate();
    EXPECT_EQ(level.runtime.activePlayer, 1u);
    level.runtime.activatePlayer(0);
    reactivate();
    EXPECT_EQ(level.scene.coopActivePlayer, 1u);
}

}  // namespace
}  // namespace morvath::coop

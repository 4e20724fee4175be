// The host's step: both players stepped on the one world, the guest's stale input, deaths and the
// team score, respawns beside the teammate, Survival lives, overrun and victory, the level's end
// with its results, and the ID tags both worlds share.
#include <gtest/gtest.h>

#include "coop_level.h"
#include "fixtures/error_of.h"
#include "fixtures/mission_image.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"
#include "original/projectiles/projectile_record.h"

namespace morvath::coop {
namespace {

using morvath::testing::errorOf;
using testing::CoopLevel;
using testing::CoopLevelOptions;
namespace layout = original::layout;
using Loot = original::CarriedLootLayout;

// A running co-op level with no enemies in it, so nothing but the test touches the players.
struct QuietLevel : CoopLevel {
    // Marks the run as running by hand and gives the clock and the guest's last input the same
    // time, so the guest's input starts 0 ms old and counts as fresh.
    explicit QuietLevel(const CoopLevelOptions& options = {}) : CoopLevel(options) {
        for (const std::uint32_t enemy : scene.enemies->activeEnemyList()) scene.enemies->despawnEnemy(enemy);
        runtime.runActive = true;
        clock.set(10000);
        runtime.lastGuestInputTime = 10000;
    }

    // The players go down in the next host step: their own health is 0, the location table
    // still shows them up.
    void fallInNextStep(std::initializer_list<std::uint32_t> fallers) {
        // Two passes, because each down() switches the active player and may refresh the table
        // again. Only after the last switch is the health in the table set back to 100, so the
        // next step finds a player who was up a moment ago and now has none.
        for (const std::uint32_t p : fallers) down(p);
        for (const std::uint32_t p : fallers) scene.coopPlayers[p].health = 100;
    }
    // Keeps the player where it stands and takes away its health both in its own loot and in the
    // location table. The host step therefore sees a player already down and counts no new death,
    // unlike after fallInNextStep().
    void down(std::uint32_t p) {
        const CoopPlayerLocation where = scene.coopPlayers[p];
        place(p, where.x, where.z, 0);
    }
    // Runs host steps with an idle host input. The manual clock does not move between them, so the
    // guest's input keeps the same age however many steps are run.
    void steps(int n) {
        for (int i = 0; i < n; ++i) runtime.hostTick({});
    }
    // A view of the carried loot in the Scene's image, which belongs to the active player. Call
    // activatePlayer(p) first to read or change player p's.
    original::CarriedLoot loot() { return original::CarriedLoot(image()); }
};

TEST(CoopHostTick, AGuestWhoseInputsStopStandsStillAfter400MillisecondsButKeepsItsView) {
    QuietLevel level;
    KelvarinCoopRuntime& rt = level.runtime;
    level.place(1, static_cast<std::int16_t>(level.scene.player.x + 1024),
                static_cast<std::int16_t>(level.scene.player.z + 1024));
    const auto guestAt = [&] { return std::pair(level.scene.coopPlayers[1].x, level.scene.coopPlayers[1].z); };

    // Full forward speed, so if the input were still obeyed, five steps would show a change of
    // position.
    rt.guestInput.move = 1000;
    rt.guestInput.yaw = 512;
    // 10401 - 10000 = 401 ms, the first whole millisecond past the limit.
    level.clock.set(10401);
    const auto before = guestAt();
    level.steps(5);
    EXPECT_EQ(guestAt(), before) << "401 ms old: the guest does not move";
    EXPECT_EQ(level.scene.coopPlayers[1].yaw, 512u) << "its view still turns";

    // The same input counts again at 10401 - 10001 = 400 ms, so the limit itself is still fresh
    // and the guest walks.
    rt.lastGuestInputTime = 10001;  // exactly 400 ms old
    level.steps(5);
    EXPECT_NE(guestAt(), before);
}

TEST(CoopHostTick, BothPlayersStepButTheWorldAdvancesOnce) {
    QuietLevel level;
    const std::uint32_t start = level.scene.worldTickCounter;
    level.steps(3);
    // Three host steps step two players each, yet the counter rises by 3 and not by 6: one
    // player's step carries the world and the other's leaves it alone.
    EXPECT_EQ(level.scene.worldTickCounter, start + 3);
    EXPECT_FALSE(level.scene.playerStepHook) << "the step's hook goes with the step";
    EXPECT_FALSE(level.scene.coopPlayerStepInProgress);
    // Code after the step relies on player 0 being the active one again, whoever was stepped last.
    EXPECT_EQ(level.runtime.activePlayer, 0u);

    // The host is down before the step begins, so the counter can only advance through the guest:
    // 3 more steps make start + 6.
    level.down(0);
    level.steps(3);
    EXPECT_EQ(level.scene.worldTickCounter, start + 6) << "with the host down the guest's step advances it";
}

TEST(CoopHostTick, ADeathCostsAHundredAndTheScoreStopsAtZero) {
    QuietLevel level;
    // Less than the cost of a death: 40 - 100 would be -60, and the team score is held at 0.
    level.scene.coopScore.score = 40;
    level.fallInNextStep({1});
    level.steps(1);
    EXPECT_EQ(level.scene.coopScore.score, 0);
    EXPECT_EQ(level.scene.coopScore.deaths, (std::array<std::uint32_t, 2>{0, 1}));
    level.steps(5);
    EXPECT_EQ(level.scene.coopScore.deaths[1], 1u) << "a down player dies once";
    // The counter starts in the step of the fall itself: 1 for that step and 5 for the quiet ones
    // after it.
    EXPECT_EQ(level.scene.coopDownCounter, 6u);
}

TEST(CoopHostTick, ADownPlayerRespawnsBesideTheTeammateAfterSixtyQuietSteps) {
    QuietLevel level;
    KelvarinCoopRuntime& rt = level.runtime;
    // Moves the host away from the start, so a guest who came back at the level's start could not
    // be mistaken for one who came back beside the host.
    level.placeActive(static_cast<std::int16_t>(level.scene.player.x + 2560),
                      static_cast<std::int16_t>(level.scene.player.z + 3072));
    // Gives the guest armour and a lit lamp while it is the active player, so the test can see the
    // respawn take both away. Switching back to player 0 afterwards puts the changed loot away
    // with the guest.
    rt.activatePlayer(1);
    level.loot().setArmour(50);
    level.loot().setFlags(level.loot().flags() | Loot::kShoulderLampOn);
    rt.activatePlayer(0);
    level.fallInNextStep({1});

    // The step of the fall counts as the first of the sixty, so after 59 the guest is still down
    // and the next one brings it back.
    level.steps(59);
    EXPECT_EQ(level.scene.coopPlayers[1].health, 0u);
    level.steps(1);
    // Both entries are copied before the guest is made active below, so the comparisons use the
    // state the host step left behind.
    const CoopPlayerLocation host = level.scene.coopPlayers[0];
    const CoopPlayerLocation guest = level.scene.coopPlayers[1];
    EXPECT_EQ(guest.health, 100u);
    EXPECT_EQ(guest.armour, 0u);
    EXPECT_EQ(guest.x, host.x);
    EXPECT_EQ(guest.z, host.z);
    EXPECT_EQ(level.scene.coopDownCounter, 0u);
    EXPECT_EQ(rt.players[1].messageText, L"Respawned beside teammate");
    EXPECT_EQ(rt.players[1].messageFrames, 90u);

    // The hypo timer, the lamp flag and the cell are read from the active player, so the guest has
    // to be in the Scene for the next checks.
    rt.activatePlayer(1);
    EXPECT_EQ(level.loot().hypoTimer(), 90) << "protected for 90 steps";
    EXPECT_EQ(level.loot().flags() & Loot::kShoulderLampOn, 0);
    const auto& grid = level.scene.grid;
    // The respawn must also move the guest's grid cell, not just its coordinates. Cells are 512
    // units wide (shift by 9): offset coordinates x 1100 and z 2600 give column 2 and row 5, so
    // cell 5 * width + 2.
    EXPECT_EQ(level.scene.player.cellIndex,
              ((static_cast<std::uint32_t>(host.z + level.scene.player.offsetZ) >> 9) * grid.width) +
                  (static_cast<std::uint32_t>(host.x + level.scene.player.offsetX) >> 9));
    EXPECT_EQ(level.scene.coopScore.deaths[1], 1u);
}

TEST(CoopHostTick, ALivingEnemyNearTheTeammateHoldsTheRespawnBackButAColonistDoesNot) {
    CoopLevel level;  // its enemies stand at the start
    KelvarinCoopRuntime& rt = level.runtime;
    rt.runActive = true;
    level.clock.set(10000);
    rt.lastGuestInputTime = 10000;
    original::PlayerControlMemory mem = level.image();
    // The flag is added to those already set, so other cheats in the byte stay as they are.
    mem.write8(layout::kCheatFlags, mem.read8(layout::kCheatFlags) | layout::kCheatNoDamage);  // nobody gets hurt
    // Taken once at the start, so the same enemies that hold the respawn back are the ones turned
    // into colonists later.
    const std::vector<std::uint32_t> enemies = level.scene.enemies->activeEnemyList();
    ASSERT_FALSE(enemies.empty());
    const CoopPlayerLocation where = level.scene.coopPlayers[1];
    level.place(1, where.x, where.z, 0);

    // Ten steps more than a respawn needs when nothing is near, so a guest still down was held
    // back and is not merely waiting.
    for (int i = 0; i < 70; ++i) rt.hostTick({});
    EXPECT_EQ(level.scene.coopPlayers[1].health, 0u) << "the enemies at the start are near the host";

    // Changes the kind and leaves the enemies alive where they are, so the kind alone decides
    // whether they count as a threat.
    for (const std::uint32_t enemy : enemies) original::EnemyRecord(mem, enemy).setKind(10);
    // A full sixty steps, enough even if the wait begins anew once the threat is gone.
    for (int i = 0; i < 60; ++i) rt.hostTick({});
    EXPECT_EQ(level.scene.coopPlayers[1].health, 100u) << "colonists are no threat";
}

TEST(CoopHostTick, ACampaignRunWithBothPlayersDownGoesBackToTheLobby) {
    QuietLevel level;
    // With both down there is no teammate to come back beside, so the run ends in this very step
    // instead of after sixty.
    level.fallInNextStep({0, 1});
    level.steps(1);
    EXPECT_EQ(level.runtime.state, kCoopStateLobby);
    EXPECT_FALSE(level.runtime.runActive);
    EXPECT_EQ(level.scene.menu.screen, "coop-lobby");
    EXPECT_EQ(level.scene.coopScore.deaths, (std::array<std::uint32_t, 2>{1, 1}));
    // A campaign run ends without a call to the Survival game mode.
    EXPECT_TRUE(level.modes.calls.empty());
}

// A co-op Survival run as far as the host tick sees it: running, between waves.
struct SurvivalLevel : QuietLevel {
    // The mode goes to the base constructor because beginLevel runs there and reads it. The
    // Survival state is filled in afterwards, on top of the loaded level.
    explicit SurvivalLevel(std::uint32_t mode = 1) : QuietLevel(options(mode)) {
        SurvivalState& run = scene.survival;
        run.runActive = true;
        run.pack.mode = mode == 2 ? "queens-revenge" : "survival";
        run.lives = 5;
        // The recording double just notes the call, so the hook ends the run in the Scene as the
        // host tick expects to find it afterwards.
        modes.onFinishSurvivalRun = [this](bool) { scene.survival.runActive = false; };
    }
    // Static, because it is called for the base's argument before there is an object to call it
    // on.
    static CoopLevelOptions options(std::uint32_t mode) {
        CoopLevelOptions o;
        o.runMode = mode;
        return o;
    }
};

TEST(CoopHostTickSurvival, EachRespawnCostsALifeAndTheLastLifeNone) {
    struct Case {
        const char* name;
        std::uint32_t mode;
        std::int32_t lives;
        bool respawns;
    } cases[] = {
        {"three lives", 1, 3, true},
        {"two lives", 1, 2, true},
        {"the last life", 1, 1, false},
        {"Dirov'i Ravoder", 2, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurvivalLevel level(c.mode);
        level.scene.survival.lives = c.lives;
        level.fallInNextStep({1});
        // Exactly as long as a respawn takes. With 3 lives the guest is back and 2 are left; with
        // 1 it stays down and keeps the 1; in mode 2 it stays down even with 5.
        level.steps(60);
        EXPECT_EQ(level.scene.coopPlayers[1].present(), c.respawns);
        EXPECT_EQ(level.scene.survival.lives, c.respawns ? c.lives - 1 : c.lives);
        EXPECT_EQ(level.scene.survival.deaths, 1u);
        // The host is still up in each case, so a guest who cannot come back does not end the run.
        EXPECT_TRUE(level.scene.survival.runActive);
        EXPECT_EQ(level.runtime.state, kCoopStatePlaying);
    }
}

TEST(CoopHostTickSurvival, BothDownIsAnOverrunThatEndsTheRunAsLost) {
    SurvivalLevel level;
    level.fallInNextStep({0, 1});
    level.steps(1);
    // The 0 is the "won" argument: an overrun is reported as a lost run.
    EXPECT_EQ(level.modes.calls.back(), "finishSurvivalRun 0");
    EXPECT_EQ(level.runtime.state, kCoopStateLobby);
    EXPECT_EQ(level.scene.menu.screen, "coop-lobby");
    // The lobby stands on level 111 again, not on the arena.
    EXPECT_EQ(level.scene.levelPath, fixtures::gameLevelPath(level.root, "111"));
    EXPECT_EQ(level.scene.survival.deaths, 0u) << "the run's state is reset with the lobby";
}

TEST(CoopHostTickSurvival, TheOpeningPauseRunsOnlyTheRules) {
    SurvivalLevel level;
    int recorded = 0;
    level.runtime.recordReplayStep = [&] { ++recorded; };
    level.scene.survival.startFade = 3;
    level.runtime.guestInput.move = 1000;
    const std::uint32_t world = level.scene.worldTickCounter;
    level.steps(2);
    // The fade goes down by one a step, 3 to 1 in two steps, so the pause is not over yet when the
    // world counter is compared.
    EXPECT_EQ(level.scene.survival.startFade, 1u);
    EXPECT_EQ(level.scene.worldTickCounter, world) << "nobody steps";
    // The replay records the paused steps too, although no player moves in them.
    EXPECT_EQ(recorded, 2);
}

TEST(CoopHostTickSurvival, AWonRunShowsCoopResultsWithTheVictoryHeader) {
    SurvivalLevel level;
    int finished = 0;
    level.runtime.finishReplayRecording = [&] { ++finished; };
    level.scene.coopScore.score = 700;
    level.scene.survival.runEnding = true;
    // Two steps to go: the first leaves the run playing, the second ends it.
    level.scene.survival.runEndCountdown = 2;
    level.scene.menu.menuOpen = true;  // the pause menu over the run: the rules run all the same
    level.steps(1);
    EXPECT_EQ(level.runtime.state, kCoopStatePlaying);
    EXPECT_TRUE(level.scene.menu.menuOpen) << "put back while the run goes on";
    // Closed by hand, so that the open menu found at the end must come from the results screen.
    level.scene.menu.menuOpen = false;
    level.steps(1);
    EXPECT_EQ(level.modes.calls.back(), "finishSurvivalRun 1");
    EXPECT_EQ(level.runtime.state, kCoopStateFinal);
    EXPECT_TRUE(level.runtime.runFinished);
    EXPECT_EQ(finished, 1);
    const Menu& menu = level.scene.menu;
    EXPECT_EQ(menu.screen, "coop-results");
    EXPECT_TRUE(menu.menuOpen && menu.gameInProgress && menu.coopCampaignOver && menu.coopHost);
    EXPECT_TRUE(menu.coopScoresText.starts_with(L"Survival victory\nTEAM SCORE: 700\n"));
}

TEST(CoopHostTick, TheExitFadeEndsOnItsTwentyFifthStepWithTheResults) {
    struct Case {
        const char* name;
        std::uint32_t missionIndex;
        bool met;
        std::uint32_t threshold;
    } cases[] = {
        {"mission 11, objectives met", 11, true, 16},
        {"mission 12, not met", 12, false, 26},
        {"mission 21, met", 21, true, 26},
        {"mission 22, met", 22, true, 46},
    };
    // The pass threshold depends on the mission index alone: 16 at 11, 26 at 12 and 21, 46 at 22.
    // One tag of two is 50 %, enough for each of these; none of two is below them all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietLevel level;
        KelvarinCoopRuntime& rt = level.runtime;
        int finished = 0;
        rt.finishReplayRecording = [&] { ++finished; };
        Scene& sc = level.scene;
        sc.mission.missionIndex = c.missionIndex;
        sc.mission.objectiveKinds = {Mission::kIdTagKind};
        // ID tags: 0 or 1 of 2 found, 0 % or 50 %.
        fixtures::MissionImage::setObjective(level.image(), Mission::kIdTagKind, c.met ? 1 : 0, 2);
        // A score other than 0 shows that meeting the objectives adds 1000 to it (5 + 1000 = 1005)
        // and that missing them leaves it alone.
        sc.coopScore.score = 5;
        ASSERT_TRUE(rt.coopExtractionHook(true));
        ASSERT_EQ(rt.state, kCoopStateLevelEnd);

        // One step short of the end: the fade counts up once a step and the level still waits at
        // 24.
        level.steps(24);
        EXPECT_EQ(rt.state, kCoopStateLevelEnd);
        EXPECT_EQ(sc.exitFadeCounter, 24u);
        EXPECT_EQ(finished, 0);
        level.steps(1);
        EXPECT_EQ(rt.state, kCoopStateResults);
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(sc.exitFadeActive);
        EXPECT_EQ(sc.mission.levelFinished, 1);
        EXPECT_EQ(rt.objectivesMet, c.met);
        EXPECT_EQ(sc.coopScore.score, c.met ? 1005 : 5);
        EXPECT_EQ(sc.menu.screen, "results");
        EXPECT_EQ(sc.menu.passThreshold, c.threshold);
        EXPECT_EQ(sc.menu.missionPassed, c.met);
        EXPECT_TRUE(sc.menu.coopActive && sc.menu.coopHost);
    }
}

TEST(CoopHostTick, AnIdTagInBothWorldsCountsOnceWhoeverTakesIt) {
    QuietLevel level;
    KelvarinCoopRuntime& rt = level.runtime;
    constexpr std::uint8_t kIdTag = 15;
    rt.testSpawnPersonalTag(0, kIdTag, 1);
    const original::PlayerControlMemory mem = level.image();
    // Where the tag lies in player p's world.
    const auto tagOf = [&](std::uint32_t p) {
        // Finds the record by the newest pickup tag number, the one the spawn above was given. 0
        // stands for no such pickup.
        for (const auto& [address, tag] : rt.players[p].pickupTags) {
            if (tag == rt.nextPickupTag) return address;
        }
        return std::uint32_t{0};
    };
    const std::uint32_t tag = tagOf(0);
    ASSERT_NE(tag, 0u);
    ASSERT_EQ(tagOf(1), tag) << "the same record in both worlds";
    // The height table has two bytes for each pickup kind, so kind 15 is found 30 bytes in.
    mem.write16(original::PickupPoolLayout::kKindHeights + 2 * kIdTag, 0);  // it rests on the floor, in reach
    // Read before anyone takes the tag, since the guest is sent to the same spot after the host's
    // pickup.
    const auto x = mem.readI16(tag + original::PickupRecordLayout::kX);
    const auto z = mem.readI16(tag + original::PickupRecordLayout::kZ);

    level.placeActive(x, z);
    level.steps(1);
    EXPECT_EQ(level.scene.coopScore.pickups[0], 1u);
    EXPECT_EQ(level.scene.coopScore.score, 10);
    EXPECT_EQ(mem.read16(layout::kCarriedLoot + Loot::kIdentityTags), 1);

    // The host's pickup does not remove the tag from the guest's world. The guest takes it too and
    // earns its own 10 points, but the number of tags carried stays at 1.
    level.place(1, x, z);
    level.steps(1);
    EXPECT_EQ(level.scene.coopScore.pickups[1], 1u);
    EXPECT_EQ(level.scene.coopScore.score, 20);
    rt.activatePlayer(1);
    EXPECT_EQ(mem.read16(layout::kCarriedLoot + Loot::kIdentityTags), 1) << "still one tag";
}

TEST(CoopProjectileList, IsReadToItsEndAndRefusedPast256) {
    original::MappedGameData data;
    const original::PlayerControlMemory mem = data.view();
    constexpr std::uint32_t kFirst = layout::kProjectilePool;
    constexpr std::uint32_t kNext = original::ProjectileRecordLayout::kNext;
    EXPECT_TRUE(listCoopProjectiles(mem).empty());

    mem.write32(layout::kProjectileActiveHead, kFirst);
    // Chains 256 neighbouring records, the most the list may hold, and ends the last one with a
    // next link of 0.
    for (std::uint32_t i = 0; i < 256; ++i) {
        const std::uint32_t at = kFirst + i * original::ProjectileRecordLayout::kSize;
        mem.write32(at + kNext, i == 255 ? 0 : at + original::ProjectileRecordLayout::kSize);
    }
    EXPECT_EQ(listCoopProjectiles(mem).size(), 256u);
    // Joins the last record to the first. The walk has no end now, so the limit of 256 is what
    // stops it.
    mem.write32(kFirst + 255 * original::ProjectileRecordLayout::kSize + kNext, kFirst);
    EXPECT_EQ(errorOf([&] { listCoopProjectiles(mem); }), "Too many co-op projectiles") << "a loop";
    mem.write32(layout::kProjectileActiveHead, 0x7FFFFE);
    EXPECT_THROW(listCoopProjectiles(mem), std::out_of_range) << "a link outside the image";
}

}  // namespace
}  // namespace morvath::coop

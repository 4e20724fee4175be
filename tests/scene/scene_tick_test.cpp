/*
 * Drives Scene::tick on a loaded level and checks movement, footsteps, damage, exits, the game
 * modes and throws. The fixture installs synthetic game data, loads level 111 and connects
 * recording doubles, so a change of level or menu shows up as a logged call instead of taking
 * place. State lives both in the Scene's fields and in its memory image, and the tests write to
 * whichever side the tick reads. Table tests run their cases on one Scene, so a case must set
 * again what an earlier one may have changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "enemies/weapons/weapon_table.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/object_record.h"
#include "original/runtime/routine_ids.h"
#include "original/player/carried_loot.h"
#include "platform/audio/scripted_audio_device.h"
#include "scene/scene.h"

namespace morvath {
namespace {

namespace layout = original::layout;

// A Scene with level 111 of the synthetic installation loaded, and a log of the sounds it plays.
class SceneTick : public ::testing::Test {
protected:
    SceneTick() {
        fixtures::writeGameData(root);
        SceneServices services{&render, &menus, &modes, [] {
                                   return std::make_unique<KelvarinAudio>(
                                       std::make_unique<plat::ScriptedAudioDevice>(plat::AudioDeviceScript{}));
                               }};
        scene = std::make_unique<Scene>(ScenePlatform{}, services);
        scene->root = root.path();
        scene->levelPath = fixtures::gameLevelPath(root, "111");
        scene->load(false);
        // The hook can only be attached after load(), because the audio engine does not exist
        // before the first load.
        scene->audio->cueHook = [this](const KelvarinAudio::ReplayCue& cue) { sounds.push_back(cue.slot); };
        scene->mission.briefShowing = 0;
    }

    // Puts the player on the centre of a cell, facing `yaw`.
    void placePlayer(int column, int row, std::int32_t yaw) {
        Scene& s = *scene;
        // The whole grid copy is written back to the image at the end, so it must be fresh first.
        // With a stale copy, a cell type set through setCellType would be overwritten.
        s.refreshGridCopy();
        // The lookup can return null, in which case there is no old cell to free. The new cell is
        // not marked as occupied here.
        if (original::GridCell* old = s.grid.cellAtIndex(s.player.cellIndex)) old->occupant = 0;
        // Offsets turn a grid position into a world position: column 3 has its centre at 3 × 512 +
        // 256 = 1792 before the offset is taken away.
        s.player.x = static_cast<std::int16_t>(column * 512 + 256 - s.player.offsetX);
        s.player.z = static_cast<std::int16_t>(row * 512 + 256 - s.player.offsetZ);
        s.player.cellIndex = static_cast<std::uint32_t>(row * s.grid.width + column);
        s.playerYaw = yaw;
        const std::uint32_t table = s.image().read32(layout::kGridCellTable);
        original::writeGridCells(s.image(), table, s.gridCells);
    }
    void setCellType(int column, int row, std::uint8_t type) {
        // Cell records are 16 bytes apart in row-major order, starting at the address stored in
        // the image. Only the image changes here; the Scene's grid copy follows at its next
        // refresh, so call this before placePlayer.
        const std::uint32_t table = scene->image().read32(layout::kGridCellTable);
        scene->image().write8(table + 16 * (row * scene->grid.width + column) + original::GridCellLayout::kType, type);
    }
    std::vector<int> ticksOf(std::uint32_t sound) const {
        std::vector<int> out;
        // The two lists run in parallel: soundTicks holds sound numbers, and tickOfSound holds the
        // tick for the same index.
        for (std::size_t i = 0; i < soundTicks.size(); ++i) {
            if (soundTicks[i] == sound) out.push_back(tickOfSound[i]);
        }
        return out;
    }
    // Runs n ticks, noting on which tick each sound played.
    void run(int n, double move, double strafe, bool running) {
        for (int t = 0; t < n; ++t) {
            // Clearing before the tick ties the sounds to this tick and drops any that came from a
            // load or from a direct call to tick.
            sounds.clear();
            scene->tick(move, strafe, running);
            for (std::uint32_t s : sounds) {
                soundTicks.push_back(s);
                tickOfSound.push_back(ticks);
            }
            // Raised after the sounds are noted, so the first tick has number 0 and something that
            // happens on the 12th tick is listed as 11.
            ++ticks;
        }
    }

    // The folder and the doubles come before the Scene, so they outlive it: the Scene keeps plain
    // pointers to the doubles.
    fixtures::TempRoot root;
    fixtures::RecordingRenderServices render;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    std::unique_ptr<Scene> scene;
    std::vector<std::uint32_t> sounds;
    // Clear this together with tickOfSound wherever tick numbers are compared, or the indexes no
    // longer match. A test that only asks whether a sound played at all can clear this one alone.
    std::vector<std::uint32_t> soundTicks;
    std::vector<int> tickOfSound;
    int ticks = 0;
};

TEST_F(SceneTick, CoopSessionOutsideAPlayerStepOnlyCallsItsHook) {
    Scene& s = *scene;
    s.coopSessionActive = true;
    // A full copy of the image, so that a write to any address during the two skipped ticks would
    // be noticed.
    const auto before = std::vector<std::uint8_t>(s.mappedGameData.bytes().begin(), s.mappedGameData.bytes().end());
    const original::WorldPlayerState player = s.player;
    s.tick(1.0, 0.0, true);  // no hook: nothing at all
    std::vector<std::string> calls;
    s.coopTickHook = [&](double move, double strafe, bool running) {
        calls.push_back(std::to_string(move) + " " + std::to_string(strafe) + " " + std::to_string(running));
    };
    s.tick(0.5, -0.25, true);
    EXPECT_EQ(calls, std::vector<std::string>{"0.500000 -0.250000 1"});
    EXPECT_TRUE(std::equal(before.begin(), before.end(), s.mappedGameData.bytes().begin())) << "the image is untouched";
    EXPECT_EQ(s.player.x, player.x);
    EXPECT_EQ(s.player.z, player.z);
    EXPECT_EQ(s.worldTickCounter, 0u);

    s.coopPlayerStepInProgress = true;  // the runtime's own player step runs the whole tick
    s.tick(0.0, 0.0, false);
    // Still one call: the hook is passed over while the player step is in progress, and the tick
    // goes on to raise the world counter.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(s.worldTickCounter, 1u);
}

// Skulls scale the walking or running values. Crippled takes three quarters, so 144 becomes 108
// and 12 becomes 9; Electric Boots double, so 120 becomes 240. Both together while running give
// 144 × 3/4 × 2 = 216. Outside a Survival run the mask has no effect.
TEST_F(SceneTick, SpeedsUnderTheSkulls) {
    struct Case {
        const char* name;
        bool survivalRun;
        std::uint32_t skulls;
        bool running;
        std::int16_t maximum, acceleration;
    } cases[] = {
        {"walking", false, 0, false, 120, 9},
        {"running", false, 0, true, 144, 12},
        {"skulls count only in a Survival run", false, skullBit(Skull::Crippled), true, 144, 12},
        {"Crippled, running", true, skullBit(Skull::Crippled), true, 108, 9},
        {"Electric Boots, walking", true, skullBit(Skull::ElectricBoots), false, 240, 18},
        {"both, running", true, skullBit(Skull::Crippled) | skullBit(Skull::ElectricBoots), true, 216, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->survival.runActive = c.survivalRun;
        scene->survival.skullMask = c.skulls;
        // Puts the player back on the same cell, so the movement of earlier cases does not add up.
        placePlayer(3, 8, 1024);
        scene->tick(1.0, 0.0, c.running);
        EXPECT_EQ(scene->playerSpeed.maximum, c.maximum);
        EXPECT_EQ(scene->playerSpeed.acceleration, c.acceleration);
        EXPECT_EQ((original::CarriedLoot(scene->image()).flags() & 2) != 0, c.running) << "the running bit";
    }
}

TEST_F(SceneTick, ZeroAxesStopThePlayerAndItsFootsteps) {
    placePlayer(3, 8, 1024);
    run(5, 1.0, 0.0, false);
    EXPECT_GT(scene->playerSpeed.speed, 0);
    // Taken while the player still has speed. That x is unchanged after the ticks with zero axes
    // shows that the player stops at once and does not glide on.
    const std::int16_t x = scene->player.x;
    soundTicks.clear();
    run(30, 0.0, 0.0, false);
    EXPECT_EQ(scene->playerSpeed.speed, 0);
    EXPECT_EQ(scene->player.x, x);
    EXPECT_TRUE(ticksOf(44).empty() && ticksOf(38).empty());
    EXPECT_EQ(scene->footstepCounter, 0u);
}

// Over 24 ticks, numbered 0 to 23, a step every 12 ticks falls on 11 and 23, and one every 8 ticks
// on 7, 15 and 23. Floor type 7 changes the sound from 44 to 38, and type 9 has no footstep sound.
TEST_F(SceneTick, FootstepsEvery12TicksWalkingAnd8Running) {
    struct Case {
        const char* name;
        bool running;
        std::uint8_t floor;
        std::uint32_t sound;
        std::vector<int> ticks;
    } cases[] = {
        {"walking", false, 0, 44, {11, 23}},
        {"running", true, 0, 44, {7, 15, 23}},
        {"on a damaging floor", false, 7, 38, {11, 23}},
        {"on a quiet floor: none", false, 9, 44, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        soundTicks.clear();
        tickOfSound.clear();
        ticks = 0;
        // Types all of the row's cells from column 1 to 14, so the floor stays the same while the
        // player walks towards higher columns.
        for (int column = 1; column < 15; ++column) setCellType(column, 8, c.floor);
        placePlayer(1, 8, 3072);
        // A counter left over from the previous case would shift the expected ticks.
        scene->footstepCounter = 0;
        // Health is kept in the loot record and in the player, and both are refilled because the
        // damaging floor takes some away.
        original::CarriedLoot(scene->image()).setHealth(100);
        scene->player.health = 100;
        run(24, 1.0, 0.0, c.running);
        EXPECT_EQ(ticksOf(c.sound), c.ticks);
    }
    // Into a wall: the axes are set but x and z stay: not moved.
    soundTicks.clear();
    for (int column = 1; column < 15; ++column) setCellType(column, 8, 0);
    placePlayer(14, 8, 3072);
    // These ticks bring the player up against the wall. Only the 24 ticks after them are measured,
    // when x can no longer change.
    run(40, 1.0, 0.0, false);
    const std::int16_t x = scene->player.x;
    soundTicks.clear();
    run(24, 1.0, 0.0, false);
    EXPECT_EQ(scene->player.x, x);
    EXPECT_TRUE(ticksOf(44).empty());
}

// A countdown of 2 survives the first tick and ends on the second. The fade begins on that same
// tick but does not advance yet, so its counter is still 0.
TEST_F(SceneTick, TimedMissionExitsOnTheTickItsCountdownEnds) {
    scene->mission.countdown = 2;
    scene->tick(0.0, 0.0, false);
    EXPECT_FALSE(scene->exitFadeActive);
    scene->tick(0.0, 0.0, false);
    EXPECT_TRUE(scene->exitFadeActive) << "a forced exit";
    EXPECT_EQ(scene->exitFadeCounter, 0u);
}

// Both runs kill the player in the middle of a tick and differ only in whether the exit fade
// starts with it. Health reaches 0 either way, so the movie queue is what tells whether the death
// was handled.
TEST_F(SceneTick, DeathOnTheTickTheExitFadeStartsIsNotHandled) {
    for (const bool fadeStarts : {true, false}) {
    SCOPED_TRACE(fadeStarts ? "the fade starts" : "no fade: the death is handled");
    // The level is loaded again for the second run, because the first one has used up the crate
    // and left the player dead.
    scene->levelPath = fixtures::gameLevelPath(root, "111");
    scene->load(false);
    scene->mission.briefShowing = 0;
    scene->exitFadeActive = false;
    Scene& s = *scene;
    // A crate breaks this tick; its sound kills the player and ends the level at once.
    const std::uint32_t crate = s.levelObjects.catalogue.empty()
                                    ? 0
                                    : original::objectRecordAddress(layout::kObjectTable, s.levelObjects.catalogue[0]);
    ASSERT_NE(crate, 0u);
    const original::ObjectRecordView o(s.image(), crate);
    // The destroyed flag with a countdown of 1 makes the crate break in the very next tick.
    o.setFlags(o.flags() | original::kObjectFlagDestroyed);
    o.setCountdown(1);
    // The break sound is used as a way into the running tick: the hook changes health and fade
    // after the tick has begun, which a test cannot do from outside.
    s.levelObjects.soundHook = [&](std::uint32_t) {
        original::CarriedLoot(s.image()).setHealth(0);
        s.exitFadeActive = fadeStarts;
        s.exitFadeCounter = 0;
    };
    // Movies must be enabled for the death to leave an entry in the queue.
    s.moviesEnabled = true;
    s.movieQueue.clear();
    s.tick(0.0, 0.0, false);
    EXPECT_EQ(s.player.health, 0);
    EXPECT_EQ(s.movieQueue.empty(), fadeStarts) << "the death movie";
    }
}

// Stages 1 to 3 save and load the next stage, stage 4 saves 0 and leaves the mode, and stage 0
// opens the results. A pending elevator transfer comes before the stage: with stage 2 set, the
// only mode call is placeAtElevator and nothing is saved.
TEST_F(SceneTick, TheExitFadeRuns25TicksThenEachStagesTransition) {
    struct Case {
        const char* name;
        std::uint32_t stage;
        bool elevator;
        std::vector<std::string> modeCalls;
        std::vector<std::string> menuCalls;
    } cases[] = {
        {"campaign: results", 0, false, {}, {"openResults"}},
        {"stage 1", 1, false, {"writeExterminationSave 2", "loadExtermination 2"}, {}},
        {"stage 2", 2, false, {"writeExterminationSave 3", "loadExtermination 3"}, {}},
        {"stage 3 keeps loot, health and armour", 3, false, {"writeExterminationSave 4", "loadExtermination 4"}, {}},
        {"stage 4 leaves", 4, false, {"writeExterminationSave 0", "leaveMode"}, {}},
        {"the transfer elevator", 2, true, {"placeAtElevator 0"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene& s = *scene;
        modes.calls.clear();
        menus.calls.clear();
        s.menu.dataRoot = root.path();
        s.exterminationStage = c.stage;
        s.elevatorTransfer = c.elevator;
        s.mission.levelFinished = 0;
        s.exitFadeActive = true;
        s.exitFadeCounter = 0;
        original::CarriedLoot(s.image()).setArmour(33);
        // Set on the player only. The stage 3 check later reads 77 from the loot record, so the
        // transition has to carry it over.
        s.player.health = 77;
        for (int t = 0; t < 24; ++t) s.tick(0.0, 0.0, false);
        EXPECT_TRUE(modes.calls.empty() && menus.calls.empty()) << "nothing before the 25th tick";
        EXPECT_EQ(s.exitFadeCounter, 24u);
        s.tick(0.0, 0.0, false);
        std::vector<std::string> modeCalls;
        for (const std::string& call : modes.calls) {
            // reviveHandler is not part of a transition, so it is left out before the order of the
            // remaining calls is compared.
            if (call != "reviveHandler") modeCalls.push_back(call);
        }
        EXPECT_EQ(modeCalls, c.modeCalls);
        std::vector<std::string> menuCalls;
        // Cuts the arguments off at the first space, so the cases compare names only. The last
        // argument of openResults is checked separately below.
        for (const std::string& call : menus.calls) menuCalls.push_back(call.substr(0, call.find(' ')));
        EXPECT_EQ(menuCalls, c.menuCalls);
        if (c.stage == 0) {
            EXPECT_FALSE(s.exitFadeActive);
            EXPECT_EQ(s.mission.levelFinished, 1);
            EXPECT_EQ(menus.calls.front().substr(menus.calls.front().rfind(' ') + 1),
                      std::to_string(Mission::passThreshold(s.mission.missionIndex)));
        }
        if (c.stage == 3) {
            EXPECT_EQ(original::CarriedLoot(s.image()).health(), 77);
            EXPECT_EQ(original::CarriedLoot(s.image()).armour(), 33);
        }
        if (c.stage == 4) {
            EXPECT_EQ(s.menu.statusText, L"EXTERMINATION COMPLETE - SHUTTLE AWAY");
        }
        if (c.elevator) {
            EXPECT_FALSE(s.elevatorTransfer);
            EXPECT_FALSE(s.exitFadeActive);
        }
        // The doubles only record, so no new level is really loaded. The flag is cleared by hand
        // to keep a running fade out of the next case.
        s.exitFadeActive = false;
    }
}

TEST_F(SceneTick, FloorDamageNamesItsSurface) {
    struct Case {
        std::uint8_t type;
        const wchar_t* banner;
    } cases[] = {{7, L"Corrosive surface damage"}, {8, L"Molten surface damage"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The type goes into the image before placePlayer refreshes the grid copy from it.
        setCellType(4, 8, c.type);
        placePlayer(4, 8, 1024);
        original::CarriedLoot(scene->image()).setHealth(100);
        // Armour takes the damage of the other floors first, and then no banner shows.
        original::CarriedLoot(scene->image()).setArmour(0);
        // The damage pause is set to 0 so that the floor hurts in this tick, whatever the previous
        // case left there.
        scene->image().write16(layout::kDamagePause, 0);
        scene->player.health = 100;
        scene->banner = {};
        scene->tick(0.0, 0.0, false);
        EXPECT_EQ(scene->banner.text, c.banner);
        EXPECT_EQ(scene->banner.countdown, 30u);
        setCellType(4, 8, 0);
    }

    // The lethal floor's report: the player's health as its damage, past the armour (the tick
    // would go on to the death handling).
    original::CarriedLoot(scene->image()).setArmour(50);
    scene->image().write16(layout::kDamagePause, 0);
    scene->player.health = 100;
    scene->banner = {};
    // Called directly with 100 as the damage, equal to the player's health: 100 - 100 = 0, while
    // the armour stays at 50.
    scene->handleFloorRoutine(original::kRoutineLethalFloor, 100, 5, scene->player, scene->grid);
    EXPECT_EQ(scene->banner.text, L"Lethal surface");
    EXPECT_EQ(scene->player.health, 0);
    EXPECT_EQ(original::CarriedLoot(scene->image()).armour(), 50);

    // A copy, because reading routineCounts through [] inserts a missing entry. An id that had no
    // entry before must now count 1.
    const std::map<std::uint32_t, std::uint32_t> before = scene->routineCounts;
    scene->handleFloorRoutine(0x27B40, 0, 0, scene->player, scene->grid);
    EXPECT_EQ(scene->routineCounts[0x27B40], before.contains(0x27B40) ? before.at(0x27B40) + 1 : 1u)
        << "every other report is counted";
}

}  // namespace
}  // namespace morvath

namespace morvath {
namespace {

// Bit 0x04 follows the menu's indestructible setting in the campaign alone. Bit 0x20 follows the
// menu there, but the Infinite Ammo skull in a Survival run. In Extermination both are cleared.
TEST_F(SceneTick, CheatByteFollowsTheModeEveryStep) {
    struct Case {
        const char* name;
        std::uint32_t stage;
        bool survivalRun;
        std::uint32_t skulls;
        bool menuIndestructible, menuAmmo;
        std::uint8_t expected;  // over the kept bits 0x81
    } cases[] = {
        {"campaign: the password cheats", 0, false, 0, true, true, 0x81 | 0x04 | 0x20},
        {"campaign without them: both clear", 0, false, 0, false, false, 0x81},
        {"Survival: Infinite Ammo only, bit 2 clear", 0, true, skullBit(Skull::InfiniteAmmo), true, false, 0x81 | 0x20},
        {"Survival without the skull", 0, true, 0, true, true, 0x81},
        {"Extermination ignores the menu", 2, false, 0, true, true, 0x81},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->exterminationStage = c.stage;
        scene->survival.runActive = c.survivalRun;
        scene->survival.skullMask = c.skulls;
        scene->menu.playerIndestructible = c.menuIndestructible;
        scene->menu.unlimitedAmmunition = c.menuAmmo;
        // Both cheat bits start out set, so the cases that expect them clear prove that the tick
        // removes them. The bits of 0x81 must come through unchanged.
        scene->image().write8(layout::kCheatFlags, 0x81 | 0x04 | 0x20);
        scene->tick(0.0, 0.0, false);
        EXPECT_EQ(scene->image().read8(layout::kCheatFlags), c.expected);
    }
}

TEST_F(SceneTick, TheLairOpensNinetyTicksAfterTheQueenFalls) {
    Scene& s = *scene;
    s.exterminationStage = 4;
    s.queenRecord = original::layout::kEnemyPool;  // a record whose health word reads 0
    s.image().write16(s.queenRecord + original::EnemyRecordLayout::kHealth, 0);
    s.exterminationTags = {ExterminationTag{}};  // an ID tag still to recover holds the exit
    // Sets the health of the listed enemies to 0, so that the tag is the one condition still open.
    for (const std::uint32_t enemy : s.enemies->activeEnemyList()) {  // the deck is clear
        s.image().write16(enemy + original::EnemyRecordLayout::kHealth, 0);
    }
    // 95 ticks go past the ninety of the wait, so a missing fade here is due to the tag and not to
    // the counter.
    for (int t = 0; t < 95; ++t) s.tick(0.0, 0.0, false);
    EXPECT_EQ(s.queenDeadCounter, 95u);
    EXPECT_FALSE(s.exitFadeActive) << "an unmet exit condition holds the fade";
    EXPECT_EQ(s.banner.text, L"THE QUEEN IS DEAD - EXTRACTION INBOUND");

    s.exterminationTags.front().recovered = 1;
    s.tick(0.0, 0.0, false);
    EXPECT_TRUE(s.exitFadeActive);
    EXPECT_FALSE(s.fireHeld);

    // The fade is cleared together with the change of stage, so the next tick is an ordinary one,
    // and that one tick resets the counter from above 90 to 0.
    s.exterminationStage = 1;
    s.exitFadeActive = false;
    s.tick(0.0, 0.0, false);
    EXPECT_EQ(s.queenDeadCounter, 0u) << "outside the lair the counter rests";
}

}  // namespace
}  // namespace morvath

namespace morvath {
namespace {

TEST_F(SceneTick, LuckyDipRefillsAndSelectsAnOwnedWeaponAtEveryWaveStart) {
    Scene& s = *scene;
    s.survival.runActive = true;
    // NoResupply keeps the ordinary wave supplies out of the test, so shells that appear can be
    // put down to the dip.
    s.survival.skullMask = skullBit(Skull::LuckyDip) | skullBit(Skull::NoResupply);
    const original::CarriedLoot loot(s.image());
    loot.setFlags(loot.flags() | original::CarriedLootLayout::kOwnsShotgun);
    // The shells start at 0, which gives the later check its meaning: there may be shells only if
    // a wave chose weapon 1, the shotgun.
    loot.setWord(original::CarriedLootLayout::kShotgunShells, 0);
    loot.setWord(original::CarriedLootLayout::kPistolClips, 0);
    std::vector<std::uint32_t> chosen;
    for (std::uint32_t wave = 1; wave <= 6; ++wave) {
        s.startSurvivalWave(wave);
        chosen.push_back(s.weapons.weapon);
    }
    EXPECT_TRUE(std::all_of(chosen.begin(), chosen.end(), [](std::uint32_t w) { return w <= 1; }))
        << "only the pistol and the shotgun are owned";
    EXPECT_NE(std::count(chosen.begin(), chosen.end(), 1u), 0) << "the draw reaches the shotgun";
    const int shotgunDips = static_cast<int>(std::count(chosen.begin(), chosen.end(), 1u));
    EXPECT_EQ(loot.word(original::CarriedLootLayout::kShotgunShells) > 0, shotgunDips > 0);
    EXPECT_EQ(s.weapons.rounds, s.weapons.refreshRounds()) << "the rounds follow the selection";
}

}  // namespace
}  // namespace morvath

namespace morvath {
namespace {

// Both stocks are empty in both cases, so the banner shows which of them the throw asked for. Only
// the selected weapon differs.
TEST_F(SceneTick, AThrowWithoutExplosivesNamesWhatIsMissing) {
    struct Case {
        const char* name;
        bool carbine;
        const wchar_t* banner;
    } cases[] = {
        {"any weapon but the carbine throws a seismic charge", false, L"No seismic charges"},
        {"the carbine launches a grenade in the campaign", true, L"No carbine grenades"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene& s = *scene;
        const original::CarriedLoot loot(s.image());
        loot.setFlags(loot.flags() | original::CarriedLootLayout::kOwnsCarbine);
        loot.setWord(original::CarriedLootLayout::kCarbineRounds, 50);
        loot.setWord(original::CarriedLootLayout::kGrenades, 0);
        loot.setWord(original::CarriedLootLayout::kSeismicCharges, 0);
        s.weapons.selectWeapon(c.carbine ? kCarbine : kPistol);
        // Puts the weapon at rest with no reload running, so that a state left by the selection or
        // the other case does not get in the way of the throw.
        s.weapons.setAnimation(kWeaponIdle);
        s.weapons.reloadTicks = 0;
        s.banner = {};
        s.throwRequest = true;
        s.tick(0.0, 0.0, false);
        // The request is used up even though nothing could be thrown, so it does not come back on
        // the next tick.
        EXPECT_FALSE(s.throwRequest);
        EXPECT_EQ(s.banner.text, c.banner);
        EXPECT_EQ(s.banner.countdown, 60u);
    }
}

}  // namespace
}  // namespace morvath

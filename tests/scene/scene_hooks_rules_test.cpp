/*
 * Covers the hooks through which game routines reach sound, banners, explosions and enemies, and
 * the rules for leaving a level, dying and getting pickups. The hook tests use a bare scene with a
 * scripted audio device and collect the cues it reports. The rule tests load a level from
 * synthetic game data first. In both, recording doubles stand in for the menus and game modes, so
 * a test reads the calls the scene made from their logs.
 */
#include <gtest/gtest.h>

#include "fixtures/game_data_installation.h"
#include "fixtures/mission_image.h"
#include "fixtures/service_doubles.h"
#include "original/image/image_layout.h"
#include "platform/audio/scripted_audio_device.h"
#include "scene/scene.h"

namespace morvath {
namespace {

class SceneHooks : public ::testing::Test {
protected:
    // The scene is given pointers to the doubles. They are declared before it, so they are
    // destroyed after it.
    SceneHooks() : scene(ScenePlatform{}, SceneServices{nullptr, &menus, &modes, {}}) {
        scene.audio = std::make_unique<KelvarinAudio>(std::make_unique<plat::ScriptedAudioDevice>(plat::AudioDeviceScript{}));
        // Each cue the audio reports lands in `cues`, which lets the tests check a sound by its
        // kind, slot and values without playing it.
        scene.audio->cueHook = [this](const KelvarinAudio::ReplayCue& cue) { cues.push_back(cue); };
    }
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    Scene scene;
    std::vector<KelvarinAudio::ReplayCue> cues;
};

TEST_F(SceneHooks, TheCueListKeeps256CuesAndOnlyWhileRecordingOutsideMenusAndPlayback) {
    scene.replayRecording = true;
    // The slot numbers tell the cues apart: slot 256 marks the 256th and slot 257 the one too
    // many. At 16 bytes a cue, 256 cues make the 4096 bytes. A full list keeps the old cues and
    // drops the new one.
    for (int i = 0; i < 255; ++i) scene.recordReplayCue({0, 1, 0, 0});
    scene.recordReplayCue({0, 256, 0, 0});
    ASSERT_EQ(scene.replayCues.size(), 256u) << "the 256th cue fills the 4096 bytes";
    EXPECT_EQ(scene.replayCues.back().slot, 256u);
    scene.recordReplayCue({0, 257, 0, 0});
    EXPECT_EQ(scene.replayCues.size(), 256u) << "the next is dropped";

    // Recording must be on while playback and the menu are both off; each of the later rows breaks
    // one of these conditions.
    struct Case {
        const char* name;
        bool recording, playingBack, menuOpen;
        std::size_t kept;
    } cases[] = {{"recording", true, false, false, 1},
                 {"recording off", false, false, false, 0},
                 {"playing back", true, true, false, 0},
                 {"menu open", true, false, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so a full list cannot be the reason that a cue is missing.
        scene.replayCues.clear();
        scene.replayRecording = c.recording;
        scene.replayPlayingBack = c.playingBack;
        scene.menu.menuOpen = c.menuOpen;
        scene.recordReplayCue({0, 3, 0, 0});
        EXPECT_EQ(scene.replayCues.size(), c.kept);
    }
}

TEST_F(SceneHooks, ObjectsInTheEnemyPoolSoundWhereTheyStand) {
    // The position is read as signed 16-bit words at the object's address and 4 bytes after it.
    // The negative value shows that the sign is kept.
    scene.image().write16(0x3067FF, static_cast<std::uint16_t>(-300));
    scene.image().write16(0x3067FF + 4, 700);
    // The pool reaches from 0x300000 to 0x3067FF, both included. One address to either side, the
    // sound is played without a position.
    struct Case {
        std::uint32_t object;
        std::uint32_t kind;
    } cases[] = {{0x300000, KelvarinAudio::ReplayCue::kPositioned}, {0x3067FF, KelvarinAudio::ReplayCue::kPositioned},
                 {0x306800, KelvarinAudio::ReplayCue::kSound}, {0x2FFFFF, KelvarinAudio::ReplayCue::kSound}};
    for (const auto& c : cases) {
        cues.clear();
        scene.playSoundAtObject(12, c.object);
        ASSERT_EQ(cues.size(), 1u);
        EXPECT_EQ(cues[0].kind, c.kind) << std::hex << c.object;
        EXPECT_EQ(cues[0].slot, 12u);
    }
    cues.clear();
    scene.playSoundAtObject(12, 0x3067FF);
    EXPECT_EQ(cues[0].a, -300.0f);
    EXPECT_EQ(cues[0].b, 700.0f);
    cues.clear();
    scene.playSoundAtObject(12, 0x2FFFFF);
    // Outside the pool the cue carries the fixed values 1 and 0 instead of coordinates.
    EXPECT_EQ(cues[0], (KelvarinAudio::ReplayCue{KelvarinAudio::ReplayCue::kSound, 12, 1.0f, 0.0f}));
}

TEST_F(SceneHooks, TextureGroupsWrapAtAByteBeforeTheLimitAndBannersRestart) {
    scene.textureAnimationGroups.resize(2);
    // The sum is cut to a byte first and held to the limit afterwards: 250 + 10 = 260 becomes 4,
    // not 255. 20 + 10 = 30 does not wrap and is held at 25.
    struct Case {
        std::int32_t state, limit;
        std::uint32_t amount;
        std::int32_t after;
    } cases[] = {{250, 255, 10, 4}, {20, 25, 10, 25}, {0, 255, 7, 7}};
    for (const auto& c : cases) {
        scene.textureAnimationGroups[1].state = c.state;
        scene.textureAnimationGroups[1].limit = c.limit;
        scene.advanceTextureGroup(c.amount, 1);
        EXPECT_EQ(scene.textureAnimationGroups[1].state, c.after);
    }
    scene.advanceTextureGroup(10, 2);  // no such group: nothing

    // A banner still running with 3 ticks left is replaced, and its countdown starts again at 90.
    scene.banner = {3, L"OLD"};
    scene.showBanner(L"");
    EXPECT_EQ(scene.banner.countdown, 90u);
    EXPECT_EQ(scene.banner.text, L"");
}

TEST_F(SceneHooks, ExplosionsAreRecordedAndHeard) {
    scene.addExplosion(100, -20, 300);
    ASSERT_EQ(scene.levelObjects.explosions.size(), 1u);
    EXPECT_EQ(scene.levelObjects.explosions[0].x, 100);
    EXPECT_EQ(scene.levelObjects.explosions[0].blast, 1);
    // The cue takes x and z, 100 and 300; the height -20 is recorded with the explosion but not in
    // the sound.
    EXPECT_EQ(cues, (std::vector<KelvarinAudio::ReplayCue>{{KelvarinAudio::ReplayCue::kPositioned, 41, 100.0f, 300.0f}}));
}

TEST_F(SceneHooks, AnEmitterAddressOutsideTheImageIsAClearError) {
    EXPECT_THROW(scene.updateObjectEmitter(0x7FFFFF, 3, 1.0f, 0.0f, true), std::out_of_range);
}

// The enemy component is optional, so all three hooks have to test for it. They must not create it
// on demand either.
TEST_F(SceneHooks, TheEnemyHooksDoNothingWithoutAnEnemyComponent) {
    scene.spawnEnemyAtObject(0x320000, 1);
    scene.runObjectRoutine(0x320000, 1);
    scene.advanceEnemyTrigger(1, 0);
    EXPECT_EQ(scene.enemies, nullptr);
}

// Rules on a loaded level of the synthetic installation.
class SceneRules : public ::testing::Test {
protected:
    SceneRules() : scene(ScenePlatform{}, SceneServices{nullptr, &menus, &modes, {}}) {
        // The game files must exist, and root and levelPath must be set, before load reads them.
        fixtures::writeGameData(root);
        scene.root = root.path();
        scene.levelPath = fixtures::gameLevelPath(root, "111");
        scene.load(false);
    }
    fixtures::TempRoot root;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    Scene scene;
};

TEST_F(SceneRules, DirovRavoderRunsGetNoPickupsFromPlacementsDropsOrCrates) {
    // The mode is compared as a whole string: one trailing space makes it a different mode, and
    // pickups appear again.
    struct Case {
        const char* mode;
        bool pickups;
    } cases[] = {{"survival", true}, {"queens-revenge", false}, {"queens-revenge ", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        scene.survival.runActive = true;
        scene.survival.pack.mode = c.mode;
        // Taken anew for each case, because a pickup placed by the case before stays in the list.
        const std::size_t before = scene.pickups.activePickups().size();
        scene.logic.pickupCommandHook(1, 0);  // a level-start entry places again at every advance
        EXPECT_EQ(scene.pickups.activePickups().size(), before + (c.pickups ? 1 : 0));
    }
}

TEST_F(SceneRules, AnExterminationGateWithEverythingMetOpensAtOnce) {
    // With no creature left and both tags recovered, nothing holds the gate, so the fade starts at
    // counter 0 within the same call.
    scene.enemies.reset();  // no creature on deck
    scene.exterminationStage = 2;
    scene.exterminationTags = {{5, 15, 1}, {6, 15, 1}};
    EXPECT_TRUE(scene.tryExitLevel(false));
    EXPECT_TRUE(scene.exitFadeActive);
    EXPECT_EQ(scene.exitFadeCounter, 0u);

    // A running fade would make the next call return true at once, before the tags are looked at.
    scene.exitFadeActive = false;
    // One missing tag of two is enough to refuse. The reason goes both to the banner and to the
    // lasting status text.
    scene.exterminationTags[1].recovered = 0;
    EXPECT_FALSE(scene.tryExitLevel(false));
    EXPECT_EQ(scene.banner.text, L"RECOVER ALL ID TAGS FIRST");
    EXPECT_EQ(scene.exterminationStatus, L"RECOVER ALL ID TAGS FIRST");
    EXPECT_EQ(scene.banner.countdown, 90u);
}

TEST_F(SceneRules, AFailedCampaignExitKeepsTheLevelStartLootAndTheMissionInThePassword) {
    ASSERT_FALSE(scene.mission.objectiveKinds.empty());
    // Makes the first objective unmet, so the exit below counts as failed.
    fixtures::MissionImage::setObjective(scene.image(), scene.mission.objectiveKinds[0], 0, 5);
    ASSERT_FALSE(scene.mission.objectivesMet());
    // A marker value that shows which loot the snapshot takes: the block saved at level start, not
    // what the player carries now.
    scene.levelStartLoot[0] = 0x5A;
    EXPECT_TRUE(scene.tryExitLevel(true));
    EXPECT_EQ(modes.lastSnapshot.loot, scene.levelStartLoot);
    EXPECT_EQ(modes.lastSnapshot.missionIndex, scene.mission.missionIndex);
    EXPECT_EQ(scene.menu.levelPassword, L"P0-0-90");
    EXPECT_TRUE(scene.exitFadeActive);
    EXPECT_EQ(scene.image().read8(original::layout::kPlayerStateFlags) & 4, 4);
    EXPECT_EQ(scene.image().read8(642525), 1);
    EXPECT_EQ(modes.calls.back(), "checkLevelComplete 111 0 0 1");
    // Emptied so that the second call can be seen to ask nothing of the game modes while the fade
    // is running.
    modes.calls.clear();
    EXPECT_TRUE(scene.tryExitLevel(false)) << "already leaving";
    EXPECT_TRUE(modes.calls.empty());
}

TEST_F(SceneRules, DeathsPlayTheirMovieOrCountLives) {
    scene.moviesEnabled = true;
    // Movie names end at DEATH6, so a damage kind of 9 is held to the last one. Outside a Survival
    // run, a death also opens the main menu and stops the banner.
    scene.image().write16(original::layout::kLastDamageKind, 9);
    scene.banner = {40, L"X"};
    scene.handlePlayerDeath();
    EXPECT_EQ(scene.movieQueue.back(), "DEATH6") << "a kind above 5 plays the last movie";
    EXPECT_EQ(menus.calls, fixtures::CallLog{"openMain 0"});
    EXPECT_EQ(scene.banner.countdown, 0u);

    scene.survival.runActive = true;
    // The life is taken before the text is chosen: 2 becomes 1 and shows LAST LIFE, and 4 becomes
    // 3 and shows the number.
    scene.survival.lives = 2;
    scene.handlePlayerDeath();
    EXPECT_EQ(scene.banner.text, L"LAST LIFE");
    EXPECT_EQ(scene.banner.countdown, 120u);
    EXPECT_EQ(scene.survival.lives, 1);
    EXPECT_EQ(scene.enemies->gripStruggle, 340);
    scene.survival.lives = 4;
    scene.handlePlayerDeath();
    EXPECT_EQ(scene.banner.text, L"LIVES LEFT: 3");
    // The last life ends the run through the game modes instead of putting up another banner.
    scene.survival.lives = 1;
    scene.handlePlayerDeath();
    EXPECT_EQ(modes.calls.back(), "finishSurvivalRun 0");
    // Four deaths were handled, but the first came before the run was active and is not counted.
    EXPECT_EQ(scene.survival.deaths, 3u);
}

}  // namespace
}  // namespace morvath

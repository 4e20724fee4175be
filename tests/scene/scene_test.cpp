/*
 * Checks what a new Scene holds, what it owns and how it reaches its neighbours. The platform
 * parts are moved into the Scene, while the services are handed over as pointers and a factory.
 * Outside effects are read from shared call logs, recording doubles and a report file. Tests of
 * ownership end the Scene's life in an inner block, so that what its destructor did can be read
 * afterwards. The last test covers the co-op rule for doors.
 */
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "original/image/image_layout.h"
#include "original/runtime/routine_ids.h"
#include "platform/system/clock.h"
#include "platform/audio/scripted_audio_device.h"

namespace morvath {
namespace {

TEST(Scene, FreshSceneHoldsTheDefaults) {
    Scene scene;
    const auto bytes = scene.mappedGameData.bytes();
    // 8 MiB, all zero. The test of two Scenes below relies on this when it expects an unwritten
    // address to read 0.
    ASSERT_EQ(bytes.size(), 8'388'608u);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(scene.difficulty, 1u);
    EXPECT_EQ(scene.photo.fov, 70.0);
    EXPECT_EQ(scene.photo.speed, 24.0);
    EXPECT_FALSE(scene.photo.active);
    EXPECT_TRUE(scene.photo.guidesVisible);
    EXPECT_TRUE(scene.worldLogicEnabled);
    EXPECT_TRUE(scene.enemiesEnabled);
    EXPECT_EQ(scene.coopPlayers[0].health, 100u);
    EXPECT_EQ(scene.coopPlayers[1].health, 100u);
    EXPECT_EQ(scene.audio, nullptr);
    EXPECT_EQ(scene.enemies, nullptr);
    EXPECT_EQ(scene.frameRate, -1.0);
    EXPECT_EQ(scene.moviePlayer.shownFrame, -1);
    EXPECT_EQ(scene.composer.word1, 157u);
    EXPECT_EQ(scene.composer.word2, 154u);
    EXPECT_EQ(scene.composer.word3, 155u);
    EXPECT_EQ(scene.composer.pairA, (std::pair<std::int32_t, std::int32_t>{-1, 0}));
    EXPECT_EQ(scene.composer.pairB, (std::pair<std::int32_t, std::int32_t>{0, -1}));
    EXPECT_EQ(scene.focalLength, 921.6);
    EXPECT_EQ(scene.weaponLowestRow, -1);
    EXPECT_EQ(scene.interpolation, 1.0);
    EXPECT_TRUE(scene.regionCulling && scene.fastOpaque);
    EXPECT_EQ(scene.mission.missionIndex, 0u) << "a number is 0 until the first load";
    ASSERT_EQ(scene.sineTable.size(), 4096u) << "the copy holds its 4096 entries from the start";
    EXPECT_TRUE(std::all_of(scene.sineTable.begin(), scene.sineTable.end(), [](std::int16_t v) { return v == 0; }));
    EXPECT_EQ(scene.exterminationStage, 0u);
    EXPECT_FALSE(scene.survival.runActive);
    EXPECT_TRUE(scene.routineCounts.empty());
    EXPECT_EQ(scene.banner.countdown, 0u);
}

// The answer 2 can only come from the image: the Scene's own difficulty field starts at 1, and an
// unwritten image word reads 0.
TEST(Scene, HoldsTheEnemyComponentOverItsImage) {
    Scene scene;
    scene.image().write16(original::layout::kDifficulty, 2);
    scene.enemies = std::make_unique<KelvarinEnemies>(scene.image(), scene.root);
    original::PlayerControlMemory view = scene.image();
    EXPECT_EQ(scene.enemies->hooks(view, original::kRoutineReadDifficulty, 0, 0, 0), 2u)
        << "the component's routines run on the Scene's image";
}

TEST(Scene, DestroyingReleasesOnlyWhatWasDrawn) {
    struct Case {
        const char* name;
        bool draw;
        fixtures::CallLog expected;
    } cases[] = {
        {"never drawn: nothing to release", false, {}},
        {"drawn once: the surface is released once", true, {"acquire 8x4", "release"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared because the draw target goes away with the Scene, while the recorded
        // calls are compared after that.
        auto log = std::make_shared<fixtures::CallLog>();
        {
            ScenePlatform platform;
            platform.drawTarget = std::make_unique<fixtures::CountingDrawTarget>(log);
            Scene scene(std::move(platform));
            // Acquiring is what creates something to release. In the other case the target is
            // owned but never used, and the destructor must leave the log empty.
            if (c.draw) scene.drawTarget->acquire(8, 4);
        }
        EXPECT_EQ(*log, c.expected);
    }
}

TEST(Scene, OwnsItsAudioEngineUntilDestroyed) {
    // Destroying the engine stops its output thread and leaves the device report behind.
    fixtures::TempRoot root;
    const auto status = root.path() / "audio_device_status.json";
    {
        Scene scene;
        scene.audio = std::make_unique<KelvarinAudio>(std::make_unique<plat::ScriptedAudioDevice>(plat::AudioDeviceScript{}));
        // The path is set before start(), which already writes a first report there.
        scene.audio->mixer->statusPath = status;
        ASSERT_TRUE(scene.audio->start());
        EXPECT_TRUE(std::filesystem::exists(status)) << "a new report at each start";
        // If this file stayed, the last check would pass on the report from start() and would say
        // nothing about the one written at destruction.
        std::filesystem::remove(status);
    }
    EXPECT_TRUE(std::filesystem::exists(status)) << "and the final one";
}

TEST(Scene, CallsNeighboursThroughTheServicesItWasGiven) {
    Scene plain;
    // Without services the pointers are null and the factory is empty, so code that may run on
    // such a Scene has to test them before calling.
    EXPECT_EQ(plain.services.render, nullptr);
    EXPECT_FALSE(plain.services.makeAudioEngine);

    // The services hold plain pointers to these doubles. They are declared before the Scene, so
    // they are destroyed after it.
    fixtures::RecordingRenderServices render;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    SceneServices services{&render, &menus, &modes, [] {
                               return std::make_unique<KelvarinAudio>(
                                   std::make_unique<plat::ScriptedAudioDevice>(plat::AudioDeviceScript{}));
                           }};
    Scene scene({}, services);
    scene.services.render->clearTextureCache();
    scene.services.menuScreens->openMain(true);
    scene.services.gameModes->appendSurvivalHistory("Quit");
    EXPECT_EQ(scene.audio, nullptr) << "no engine before the first load";
    scene.audio = scene.services.makeAudioEngine();
    std::vector<std::uint32_t> cued;
    // The hook receives the cue although start() was never called, so a test can check slot
    // numbers without a running output.
    scene.audio->cueHook = [&](const KelvarinAudio::ReplayCue& cue) { cued.push_back(cue.slot); };
    scene.audio->playSound(3, 1.0f, 0.0f);
    EXPECT_EQ(render.calls, fixtures::CallLog{"clearTextureCache"});
    EXPECT_EQ(menus.calls, fixtures::CallLog{"openMain 1"});
    EXPECT_EQ(modes.calls, fixtures::CallLog{"appendSurvivalHistory Quit"});
    EXPECT_EQ(cued, std::vector<std::uint32_t>{3});
}

// Only the first Scene is changed: its image, plain fields, containers and routine counts. The
// second must still show its defaults, which would fail if any of these were kept in static
// storage. The clocks start at 10 and 20 so that a mix-up would show.
TEST(Scene, TwoScenesShareNothing) {
    auto clockA = std::make_shared<plat::ManualClock>(10);
    auto clockB = std::make_shared<plat::ManualClock>(20);
    ScenePlatform platformA;
    platformA.clock = clockA;
    ScenePlatform platformB;
    platformB.clock = clockB;
    Scene a(std::move(platformA));
    Scene b(std::move(platformB));

    a.image().write32(0x100000, 0xDEADBEEF);
    a.difficulty = 2;
    a.banner.text = L"A";
    a.survival.runActive = true;
    a.mission.objectiveKinds.push_back(3);
    original::PlayerControlMemory view = a.image();
    a.countUnhandledRoutine(view, original::kRoutineSetLevelLiftFloors, 0, 0, 0);

    EXPECT_NE(a.mappedGameData.bytes().data(), b.mappedGameData.bytes().data());
    EXPECT_EQ(b.image().read32(0x100000), 0u);
    EXPECT_EQ(b.difficulty, 1u);
    EXPECT_TRUE(b.banner.text.empty());
    EXPECT_FALSE(b.survival.runActive);
    EXPECT_TRUE(b.mission.objectiveKinds.empty());
    EXPECT_TRUE(b.routineCounts.empty());
    EXPECT_EQ(a.clock->tickMs(), 10u);
    EXPECT_EQ(b.clock->tickMs(), 20u);
}

// Counts are kept by routine id alone. The arguments 1, 2, 3 leave no trace in the map, and three
// calls for one id give 3 beside the single call for the other.
TEST(Scene, CountsUnhandledRoutinesAndAnswersZero) {
    Scene scene;
    original::PlayerControlMemory view = scene.image();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene.countUnhandledRoutine(view, original::kRoutineSetLevelLiftFloors, 1, 2, 3), 0u);
    scene.countUnhandledRoutine(view, original::kRoutineSetLevelDoorFloors, 0, 0, 0);
    EXPECT_EQ(scene.routineCounts, (std::map<std::uint32_t, std::uint32_t>{{original::kRoutineSetLevelDoorFloors, 1}, {original::kRoutineSetLevelLiftFloors, 3}}));
}

}  // namespace
}  // namespace morvath

namespace morvath {
namespace {

// A door stays open for the other co-op player while that player is up and within 1024 units of
// it on the ground (x and z).
TEST(Scene, ACoopTeammateKeepsADoorOpenWhileUpAndNear) {
    struct Case {
        const char* name;
        bool coop;
        // The limit itself is excluded. With the door at z = 2000, a teammate at 3023 is 1023 away
        // and keeps it open, while one at 3024 is 1024 away and does not. In the third case x
        // matches exactly but z is 3000 off.
        std::int16_t x, z;
        std::uint32_t health;
        bool keeps;
    } cases[] = {
        {"near", true, 1000, 2000 + 1023, 100, true},
        {"1024 away", true, 1000, 2000 + 1024, 100, false},
        {"near in x only: z decides too", true, 1000, 5000, 100, false},
        {"near but down", true, 1000, 2000, 0, false},
        {"solo", false, 1000, 2000, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        // The solo case puts a healthy second player right at the door, so only this flag can turn
        // the answer to false.
        scene.coopSessionActive = c.coop;
        // With local role 0 the teammate is entry 1, which is why the position and health go
        // there.
        scene.coopLocalRole = 0;
        scene.coopPlayers[1].x = c.x;
        scene.coopPlayers[1].y = 7000;  // the height plays no part
        scene.coopPlayers[1].z = c.z;
        scene.coopPlayers[1].health = c.health;
        KelvarinDoor door;
        door.x = 1000;
        door.z = 2000;
        EXPECT_EQ(scene.teammateNearDoor(door), c.keeps);
    }
}

}  // namespace
}  // namespace morvath

/*
 * Records a short replay of the first level and plays it back through replayCheck, in an
 * installation folder whose name holds a non-ASCII letter. Recording and each playback use a scene
 * of their own, loaded from the same root, so only the replay file on disk passes from one to the
 * next. The last playback runs after the level file has been deleted and expects the reason for
 * the failed start with the folder's name intact. That step comes last because it spoils the
 * installation for any later load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "checks/harness/builtin_diagnostics.h"
#include "coop/replays/replay_recorder.h"
#include "fixtures/error_of.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "frontend/menu_init.h"

namespace morvath::checks {
namespace {

// The first level of the installation at `root`, loaded as the program loads it.
struct LoadedInstallation {
    // The scene's initialiser calls services(), which takes the addresses of menus and modes. They
    // are declared before the scene, so they already exist at that point and outlive it on
    // destruction.
    explicit LoadedInstallation(const std::filesystem::path& root) : scene(ScenePlatform{}, services()) {
        scene.root = root;
        scene.levelPath = root / "GameData" / "PS1" / "CD" / "SECT11" / "L111LEV.MAP";
        scene.load(false);
    }
    SceneServices services() {
        SceneServices s;
        s.menuScreens = &menus;
        s.gameModes = &modes;
        return s;
    }
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    Scene scene;
};

// Fixed answers keep the result independent of the machine: no process counts as running, and the
// free space is 2^40 bytes. The shift is done on a 64-bit value because it would not fit in 32
// bits.
coop::ReplayServices replayServices() {
    coop::ReplayServices services;
    services.processRunning = [](std::uint32_t) { return false; };
    services.freeSpace = [](const std::filesystem::path&) { return std::uint64_t{1} << 40; };
    return services;
}

TEST(ReplayCheck, PlaysAWholeReplayAndKeepsEveryCharacterOfAStartsReason) {
    // An installation in a folder whose name is not ASCII.
    fixtures::TempRoot scratch;
    // The game data is written to the scratch root first and then copied, so that the installation
    // itself sits one level down, in the folder with the non-ASCII name.
    fixtures::writeGameData(scratch);
    const std::filesystem::path root = scratch.path() / "Überreste";
    std::filesystem::create_directories(root);
    std::filesystem::copy(scratch.path() / "GameData", root / "GameData", std::filesystem::copy_options::recursive);

    std::filesystem::path replay;
    {
        LoadedInstallation walked(root);
        Scene& scene = walked.scene;
        initMenu(scene.menu, root, root / "profile");
        // Menu and briefing are switched off after initMenu, so nothing it sets can bring the menu
        // back before the first tick.
        scene.menu.menuOpen = false;
        scene.mission.briefShowing = 0;
        scene.replayRecording = true;
        coop::ReplayRecorder recorder(scene, replayServices());
        for (int step = 0; step < 60; ++step) {
            // Each tick is followed by one recorded step, so the replay holds sixty steps, each
            // taken after the scene has moved on.
            scene.tick(1, 0, false);
            recorder.recordReplayStep();
        }
        replay = scene.replayFile.finalPath;
        recorder.finishRecording();
    }
    // Checked once the recorder and its scene are gone, so the finished file must stand on its
    // own.
    ASSERT_TRUE(std::filesystem::is_regular_file(replay));

    CheckServices services{.replays = replayServices()};
    {
        LoadedInstallation program(root);
        CheckRun run{.scene = program.scene, .services = services, .replayToCheck = replay};
        EXPECT_EQ(replayCheck(run), 0);
    }
    {
        // The level the replay names is gone once the program has started: the start's reason
        // names it with the folder's whole name.
        LoadedInstallation program(root);
        const std::filesystem::path level = program.scene.levelPath;
        // The level is deleted only after the constructor has loaded it; done earlier, that load
        // would fail before replayCheck was reached.
        std::filesystem::remove(level);
        CheckRun run{.scene = program.scene, .services = services, .replayToCheck = replay};
        EXPECT_EQ(morvath::testing::errorOf([&] { replayCheck(run); }), "Missing asset: " + level.string());
    }
}

}  // namespace
}  // namespace morvath::checks

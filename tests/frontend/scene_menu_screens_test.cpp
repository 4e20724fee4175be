/*
 * Checks that SceneMenuScreens connects a Scene to its menu while it lives and clears both links
 * when it is destroyed. It is declared after the Scene, so it goes first, while the Scene it
 * clears still exists. The second test follows a finished level through that link: ticks run the
 * exit fade, the results open on the Scene's own menu, and a manual clock decides when they are
 * ready.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fixtures/game_data_installation.h"
#include "frontend/menu_init.h"
#include "frontend/menu_navigation.h"
#include "frontend/scene_menu_screens.h"
#include "platform/system/clock.h"
#include "scene/scene.h"

namespace morvath {
namespace {

TEST(SceneMenuScreens, PlugsIntoTheSceneAndUnplugsWhenItGoes) {
    Scene scene;
    {
        SceneMenuScreens screens(scene);
        EXPECT_EQ(scene.services.menuScreens, &screens);
        scene.services.menuScreens->openMain(true);
        EXPECT_TRUE(scene.menu.menuOpen);
        EXPECT_TRUE(scene.menu.gameInProgress);

        // The statistics pages' texts are the game's own.
        const MenuPageTexts* texts = scene.menu.services.pageTexts;
        ASSERT_NE(texts, nullptr);
        // Set after the pointer was fetched, so the texts must read the menu's current lines and
        // not an earlier copy.
        scene.menu.survivalResultLines = {L"Victory\nScore: 30"};
        EXPECT_EQ(texts->survivalResultLines(), scene.menu.survivalResultLines);
        EXPECT_EQ(texts->statsText(scene.menu), statsText(scene.menu));
        const SurvivalRun run{L"Colony Hive", 1, 0, 65, 2, 50, 1, 0, 75, L"Overrun"};
        EXPECT_EQ(texts->survivalRunSummary(run), survivalRunSummary(run));
        EXPECT_EQ(texts->achievement(97).title, L"Tour of duty.");
    }
    EXPECT_EQ(scene.services.menuScreens, nullptr);
    EXPECT_EQ(scene.menu.services.pageTexts, nullptr);
}

// The program's order: the level loads, the menu starts up on the same installation, then play.
TEST(SceneMenuScreens, AFinishedCampaignLevelOpensTheResultsOnTheScenesMenu) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root);
    // This clock moves only when told to, so the ticks below take no time on it and the reveal
    // cannot finish early.
    auto clock = std::make_shared<plat::ManualClock>(50000);
    Scene scene(ScenePlatform{.clock = clock});
    SceneMenuScreens screens(scene);
    scene.root = root.path();
    scene.levelPath = fixtures::gameLevelPath(root, "111");
    scene.load(false);
    initMenu(scene.menu, root.path(), {});
    scene.menu.menuOpen = false;
    scene.menu.gameInProgress = true;
    scene.mission.briefShowing = 0;

    // Above 100 on purpose: the results page is expected to receive 100.
    scene.lastStats.killPercent = 130;
    scene.lastStats.secretPercent = 40;
    scene.lastStats.objectivePercent = 100;
    scene.exitFadeActive = true;
    scene.exitFadeCounter = 0;
    // Stops as soon as the menu opens; the limit of 25 ticks makes a menu that stays shut fail the
    // test instead of hanging it.
    for (int t = 0; t < 25 && !scene.menu.menuOpen; ++t) scene.tick(0.0, 0.0, false);

    const Menu& menu = scene.menu;
    EXPECT_TRUE(menu.menuOpen);
    EXPECT_TRUE(menu.gameInProgress);
    EXPECT_EQ(menu.screen, "results");
    EXPECT_EQ(menu.results, (std::array<std::uint32_t, 3>{100, 40, 100}));
    EXPECT_EQ(menu.passThreshold, static_cast<std::uint32_t>(Mission::passThreshold(scene.mission.missionIndex)));
    EXPECT_FALSE(resultsReady(menu));
    clock->advance(kResultsRevealMs);
    EXPECT_TRUE(resultsReady(menu)) << "the reveal runs on the Scene's clock";
}

}  // namespace
}  // namespace morvath

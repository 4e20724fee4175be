// A Survival run through the whole program: the player's achievements read at start-up, the arena
// chosen from the main menu with the keys, played in the main loop, and recorded as "Quit" when
// the window closes mid-run; the statistics page then reads it back. And what else of the game
// modes the program plugs into the menu and the loop.
#include <gtest/gtest.h>

#include <string>

#include "app/program_rig.h"
#include "app/startup/mode_progress.h"
#include "fixtures/file_contents.h"
#include "frontend/screens/browse_lists.h"
#include "modes/save_slot_list.h"
#include "scene/menu_page_texts.h"
#include "modes/survival_history.h"
#include "platform/window/virtual_keys.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;
using testing::ProgramRig;

TEST(SurvivalProgram, TheMenuStartsTheArenaAndClosingTheWindowRecordsTheRunAsQuit) {
    ProgramRig rig;
    ModeProgress progress(rig.scene);
    rig.progressPlugin = &progress;
    rig.root.writeText("decompilation/user/achievements.txt", "91\n");
    Program& program = rig.program();
    ASSERT_FALSE(program.start());
    ASSERT_TRUE(program.pass());
    Scene& scene = rig.scene;
    EXPECT_TRUE(scene.menu.achievements.isUnlocked(91)) << "the player's achievements are read at start-up";

    // Main menu: Start, Load, Survival; the Survival screen: arena, skulls, Play Classic Survival.
    for (const std::uint32_t key : {vk::kDown, vk::kDown, vk::kEnter}) ASSERT_TRUE(rig.tap(program, key));
    ASSERT_EQ(scene.menu.screen, "survival");
    for (const std::uint32_t key : {vk::kDown, vk::kDown, vk::kEnter}) ASSERT_TRUE(rig.tap(program, key));
    ASSERT_TRUE(scene.survival.runActive);
    EXPECT_FALSE(scene.menu.menuOpen);
    EXPECT_TRUE(scene.menu.difficultyLocked);
    EXPECT_TRUE(program.mainWindow()->mouseCaptured());
    EXPECT_EQ(scene.survival.pack.name, L"Colony Hive");

    const std::uint32_t steps = program.loop()->fixedSteps();
    for (int i = 0; i < 90; ++i) {
        rig.advance(1.0 / 30.0);
        ASSERT_TRUE(program.pass());
    }
    EXPECT_GE(program.loop()->fixedSteps() - steps, 89u);
    EXPECT_GE(scene.survival.runTicks, 89u) << "the run's rules step with the loop";

    rig.window.push(plat::Event::simple(plat::EventKind::Close));
    rig.advance(1.0 / 30.0);
    EXPECT_FALSE(program.pass());
    EXPECT_EQ(program.shutdown(), 0);
    const auto history = readSurvivalHistory(rig.root.path() / "survival_history.txt");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.front().name, L"Colony Hive");
    EXPECT_EQ(history.front().result, L"Quit");
    EXPECT_EQ(history.front().seconds, scene.survival.runTicks / 30);

    openStats(scene.menu);
    EXPECT_EQ(scene.menu.survivalHistory, history) << "the statistics read the history the game modes keep";
}

TEST(ProgramModes, TheMenuReadsTheGameModesSlotsTextsAndArenasAndTheToastCountsDownWithTheSteps) {
    ProgramRig rig;
    ModeProgress progress(rig.scene);
    rig.progressPlugin = &progress;
    Program& program = rig.playing();
    Scene& scene = rig.scene;
    const MenuServices& services = scene.menu.services;
    EXPECT_EQ(services.saveSlots, &progressSlotReader());
    ASSERT_NE(services.pageTexts, nullptr);
    EXPECT_FALSE(services.pageTexts->achievement(1).title.empty());
    ASSERT_TRUE(services.loadLevelPack);
    LevelPack pack;
    ASSERT_TRUE(services.loadLevelPack(rig.root.path() / "GameData" / "SURVIVAL", pack));
    EXPECT_EQ(pack.name, L"Colony Hive") << "the arena preview reads the packs";

    scene.menu.achievements.toastText = L"Unlocked";
    scene.menu.achievements.toastCountdown = 100;
    const std::uint32_t steps = program.loop()->fixedSteps();
    for (int i = 0; i < 30; ++i) {
        rig.advance(1.0 / 30.0);
        ASSERT_TRUE(program.pass());
    }
    const std::uint32_t stepped = program.loop()->fixedSteps() - steps;
    EXPECT_GE(stepped, 29u);
    EXPECT_EQ(scene.menu.achievements.toastCountdown, 100u - stepped) << "one tick off the toast each step";
}

}  // namespace
}  // namespace morvath::app

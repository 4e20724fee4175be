/*
 * Checks that building a SceneModeServices fills the menu's empty reader slots and keeps a reader
 * that is already set, and that its Survival director carries out a pending setup.
 */
#include <gtest/gtest.h>

#include "fixtures/arena_folder.h"
#include "modes/level_pack.h"
#include "modes/mode_services.h"
#include "modes/survival_history.h"
#include "modes/survival_mode.h"
#include "survival_scene.h"

namespace morvath {
namespace {

TEST(SceneModeServices, PlugsTheMenusReadersUnlessItHasSome) {
    fixtures::TempRoot root;
    Scene scene;
    // The history file is written under this same root, which is where the plugged reader looks
    // for it.
    scene.menu.userRoot = root.path();
    const SceneModeServices modes(scene);
    const MenuServices& services = scene.menu.services;
    ASSERT_TRUE(services.readSurvivalHistory);
    ASSERT_TRUE(services.loadLevelPack);

    root.writeText("survival_history.txt", survivalHistoryLine({L"Foundry Lair", 1, 2, 3, 4, 5, 6, 7, 8, L"Quit"}));
    ASSERT_EQ(services.readSurvivalHistory(scene.menu).size(), 1u);
    const auto folder = fixtures::writeArenaFolder(root, "GameData/SURVIVAL2", "name=Foundry Lair\nsize=12,9\nstart=2,3\ndoor=5,0,0,1,5:1\n");
    LevelPack pack;
    ASSERT_TRUE(services.loadLevelPack(folder, pack));
    EXPECT_EQ(pack.name, L"Foundry Lair");

    Scene other;
    // Answers false for a folder that the plugged reader has just accepted, so a false below can
    // come only from this one.
    other.menu.services.loadLevelPack = [](const std::filesystem::path&, LevelPack&) { return false; };
    const SceneModeServices kept(other);
    LevelPack unread;
    EXPECT_FALSE(other.menu.services.loadLevelPack(folder, unread)) << "a reader already there stays";
}

TEST(SceneModeServices, TheDirectorSetsAPendingRunUpOnce) {
    SurvivalScene s;
    Scene& scene = s.scene;
    EXPECT_TRUE(s.modes.survivalDirector()) << "nothing pending";
    loadSurvivalArena(scene, false);
    scene.survival.setupPending = true;
    // 7 is a marker: the setup puts 180 here, so the change shows that the director ran it.
    scene.survival.betweenWaveCountdown = 7;
    EXPECT_TRUE(s.modes.survivalDirector());
    EXPECT_FALSE(scene.survival.setupPending);
    EXPECT_EQ(scene.survival.betweenWaveCountdown, 180u) << "set up again";
}

}  // namespace
}  // namespace morvath

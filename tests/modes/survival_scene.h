#pragma once
// A Scene on the synthetic installation with its Colony Hive arena, the game modes' own services
// plugged in and a main menu that opens as the front end's does, for the tests of Survival runs.
//
//   SurvivalScene s;
//   loadSurvivalArena(s.scene, false);      // the run starts on the menu's arena (0: Colony Hive)
//   s.step(0, 0, false);                    // one simulation step and the rules after it

#include <filesystem>
#include <string>

#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "modes/mode_services.h"
#include "scene/scene.h"

namespace morvath {

// The main menu as the front end opens it, as far as the game modes rely on it.
class MainMenuScreens final : public MenuScreens {
public:
    explicit MainMenuScreens(Menu& menu) : menu_(menu) {}
    void openResults(const MissionStats&, bool, std::uint32_t) override {}
    void openMain(bool gameInProgress) override {
        menu_.menuOpen = true;
        menu_.gameInProgress = gameInProgress;
        menu_.screen = "main";
        menu_.screenStack.clear();
        menu_.statusText.clear();
        ++opened;
    }
    int opened = 0;

private:
    Menu& menu_;
};

class SurvivalScene {
public:
    SurvivalScene() : scene(ScenePlatform{}, SceneServices{&render, nullptr, nullptr, {}}), menus(scene.menu), modes(scene) {
        fixtures::writeGameData(root);
        scene.services.menuScreens = &menus;
        scene.services.gameModes = &modes;
        scene.root = root.path();
        scene.menu.userRoot = root.path();
        scene.menu.dataRoot = root.path();
        scene.levelPath = fixtures::gameLevelPath(root, "111");
    }
    SurvivalScene(const SurvivalScene&) = delete;
    SurvivalScene& operator=(const SurvivalScene&) = delete;

    // One fixed step as the main loop runs it: the tick, then the level rules.
    void step(double move, double strafe, bool fire) {
        scene.fireHeld = fire;
        scene.tick(move, strafe, false);
        scene.tickRules();
    }

    std::filesystem::path historyFile() const { return root.path() / "survival_history.txt"; }

    fixtures::TempRoot root;
    fixtures::RecordingRenderServices render;
    Scene scene;
    MainMenuScreens menus;
    SceneModeServices modes;
};

}  // namespace morvath

#pragma once
// A Scene on the synthetic installation, with recording doubles for its neighbours, for the tests
// of the game modes and the campaign saves.
//
//   CampaignScene campaign;                 // the fixture disc: every mission's level installed
//   campaign.load("111");
//   campaign.passMission();                 // passed, objectives met: the slots may be written

#include <filesystem>
#include <string>

#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "scene/scene.h"

namespace morvath {

class CampaignScene {
public:
    CampaignScene() : scene(ScenePlatform{}, SceneServices{&render, &menus, &modes, {}}) {
        fixtures::writeGameData(root);
        scene.root = root.path();
        scene.menu.userRoot = root.path();
        scene.menu.dataRoot = root.path();
    }
    CampaignScene(const CampaignScene&) = delete;
    CampaignScene& operator=(const CampaignScene&) = delete;

    std::filesystem::path level(const std::string& code) const { return fixtures::gameLevelPath(root, code); }
    void load(const std::string& code) {
        scene.levelPath = level(code);
        scene.load(false);
    }
    // The level's exit has been taken with every objective met.
    void passMission() {
        scene.mission.levelFinished = 1;
        scene.mission.objectiveKinds.clear();  // no scored objectives: 100 %
    }

    fixtures::TempRoot root;
    fixtures::RecordingRenderServices render;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    Scene scene;
};

}  // namespace morvath

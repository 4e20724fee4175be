#include "frontend/scene_menu_screens.h"

#include "frontend/menu_navigation.h"

namespace morvath {

SceneMenuScreens::SceneMenuScreens(Scene& scene) : scene_(scene) { scene_.services.menuScreens = this; }

SceneMenuScreens::~SceneMenuScreens() {
    if (scene_.services.menuScreens == this) scene_.services.menuScreens = nullptr;
}

void SceneMenuScreens::openResults(const MissionStats& stats, bool passed, std::uint32_t passThreshold) {
    morvath::openResults(scene_.menu, stats, passed, passThreshold);
}

void SceneMenuScreens::openMain(bool gameInProgress) { morvath::openMain(scene_.menu, gameInProgress); }

}  // namespace morvath

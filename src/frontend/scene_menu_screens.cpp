/*
 * Registers itself with a Scene on construction and forwards its requests to the menu functions,
 * acting on that Scene's menu.
 */
#include "frontend/scene_menu_screens.h"

#include "frontend/menu_navigation.h"

namespace morvath {

SceneMenuScreens::SceneMenuScreens(Scene& scene) : scene_(scene), pageTexts_(scene.menu) {
    scene_.services.menuScreens = this;
    if (scene_.menu.services.pageTexts == nullptr) scene_.menu.services.pageTexts = &pageTexts_;
}

SceneMenuScreens::~SceneMenuScreens() {
    // Only pointers still aimed at this object are cleared, so a replacement plugged in later
    // stays.
    if (scene_.services.menuScreens == this) scene_.services.menuScreens = nullptr;
    if (scene_.menu.services.pageTexts == &pageTexts_) scene_.menu.services.pageTexts = nullptr;
}

void SceneMenuScreens::openResults(const MissionStats& stats, bool passed, std::uint32_t passThreshold) {
    morvath::openResults(scene_.menu, stats, passed, passThreshold);
}

void SceneMenuScreens::openMain(bool gameInProgress) { morvath::openMain(scene_.menu, gameInProgress); }

}  // namespace morvath

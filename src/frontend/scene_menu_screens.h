#pragma once
// The screens the Scene opens (a campaign level's results, the main menu after a death), carried
// out on the Scene's own menu. The program plugs one into the Scene's services; it also hands the
// menu painter the statistics pages' texts.

#include "frontend/screens/browse_lists.h"
#include "scene/scene.h"

namespace morvath {

class SceneMenuScreens final : public MenuScreens {
public:
    // Serves `scene` from now on, and its menu's page texts unless it has some; `scene` must
    // outlive this object, which unplugs itself when it goes.
    explicit SceneMenuScreens(Scene& scene);
    ~SceneMenuScreens() override;
    SceneMenuScreens(const SceneMenuScreens&) = delete;
    SceneMenuScreens& operator=(const SceneMenuScreens&) = delete;

    void openResults(const MissionStats& stats, bool passed, std::uint32_t passThreshold) override;
    void openMain(bool gameInProgress) override;

private:
    Scene& scene_;
    StatisticsPageTexts pageTexts_;
};

}  // namespace morvath

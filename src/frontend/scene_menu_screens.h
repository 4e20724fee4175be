#pragma once
// The screens the Scene opens (a campaign level's results, the main menu after a death), carried
// out on the Scene's own menu. The program plugs one into the Scene's services.

#include "scene/scene.h"

namespace morvath {

class SceneMenuScreens final : public MenuScreens {
public:
    // Serves `scene` from now on; `scene` must outlive this object, which unplugs itself when it goes.
    explicit SceneMenuScreens(Scene& scene);
    ~SceneMenuScreens() override;
    SceneMenuScreens(const SceneMenuScreens&) = delete;
    SceneMenuScreens& operator=(const SceneMenuScreens&) = delete;

    void openResults(const MissionStats& stats, bool passed, std::uint32_t passThreshold) override;
    void openMain(bool gameInProgress) override;

private:
    Scene& scene_;
};

}  // namespace morvath

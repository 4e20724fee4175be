#pragma once
// The achievements in the program's run: read from the player's achievements.txt at start-up,
// and after each fixed step the per-step tally (kills by weapon, health, armour, weapons found)
// and one tick off the unlock toast. Survival runs need nothing more of the loop: they reach the
// Scene through its game-mode services.

#include <filesystem>

#include "app/program_plugins.h"
#include "scene/scene.h"

namespace morvath::app {

class ModeProgress final : public ProgressPlugin {
public:
    explicit ModeProgress(Scene& scene) : scene_(scene) {}
    bool loadAchievements(const std::filesystem::path& file) override;
    void afterStep() override;

private:
    Scene& scene_;
};

}  // namespace morvath::app

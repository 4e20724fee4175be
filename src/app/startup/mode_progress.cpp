#include "app/startup/mode_progress.h"

#include "modes/achievements.h"

namespace morvath::app {

void ModeProgress::loadAchievements(const std::filesystem::path& file) {
    morvath::loadAchievements(scene_.menu.achievements, file);
}

void ModeProgress::afterStep() { stepAchievements(scene_); }

}  // namespace morvath::app

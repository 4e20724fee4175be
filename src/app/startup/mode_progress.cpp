/*
 * Forwards the achievement load and the per-step tally to the modes code for one Scene.
 */
#include "app/startup/mode_progress.h"

#include "modes/achievements.h"

namespace morvath::app {

bool ModeProgress::loadAchievements(const std::filesystem::path& file) {
    return morvath::loadAchievements(scene_.menu.achievements, file);
}

void ModeProgress::afterStep() { stepAchievements(scene_); }

}  // namespace morvath::app

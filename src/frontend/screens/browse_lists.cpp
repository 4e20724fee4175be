#include "frontend/screens/browse_lists.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include "frontend/menu_navigation.h"
#include "scene/replay_file.h"

namespace morvath {

void rescanReplays(Menu& menu) {
    menu.replays.clear();
    std::error_code error;
    std::filesystem::directory_iterator files(replaysFolder(menu), error);
    for (; !error && files != std::filesystem::directory_iterator(); files.increment(error)) {
        const std::filesystem::path& path = files->path();
        if (path.extension() != ".qxr") continue;
        std::error_code fileError;
        if (!files->is_regular_file(fileError) || fileError) continue;
        const std::uintmax_t size = files->file_size(fileError);
        if (fileError) continue;
        if (isPlausibleReplay(path, size)) menu.replays.push_back(path);
    }
    std::ranges::sort(menu.replays, std::greater<>());
    menu.selectedReplay = 0;
}

void openStats(Menu& menu) {
    menu.survivalHistory =
        menu.services.readSurvivalHistory ? menu.services.readSurvivalHistory(menu) : std::vector<SurvivalRun>{};
    menu.achievementPosition = 0;
    menu.historyPosition = 0;
    menu.unlockedAchievementIds.clear();
    for (std::uint32_t id = 1; id <= kAchievementCount; ++id) {
        if (menu.achievements.isUnlocked(id)) menu.unlockedAchievementIds.push_back(id);
    }
    rescanReplays(menu);
    pushScreen(menu, "stats");
}

void openReplays(Menu& menu) {
    rescanReplays(menu);
    pushScreen(menu, "replays");
}

}  // namespace morvath

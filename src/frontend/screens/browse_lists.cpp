/*
 * Fills the menu's lists for the statistics and replay screens and composes the statistics page
 * from them. The open functions refresh the lists before pushing their screen; statsText then only
 * reads what is stored in the menu, so its run and replay figures are as old as the last refresh.
 */
#include "frontend/screens/browse_lists.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include "frontend/menu_navigation.h"
#include "scene/achievement_table.h"
#include "scene/replay_file.h"

namespace morvath {

void rescanReplays(Menu& menu) {
    menu.replays.clear();
    std::error_code error;
    // The error-code overloads keep a missing folder from throwing; the loop simply does not run
    // and the list stays empty.
    std::filesystem::directory_iterator files(replaysFolder(menu), error);
    for (; !error && files != std::filesystem::directory_iterator(); files.increment(error)) {
        const std::filesystem::path& path = files->path();
        if (path.extension() != ".qxr") continue;
        // A separate code for each file lets one unreadable entry be skipped without ending the
        // scan.
        std::error_code fileError;
        if (!files->is_regular_file(fileError) || fileError) continue;
        const std::uintmax_t size = files->file_size(fileError);
        if (fileError) continue;
        if (isPlausibleReplay(path, size)) menu.replays.push_back(path);
    }
    // Directory order is unspecified, so the sort is what makes the list's order repeatable.
    std::ranges::sort(menu.replays, std::greater<>());
    menu.selectedReplay = 0;
}

void openStats(Menu& menu) {
    // With no history reader plugged in, the old runs are replaced by an empty list.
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

std::wstring statsText(const Menu& menu) {
    const AchievementStore& store = menu.achievements;
    // Both ends of the id range are included.
    auto unlockedIn = [&](std::uint32_t first, std::uint32_t last) {
        std::uint32_t n = 0;
        for (std::uint32_t id = first; id <= last; ++id) n += store.isUnlocked(id) ? 1 : 0;
        return n;
    };
    std::uint32_t points = 0;
    for (std::uint32_t id = 1; id <= kAchievementCount; ++id) {
        if (store.isUnlocked(id)) points += achievementInfo(id).points;
    }

    // The best score and best waves are tracked separately and may come from different runs.
    std::uint64_t wins = 0, kills = 0, deaths = 0, ammo = 0, seconds = 0, bestScore = 0;
    std::uint32_t bestWaves = 0;
    for (const SurvivalRun& run : menu.survivalHistory) {
        wins += run.result == L"Victory" ? 1 : 0;
        kills += run.kills;
        deaths += run.deaths;
        ammo += run.ammoUsed;
        seconds += run.seconds;
        bestScore = std::max(bestScore, run.score);
        bestWaves = std::max(bestWaves, run.wavesSurvived);
    }

    const auto n = [](auto value) { return std::to_wstring(value); };
    // Perfect clears occupy a block of ids as long as the campaign block, hence the - 1 on its
    // last id. Minutes are cut from the summed seconds, so two runs of 90 s count as 3 minutes.
    return L"Campaign missions cleared  " + n(unlockedIn(1, kCampaignAchievementLevels)) + L" / " +
           n(kCampaignAchievementLevels) + L"   Perfect  " +
           n(unlockedIn(kFirstPerfectAchievement, kFirstPerfectAchievement + kCampaignAchievementLevels - 1)) +
           L"\nSurvival runs  " + n(menu.survivalHistory.size()) + L"   Wins  " + n(wins) + L"\nSurvival kills  " +
           n(kills) + L"   Deaths  " + n(deaths) + L"\nAmmo used  " + n(ammo) + L"   Minutes played  " +
           n(seconds / 60) +
           L"\nBest score  " + n(bestScore) + L"   Best waves  " + n(bestWaves) + L"\nAchievements  " +
           n(unlockedIn(1, kAchievementCount)) + L" / " + n(kAchievementCount) + L"   Points  " + n(points) +
           L"\nSaved replays  " + n(menu.replays.size());
}

}  // namespace morvath

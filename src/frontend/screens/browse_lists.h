#pragma once
// The lists the statistics and replay screens browse: the recorded Survival runs, the unlocked
// achievements and the replay files, each read afresh when its screen opens.

#include <string>

#include "scene/menu.h"
#include "scene/menu_page_texts.h"

namespace morvath {

// Rebuilds `replays` from the ".qxr" files (extension in lower case) of the replays folder that
// are regular files and pass the replay list's plausibility check, greatest name first; selects
// the first. A missing or unreadable folder lists what was found before the error.
void rescanReplays(Menu& menu);

// Reads the Survival run history and the unlocked achievements, rescans the replays, puts the
// browsing positions back to the start and shows "stats".
void openStats(Menu& menu);

// Rescans the replays and shows "replays".
void openReplays(Menu& menu);

// The statistics page from the lists openStats read: campaign levels cleared and perfect, the
// Survival runs with their wins, kills, deaths, ammunition, minutes, best score and waves, the
// unlocked achievements with their points, and the saved replays. Seven lines.
std::wstring statsText(const Menu& menu);

// The statistics pages' texts of one menu, as the menu painter asks for them: statsText, the run
// summary and the achievement table of the Scene library, and the menu's last run results.
class StatisticsPageTexts final : public MenuPageTexts {
public:
    explicit StatisticsPageTexts(const Menu& menu) : menu_(menu) {}
    std::wstring statsText(const Menu& menu) const override { return morvath::statsText(menu); }
    std::wstring survivalRunSummary(const SurvivalRun& run) const override {
        return morvath::survivalRunSummary(run);
    }
    std::vector<std::wstring> survivalResultLines() const override { return menu_.survivalResultLines; }
    AchievementInfo achievement(std::uint32_t id) const override { return achievementInfo(id); }

private:
    const Menu& menu_;
};

}  // namespace morvath

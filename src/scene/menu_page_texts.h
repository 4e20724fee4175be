#pragma once
// The texts of the statistics pages: the statistics page, a Survival run's summary, the result
// lines of the last Survival run and the achievement table. The menu painter draws them through
// this interface; the front end's SceneMenuScreens plugs in the game's own texts.

#include <cstdint>
#include <string>
#include <vector>

#include "scene/achievement_table.h"
#include "scene/menu.h"
#include "scene/survival_run.h"

namespace morvath {

class MenuPageTexts {
public:
    virtual ~MenuPageTexts() = default;
    // The "stats" page.
    virtual std::wstring statsText(const Menu& menu) const = 0;
    // The results text of one recorded run.
    virtual std::wstring survivalRunSummary(const SurvivalRun& run) const = 0;
    // The lines the last finished Survival run left for "survival results".
    virtual std::vector<std::wstring> survivalResultLines() const = 0;
    // The table's row of achievement id 1..101.
    virtual AchievementInfo achievement(std::uint32_t id) const = 0;
};

}  // namespace morvath

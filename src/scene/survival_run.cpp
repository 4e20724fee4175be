/*
 * Joins a run's counters and result into one display string, with no line break at the end.
 */
#include "scene/survival_run.h"

namespace morvath {

std::wstring survivalRunSummary(const SurvivalRun& run) {
    // Seconds below ten need the added zero: 187 seconds gives 3:07. Hours stay in minutes.
    const std::uint32_t seconds = run.seconds % 60;
    return run.result + L"\nScore: " + std::to_wstring(run.score) + L"\nKills: " + std::to_wstring(run.kills) +
           L"   Deaths: " + std::to_wstring(run.deaths) + L"\nTime: " + std::to_wstring(run.seconds / 60) +
           (seconds < 10 ? L":0" : L":") + std::to_wstring(seconds) + L"\nAmmo used: " + std::to_wstring(run.ammoUsed) +
           L"   Accuracy: " + std::to_wstring(run.accuracy) + L"%\nWaves survived: " + std::to_wstring(run.wavesSurvived);
}

}  // namespace morvath

#pragma once
// One finished, restarted or left Survival run as survival_history.txt keeps it; the statistics
// pages browse the list of them, and the results screen shows the summary of the one that ended.

#include <cstdint>
#include <string>

namespace morvath {

struct SurvivalRun {
    std::wstring name;  // the arena
    std::uint32_t kills = 0;
    std::uint32_t deaths = 0;
    std::uint32_t seconds = 0;
    std::uint32_t ammoUsed = 0;
    std::uint32_t accuracy = 0;  // percent of shots that hit
    std::uint32_t wavesSurvived = 0;
    std::uint32_t skullMask = 0;
    std::uint64_t score = 0;
    std::wstring result;  // "Victory", "Overrun", "Quit" or "Restarted"

    bool operator==(const SurvivalRun&) const = default;
};

// The results text of a run, six lines:
//   Victory
//   Score: 12000
//   Kills: 40   Deaths: 1
//   Time: 2:05
//   Ammo used: 310   Accuracy: 75%
//   Waves survived: 10
std::wstring survivalRunSummary(const SurvivalRun& run);

}  // namespace morvath

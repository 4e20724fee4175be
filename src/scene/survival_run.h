#pragma once
// One finished, restarted or left Survival run as survival_history.txt keeps it; the statistics
// pages browse the list of them.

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

}  // namespace morvath

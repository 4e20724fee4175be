#pragma once
// The player's weapons, status panel and motion tracker: the fields the world touches. The
// weapon routines and panel drawing belong to their own subsystem.

#include <cstdint>
#include <vector>

namespace morvath {

class KelvarinWeapons {
public:
    std::uint32_t selectedWeapon = 0;   // slot 0..4
    std::uint32_t rounds = 0;           // the selected weapon's round count
    std::uint32_t reloadCountdown = 0;  // 30 ticks after a reload starts
    std::uint32_t animationState = 0;   // 0 = idle
    std::vector<std::uint32_t> pendingSounds;  // emptied by the caller
};

}  // namespace morvath

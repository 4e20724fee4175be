#pragma once
// The player's achievements as the menu holds them: which of the ids 1..101 are unlocked. The
// game modes unlock them and keep achievements.txt; the menu's screens read them.

#include <array>
#include <cstdint>
#include <string>

namespace morvath {

inline constexpr std::uint32_t kAchievementCount = 101;

struct AchievementStore {
    std::array<bool, kAchievementCount + 1> unlocked{};  // by id; index 0 is never set
    // The toast of the last unlock: its text and the ticks it stays up (the main loop lowers it).
    std::wstring toastText;
    std::uint32_t toastCountdown = 0;

    bool isUnlocked(std::uint32_t id) const { return id < unlocked.size() && unlocked[id]; }
};

}  // namespace morvath

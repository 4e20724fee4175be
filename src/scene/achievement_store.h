#pragma once
// The player's achievements as the menu holds them: which of the ids 1..101 are unlocked, the
// toast of the last unlock, the file they are kept in, and the kill tallies the per-step check
// carries between steps. The game modes unlock them and keep achievements.txt; the menu's
// screens and the HUD read them.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace morvath {

inline constexpr std::uint32_t kAchievementCount = 101;

struct AchievementStore {
    std::array<bool, kAchievementCount + 1> unlocked{};  // by id; index 0 is never set
    // The toast of the last unlock: its text and the ticks it stays up (the main loop lowers it).
    std::wstring toastText;
    std::uint32_t toastCountdown = 0;

    std::filesystem::path path;  // achievements.txt; empty: achievements are off

    // Kill tallies of enemy kinds 2..14 as the image held them at the last step.
    std::array<std::uint32_t, 13> lastKindTallies{};
    // Since the last death: kills with the pistol, shotgun, carbine and autogun (weapons 0..3),
    // with the flamethrower, and the three kinds-with-a-weapon counts.
    std::array<std::uint32_t, 4> weaponKills{};
    std::uint32_t flameKills = 0;
    std::uint32_t pistolWarriorKills = 0;
    std::uint32_t shotgunHumanKills = 0;
    std::uint32_t autogunSmallKills = 0;
    // Since the level load: shotgun, flamethrower, carbine and autogun owned at the last step,
    // and the enemy component's flamethrower kill counter then.
    std::array<bool, 4> weaponSeen{};
    std::uint32_t lastFlameCounter = 0;

    bool isUnlocked(std::uint32_t id) const { return id < unlocked.size() && unlocked[id]; }

    // A death starts the per-life tallies again.
    void clearDeathTallies() {
        weaponKills = {};
        flameKills = 0;
        pistolWarriorKills = 0;
        shotgunHumanKills = 0;
        autogunSmallKills = 0;
    }
    // A level load starts the per-level ones again.
    void clearLevelTallies() {
        weaponSeen = {};
        lastFlameCounter = 0;
    }
};

}  // namespace morvath

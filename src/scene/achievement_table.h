#pragma once
// The 101 achievements: each id's title, description and points, 1500 points in all. Ids 1..66
// come from the 22 campaign levels (completed, completed at 100 %, completed on Bloodbath);
// 67..74 are the supply-drop levels; 75..101 weapons, kill counts, health, armour and Survival.
// The game modes unlock them; the menu's pages and the statistics read this table.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvath {

struct AchievementInfo {
    std::wstring title;
    std::wstring description;
    std::uint32_t points = 0;
};

inline constexpr std::uint32_t kAchievementPointsTotal = 1500;

// The campaign levels in achievement order: level i (0..21) gives ids i + 1, i + 23 and i + 45.
struct CampaignAchievementLevel {
    std::string_view code;  // the mission's level code, "111"
    std::uint32_t section = 0;
    std::uint32_t level = 0;
    std::wstring_view name;
    bool queensLair = false;
};
inline constexpr std::uint32_t kCampaignAchievementLevels = 22;
extern const std::array<CampaignAchievementLevel, kCampaignAchievementLevels> kCampaignAchievementLevelTable;

inline constexpr std::uint32_t kFirstPerfectAchievement = 23;   // + level index
inline constexpr std::uint32_t kFirstBloodbathAchievement = 45;  // + level index
inline constexpr std::uint32_t kFirstSupplyDropAchievement = 67;  // + supply-drop index
// The level codes of the eight supply-drop levels, ids 67..74 in order.
inline constexpr std::array<std::string_view, 8> kSupplyDropCodes = {"113", "114", "115", "155",
                                                                     "242", "243", "352", "353"};

// The achievement `id`; throws std::out_of_range ("array::at") outside 1..101.
const AchievementInfo& achievementInfo(std::uint32_t id);

}  // namespace morvath

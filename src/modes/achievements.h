#pragma once
// Unlocking achievements and keeping them: achievements.txt below the user root holds one id per
// line, appended as each one unlocks (order and repeats do not matter). The checks at a campaign
// level's exit and during a Survival run, and the per-step tally of kills by weapon, health,
// armour and weapons collected.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/system/replace_file.h"
#include "scene/achievement_table.h"
#include "scene/scene.h"

namespace morvath {

inline constexpr std::uint32_t kAchievementToastTicks = 120;

// userRoot / "decompilation/user/achievements.txt".
std::filesystem::path achievementsPath(const std::filesystem::path& userRoot);

// The ids 1..101 a file's text names, in file order: unsigned decimals separated by blanks or
// line ends. Other numbers are ignored; a field that is no number ends its line, and the next
// line is read on.
std::vector<std::uint32_t> parseAchievementIds(std::string_view text);

// Remembers `path` (empty turns achievements off), locks every id, clears the toast text, then
// unlocks the ids the file names; a missing file names none. Something at `path` that cannot be
// read (a folder, a pipe, a file past 64 KiB, a read error) names none and turns achievements off
// for the session, so nothing is written over it: false then, true otherwise.
bool loadAchievements(AchievementStore& store, const std::filesystem::path& path);

// Unlocks `id` and shows its toast for 120 ticks, once its line is in the file; a file that
// cannot be written leaves the id locked, so a later trigger tries again. Nothing with
// achievements off or for an unlocked id. Throws std::out_of_range ("array::at") above 101.
void unlockAchievement(AchievementStore& store, std::uint32_t id,
                       const plat::FileWriter& writer = plat::writeAndFlushAll);

// A campaign level's exit: the level's achievement when passed, its 100 % one when every
// percentage is 100 and its Bloodbath one on difficulty 2; a supply-drop level's achievement
// whether passed or not.
void checkLevelComplete(AchievementStore& store, std::string_view levelCode, bool passed, const MissionStats& stats,
                        std::uint32_t difficulty);

// The Survival achievements of a scored run on arena 0..2 (never called in Dirov'i Ravoder).
void checkSurvivalRun(AchievementStore& store, std::uint32_t arena, const SurvivalState& state, bool victory,
                      bool coop);

// Once per simulation step of plain solo play (not in co-op, a Survival run, the menu or the
// mission brief): kills by the selected weapon, flamethrower kills, health, armour and weapons
// collected on their levels.
void trackAchievements(Scene& scene);

// After each simulation step: the tally, then one tick off the toast.
void stepAchievements(Scene& scene);

}  // namespace morvath

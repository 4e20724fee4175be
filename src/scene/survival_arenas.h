#pragma once
// The three Survival arenas the menu offers, by index: the folder below the data root's
// "GameData" that holds each one's level.txt and map, and the name the menus, the history and
// the achievements give it.

#include <algorithm>
#include <array>
#include <cstdint>

namespace morvath {

struct SurvivalArenaInfo {
    const char* folder;
    const wchar_t* name;
};

inline constexpr std::array<SurvivalArenaInfo, 3> kSurvivalArenas = {{
    {"SURVIVAL", L"Colony Hive"},
    {"SURVIVAL2", L"Foundry Lair"},
    {"SURVIVAL3", L"Derelict Lair"},
}};

// The arena of a menu index; an index past the table names the last arena.
constexpr const SurvivalArenaInfo& survivalArenaInfo(std::uint32_t index) {
    return kSurvivalArenas[std::min<std::size_t>(index, kSurvivalArenas.size() - 1)];
}

}  // namespace morvath

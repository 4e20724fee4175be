#pragma once
// What replay recording and playback ask of the platform and of their neighbours beside them
// (the game modes and the front end, which this library does not include). The program plugs in
// the real ones; tests script them. An empty function stands for a neighbour that is missing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/system/local_time.h"
#include "scene/game_modes.h"

namespace morvath::coop {

struct ReplayServices {
    // The local time that names a recording; the host clock unless a test sets one.
    std::shared_ptr<const plat::WallClock> wallClock = std::make_shared<plat::HostWallClock>();
    // This program's process id (in recording names) and whether another one still runs (a
    // recording it left behind is then still its own).
    std::uint32_t processId = 0;
    std::function<bool(std::uint32_t processId)> processRunning;
    // The bytes the user may still write on the drive of a folder (std::filesystem::space).
    std::function<std::uint64_t(const std::filesystem::path& folder)> freeSpace;
    // A line for the session log as an error ("ERROR: " is put before it there).
    std::function<void(std::string_view text)> logError;

    // Reads an arena folder's level.txt and map into `pack` (the game modes' loadLevelPack);
    // false for a missing or invalid pack.
    std::function<bool(const std::filesystem::path& folder, LevelPack& pack)> loadArenaPack;
    // Sets the loaded arena up for a replayed Survival run; false when it cannot be. Empty: the
    // Scene's game modes set it up as the first rules step would.
    std::function<bool()> setUpSurvivalArena;
    // Brings the front end back on the replay list, freshly read: the main menu without a game,
    // then "replays" on top of it.
    std::function<void()> showReplayList;
};

// The host's services: its clock, process, drive and session log. The neighbours' functions are
// left for the program to fill.
ReplayServices hostReplayServices();

}  // namespace morvath::coop

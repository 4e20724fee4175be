#pragma once
// What replay recording and playback ask of the platform and of the Survival arena set-up. The
// program plugs in the real ones; tests script them. An empty function stands for one that is
// missing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/system/local_time.h"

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

    // Sets the loaded arena up for a replayed Survival run; false when it cannot be. Empty: the
    // Scene's game modes set it up as the first rules step would.
    std::function<bool()> setUpSurvivalArena;
};

// The host's services: its clock, process, drive and session log; the arena set-up is left to the
// Scene's game modes.
ReplayServices hostReplayServices();

}  // namespace morvath::coop

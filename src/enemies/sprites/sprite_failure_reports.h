#pragma once
// Where a sprite frame that cannot be drawn is reported. Every failed request goes to the session
// log; the runtime error file gets one line per frame key for the whole run, across levels, so a
// broken frame drawn every frame does not flood it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace morvath {

struct SpriteFailureReports {
    // Frame keys whose failure the runtime error file already holds.
    std::set<std::uint32_t> reportedSpriteFailures;
    // The session log's error line (the run's log; tests record instead).
    std::function<void(std::string_view)> sessionError;

    // Reports `message` for `frameKey`: a session error every time; the first time for the key
    // also a line in <dataRoot>/decompilation/reports/runtime-errors.log (nothing when the file
    // cannot be opened).
    void report(const std::filesystem::path& dataRoot, std::uint32_t frameKey, const std::string& message);
};

// The run's one instance; its session sink is the process's session log.
SpriteFailureReports& spriteFailureReports();

// The runtime error file under a data root.
std::filesystem::path runtimeErrorLogPath(const std::filesystem::path& dataRoot);

}  // namespace morvath

#pragma once
// After a failed game run: the run's log folder and what the player is told about it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvath::launcher {

// The latest run's folder under `logs`. The game names each run's folder by its start time,
// "YYYY-MM-DD_hh-mm-ss", and adds "_2", "_3", ... when a second run starts within the same
// second; folders so named are ordered by time, then by that number (so "_10" is later than
// "_9"), and come before any other folder, which is ordered by its name. A listing error ends
// the search quietly with what was found; nothing when there is no folder at all.
std::optional<std::filesystem::path> newestLogFolder(const std::filesystem::path& logs);

// True when `a` names an earlier run than `b` by the order above.
bool earlierRunFolder(std::string_view a, std::string_view b);

// The status text after a failed run, naming the folder (empty when there is none).
std::string failedRunStatus(std::string_view folderName);

// The question that offers to open the folder; "crashed" when the folder holds crash.txt.
std::string failedRunQuestion(std::string_view folderName, bool crashed);

}  // namespace morvath::launcher

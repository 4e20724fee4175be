#pragma once
// survival_history.txt in the user root: one line per Survival or Dirov'i Ravoder run that
// ended, was restarted or was left, appended and never rewritten. A line is, blank-separated,
// the arena's name as a quoted text, kills, deaths, seconds, ammunition used, accuracy, waves
// survived, skull mask and score as unsigned decimals, and the result as a quoted text:
//
//   "Colony Hive" 42 1 612 380 64 10 0 25750 "Victory"
//
// A quoted text is a double quote, its characters with every double quote and backslash
// preceded by a backslash, and a double quote. The file is UTF-8.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/replace_file.h"
#include "scene/scene.h"

namespace morvath {

inline constexpr const char* kSurvivalHistoryFile = "survival_history.txt";

// The menu's user root / "survival_history.txt".
std::filesystem::path survivalHistoryPath(const Menu& menu);

// The record of the Scene's current run with the given result: the arena's name (in Dirov'i
// Ravoder "Dirov'i Ravoder! - " and the menu arena's display name), the run's kills, deaths,
// whole seconds, waves survived, skulls and score, and the enemy component's ammunition spent and
// accuracy (0 without the component or without a shot).
SurvivalRun makeSurvivalRun(const Scene& scene, std::wstring_view result);

// The history line of a run, with its line feed.
std::string survivalHistoryLine(const SurvivalRun& run);

// The run of one line (without its line end; one CR before it is dropped by the reader); none
// when a field is missing or malformed: an unquoted or unterminated text, a count that is no
// unsigned decimal or does not fit its field. Text after the result is ignored.
std::optional<SurvivalRun> parseSurvivalHistoryLine(std::string_view line);

// The runs of a whole file's text in file order; damaged lines are skipped.
std::vector<SurvivalRun> parseSurvivalHistory(std::string_view text);

// The history is read whole; one line per run, so this holds well over 50,000 runs.
inline constexpr std::size_t kSurvivalHistoryLimit = 8 * 1024 * 1024;

// The runs of the file at `path`; a missing file gives none. Nothing when something is there that
// cannot be read: a folder, a pipe, a file past kSurvivalHistoryLimit, a read error.
std::optional<std::vector<SurvivalRun>> readSurvivalHistoryFile(const std::filesystem::path& path);

// The same, with none for a file that cannot be read.
std::vector<SurvivalRun> readSurvivalHistory(const std::filesystem::path& path);

// Writes the current run's line, unless no run is active or its line is written already; the
// line lands whole or not at all. Marks the run recorded only when it was written; returns
// whether the run is recorded now. Never throws for a file problem.
bool appendSurvivalHistory(Scene& scene, std::wstring_view result,
                           const plat::FileWriter& writer = plat::writeAndFlushAll);

}  // namespace morvath

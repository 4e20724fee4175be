#pragma once
// The game program's command line: the renderer, a level to start on, a replay to check, the
// crash-report switches and the self-check options.
//
// Every option is matched against whole arguments after the program's own path. The session log
// and the crash handlers stay on unless an argument is one of the known self-check options (the
// checks write their own reports, and two of them, the Extermination views and shot, keep the log
// on): a word that merely occurs somewhere, in the program's folder, inside a level's path or in
// `--level`, never switches them off.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvath::app {

inline constexpr std::int32_t kRendererFromSettings = 99;
inline constexpr std::int32_t kSoftwareRenderer = 3;

enum class CrashSwitch { None, Crash, Error, Abort };

struct CommandLine {
    // 0 Direct3D 11, 1 Direct3D 12, 2 Vulkan, 3 software; kRendererFromSettings when not given.
    std::int32_t rendererChoice = kRendererFromSettings;
    std::optional<std::filesystem::path> level;  // absolute
    std::filesystem::path replayToCheck;         // absolute; empty when not given
    // The self-check options given, in the order given.
    std::vector<std::string> selfChecks;
    // An option the option loop counts as a self-check itself was given: a failure then leaves
    // the failure record instead of an error box.
    bool selfCheckRunning = false;
    CrashSwitch crashSwitch = CrashSwitch::None;  // the first of crash, error, abort given
    bool sessionLog = true;
    std::string whole;  // the arguments joined by blanks, program path first, for the log's header
};

// `arguments` holds the program's path first; relative paths are made absolute against
// `currentFolder`.
CommandLine parseCommandLine(std::span<const std::string> arguments, const std::filesystem::path& currentFolder);

// A self-check or audit option (also the replay check's).
bool isSelfCheckOption(std::string_view argument);

}  // namespace morvath::app

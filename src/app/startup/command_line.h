#pragma once
// The game program's command line: the renderer, a level to start on, a replay to check, the
// crash-report switches and the self-check options, and which one self-check the run dispatches.
//
// Every option is matched against whole arguments after the program's own path, never as text
// found anywhere: a level's path or a replay's name that holds an option's text (`--level
// levels/my--level-soak/L111LEV.MAP`), or the program's own folder, selects nothing. Among the
// options given, the fixed dispatch order decides which check runs: the replay check, then the
// checks of the dispatch list below in its order, then the option loop's checks in theirs.
//
// The session log and the crash handlers stay on unless an argument is a self-check option (the
// checks write their own reports; the Extermination views and shot keep the log on): a check's
// word in the program's folder, inside a path or in `--level` never switches them off.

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
inline constexpr std::string_view kCheckReplayOption = "--check-replay";

enum class CrashSwitch { None, Crash, Error, Abort };

struct CommandLine {
    // 0 Direct3D 11, 1 Direct3D 12, 2 Vulkan, 3 software; kRendererFromSettings when not given.
    std::int32_t rendererChoice = kRendererFromSettings;
    std::optional<std::filesystem::path> level;  // absolute
    std::filesystem::path replayToCheck;         // absolute; empty when not given
    // The one self-check this run dispatches (kCheckReplayOption for the replay check); empty when
    // none was given. A run given two runs only the earlier in the dispatch order.
    std::string selfCheck;
    // The option loop's mark: an option of its own list was given, so a failure (of the first
    // level's load too) leaves the failure record instead of an error box.
    bool selfCheckRunning = false;
    // The mark while `selfCheck` runs: set for the checks that always mark, else the loop's mark.
    bool checkMarked = false;
    CrashSwitch crashSwitch = CrashSwitch::None;  // the first of crash, error, abort given
    bool sessionLog = true;
    // Modifier words read by the checks that use them.
    bool compactUi = false;
    bool noViewCulling = false;
    bool verifyViewCulling = false;
    bool noFastOpaque = false;
    std::vector<std::string> arguments;  // after the program's path, for checks that read their own
    std::string whole;  // the arguments joined by blanks, program path first, for the log's header
};

// `arguments` holds the program's path first; relative paths are made absolute against
// `currentFolder`.
CommandLine parseCommandLine(std::span<const std::string> arguments, const std::filesystem::path& currentFolder);

// A self-check or audit option (the replay check's too); modifiers and `--level` are not.
bool isSelfCheckOption(std::string_view argument);

// Every self-check option in dispatch order, the replay check first.
std::vector<std::string_view> selfCheckDispatchOrder();

}  // namespace morvath::app

#include "app/startup/command_line.h"

#include <algorithm>
#include <array>

namespace morvath::app {
namespace {

// The option loop's own self-checks: each marks the run, so that a failure leaves the failure
// record. Their dispatch order is kLoopDispatch (the photo-mode check's is in kDispatchList).
constexpr std::array<std::string_view, 30> kLoopSelfChecks = {
    "--photo-mode-self-test", "--egg-self-test", "--late-colony-self-test", "--password-self-test",
    "--mission-threshold-self-test", "--lift-self-test", "--pod-self-test", "--all-entrance-self-test",
    "--secret-entrance-self-test", "--secret-enemy-self-test", "--flame-self-test", "--bullet-trail-self-test",
    "--environment-self-test", "--controls-world-self-test", "--gpu-self-test", "--ps1-self-test",
    "--end-level-self-test", "--menu-self-test", "--mission-object-self-test", "--weapon-audio-self-test",
    "--weapon-switch-self-test", "--pickup-self-test", "--alarm-self-test", "--day-one-self-test",
    "--door-panel-self-test", "--audio-device-self-test", "--all-levels-self-test", "--render-benchmark",
    "--self-test", "--enemy-self-test",
};

// Whether a check of the dispatch list marks the run while it runs: always, or only when the
// option loop marked it (an option of the loop's own list was given as well).
enum class Mark { Always, Loop };

struct DispatchRow {
    std::string_view option;
    Mark mark;
};

// Tested before the loop's own checks, in this order; the first given runs.
constexpr std::array<DispatchRow, 41> kDispatchList = {{
    {"--goop-panel-self-test", Mark::Loop},
    {"--marrowfen-self-test", Mark::Always},
    {"--extermination-views", Mark::Always},
    {"--extermination-shot", Mark::Always},
    {"--panel-audit", Mark::Always},
    {"--sound-bank-audit", Mark::Always},
    {"--leaper-sound-audit", Mark::Always},
    {"--shoot-sweep", Mark::Always},
    {"--render-sweep", Mark::Always},
    {"--level-soak", Mark::Always},
    {"--lift-walk-audit", Mark::Always},
    {"--exit-walk-audit", Mark::Always},
    {"--crate-shot-audit", Mark::Always},
    {"--object-audit", Mark::Always},
    {"--queens-revenge-audit", Mark::Always},
    {"--secret-order-self-test", Mark::Always},
    {"--replay-self-test", Mark::Always},
    {"--survival-self-test", Mark::Loop},
    {"--coop-marker-self-test", Mark::Loop},
    {"--walk-through-wall-self-test", Mark::Loop},
    {"--coop-connected-self-test", Mark::Always},
    {"--coop-session-self-test", Mark::Always},
    {"--coop-rules-self-test", Mark::Loop},
    {"--coop-network-self-test", Mark::Loop},
    {"--photo-dof-self-test", Mark::Loop},
    {"--photo-filter-self-test", Mark::Loop},
    {"--controller-prompts-self-test", Mark::Loop},
    {"--performance-self-test", Mark::Loop},
    {"--movie-self-test", Mark::Loop},
    {"--continue-self-test", Mark::Always},
    {"--spatial-audio-self-test", Mark::Loop},
    {"--monitor-display-self-test", Mark::Loop},
    {"--controller-remap-self-test", Mark::Loop},
    {"--4k-performance-self-test", Mark::Loop},
    {"--msaa-settings-self-test", Mark::Loop},
    {"--controller-settings-self-test", Mark::Loop},
    {"--meeting-tower-panel-self-test", Mark::Loop},
    {"--glass-self-test", Mark::Loop},
    {"--section2-barrel-self-test", Mark::Loop},
    {"--death-timeout-self-test", Mark::Loop},
    {"--photo-mode-self-test", Mark::Loop},
}};

// The option loop's checks in dispatch order, after the list above. The render benchmark and the
// audio device check share a place: the audio device check is the benchmark with sound started.
constexpr std::array<std::string_view, 29> kLoopDispatch = {
    "--egg-self-test", "--late-colony-self-test", "--password-self-test", "--mission-threshold-self-test",
    "--lift-self-test", "--pod-self-test", "--all-entrance-self-test", "--secret-entrance-self-test",
    "--flame-self-test", "--secret-enemy-self-test", "--bullet-trail-self-test", "--environment-self-test",
    "--controls-world-self-test", "--gpu-self-test", "--ps1-self-test", "--end-level-self-test",
    "--menu-self-test", "--mission-object-self-test", "--all-levels-self-test", "--weapon-audio-self-test",
    "--weapon-switch-self-test", "--pickup-self-test", "--alarm-self-test", "--day-one-self-test",
    "--door-panel-self-test", "--audio-device-self-test", "--render-benchmark", "--enemy-self-test",
    "--self-test",
};

// Checks whose views a player may want to report on: they run with the session log.
constexpr std::array<std::string_view, 2> kLoggedSelfChecks = {"--extermination-views", "--extermination-shot"};

constexpr std::string_view kRenderer = "--renderer";
constexpr std::string_view kLevel = "--level";

template <typename Range>
bool holds(const Range& options, std::string_view argument) {
    return std::find(options.begin(), options.end(), argument) != options.end();
}

bool isDispatchListed(std::string_view argument) {
    return std::any_of(kDispatchList.begin(), kDispatchList.end(),
                       [&](const DispatchRow& row) { return row.option == argument; });
}

std::int32_t rendererOf(std::string_view value) {
    if (value == "dx12") return 1;
    if (value == "vulkan") return 2;
    if (value == "software") return kSoftwareRenderer;
    return 0;  // "opengl" (what the launcher passes on this platform), "dx11" and anything unknown
}

CrashSwitch crashSwitchOf(std::string_view argument) {
    if (argument == "--simulate-crash") return CrashSwitch::Crash;
    if (argument == "--simulate-error") return CrashSwitch::Error;
    if (argument == "--simulate-abort") return CrashSwitch::Abort;
    return CrashSwitch::None;
}

std::filesystem::path absoluteAgainst(const std::filesystem::path& folder, const std::string& value) {
    const std::filesystem::path path(value);
    return (path.is_absolute() ? path : folder / path).lexically_normal();
}

}  // namespace

bool isSelfCheckOption(std::string_view argument) {
    return argument == kCheckReplayOption || holds(kLoopSelfChecks, argument) || isDispatchListed(argument);
}

std::vector<std::string_view> selfCheckDispatchOrder() {
    std::vector<std::string_view> order{kCheckReplayOption};
    for (const DispatchRow& row : kDispatchList) order.push_back(row.option);
    order.insert(order.end(), kLoopDispatch.begin(), kLoopDispatch.end());
    return order;
}

CommandLine parseCommandLine(std::span<const std::string> arguments, const std::filesystem::path& currentFolder) {
    CommandLine line;
    for (const std::string& argument : arguments) {
        if (!line.whole.empty()) line.whole += ' ';
        line.whole += argument;
    }
    if (arguments.empty()) return line;
    line.arguments.assign(arguments.begin() + 1, arguments.end());
    const std::span<const std::string> options = arguments.subspan(1);

    // The options given, values skipped: a value is never read as an option.
    std::vector<std::string_view> given;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string& argument = options[i];
        const bool hasValue = i + 1 < options.size();
        if (holds(kLoopSelfChecks, argument)) {
            given.push_back(argument);
            line.selfCheckRunning = true;
        } else if (argument == kRenderer && hasValue) {
            line.rendererChoice = rendererOf(options[++i]);
        } else if (argument == kCheckReplayOption && hasValue) {
            line.replayToCheck = absoluteAgainst(currentFolder, options[++i]);
        } else if (argument == kLevel && hasValue) {
            line.level = absoluteAgainst(currentFolder, options[++i]);
        } else if (isDispatchListed(argument)) {
            given.push_back(argument);
        } else if (argument == "--compact-ui") {
            line.compactUi = true;
        } else if (argument == "--no-view-culling") {
            line.noViewCulling = true;
        } else if (argument == "--verify-view-culling") {
            line.verifyViewCulling = true;
        } else if (argument == "--no-fast-opaque") {
            line.noFastOpaque = true;
        } else if (const CrashSwitch crash = crashSwitchOf(argument); crash != CrashSwitch::None) {
            // The first found in the order crash, error, abort, wherever each stands.
            if (line.crashSwitch == CrashSwitch::None || crash < line.crashSwitch) line.crashSwitch = crash;
        }
    }

    // The dispatch: the replay check, the list in its order, then the loop's checks in theirs.
    if (!line.replayToCheck.empty()) {
        line.selfCheck = kCheckReplayOption;
        line.checkMarked = line.selfCheckRunning;
    } else if (const auto row = std::find_if(kDispatchList.begin(), kDispatchList.end(),
                                             [&](const DispatchRow& r) { return holds(given, r.option); });
               row != kDispatchList.end()) {
        line.selfCheck = row->option;
        line.checkMarked = row->mark == Mark::Always || line.selfCheckRunning;
    } else if (const auto flag = std::find_if(kLoopDispatch.begin(), kLoopDispatch.end(),
                                              [&](std::string_view option) { return holds(given, option); });
               flag != kLoopDispatch.end()) {
        line.selfCheck = *flag;
        line.checkMarked = true;
    }

    line.sessionLog = line.replayToCheck.empty() &&
                      std::all_of(given.begin(), given.end(),
                                  [](std::string_view option) { return holds(kLoggedSelfChecks, option); });
    return line;
}

}  // namespace morvath::app

#include "app/startup/command_line.h"

#include <algorithm>
#include <array>

namespace morvath::app {
namespace {

// Self-checks the option loop recognises by name; each also makes a failure leave the record.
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

// The other self-checks and audits.
constexpr std::array<std::string_view, 40> kOtherSelfChecks = {
    "--goop-panel-self-test", "--marrowfen-self-test", "--extermination-views", "--extermination-shot",
    "--panel-audit", "--sound-bank-audit", "--leaper-sound-audit", "--shoot-sweep", "--render-sweep",
    "--level-soak", "--lift-walk-audit", "--exit-walk-audit", "--crate-shot-audit", "--object-audit",
    "--queens-revenge-audit", "--secret-order-self-test", "--replay-self-test", "--survival-self-test",
    "--coop-marker-self-test", "--walk-through-wall-self-test", "--coop-connected-self-test",
    "--coop-session-self-test", "--coop-rules-self-test", "--coop-network-self-test", "--photo-dof-self-test",
    "--photo-filter-self-test", "--controller-prompts-self-test", "--performance-self-test", "--movie-self-test",
    "--continue-self-test", "--spatial-audio-self-test", "--monitor-display-self-test",
    "--controller-remap-self-test", "--4k-performance-self-test", "--msaa-settings-self-test",
    "--controller-settings-self-test", "--meeting-tower-panel-self-test", "--glass-self-test",
    "--section2-barrel-self-test", "--death-timeout-self-test",
};

// Checks whose views a player may want to report on: they run with the session log.
constexpr std::array<std::string_view, 2> kLoggedSelfChecks = {"--extermination-views", "--extermination-shot"};

constexpr std::string_view kCheckReplay = "--check-replay";
constexpr std::string_view kRenderer = "--renderer";
constexpr std::string_view kLevel = "--level";

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& options, std::string_view argument) {
    return std::find(options.begin(), options.end(), argument) != options.end();
}

std::int32_t rendererOf(std::string_view value) {
    if (value == "dx12") return 1;
    if (value == "vulkan") return 2;
    if (value == "software") return kSoftwareRenderer;
    return 0;  // "dx11" and anything unknown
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
    return argument == kCheckReplay || contains(kLoopSelfChecks, argument) || contains(kOtherSelfChecks, argument);
}

CommandLine parseCommandLine(std::span<const std::string> arguments, const std::filesystem::path& currentFolder) {
    CommandLine line;
    for (const std::string& argument : arguments) {
        if (!line.whole.empty()) line.whole += ' ';
        line.whole += argument;
    }
    if (arguments.empty()) return line;
    const std::span<const std::string> options = arguments.subspan(1);

    // The crash-report switches: the first one found, in the order crash, error, abort.
    for (const CrashSwitch wanted : {CrashSwitch::Crash, CrashSwitch::Error, CrashSwitch::Abort}) {
        const bool given = std::any_of(options.begin(), options.end(),
                                       [&](const std::string& a) { return crashSwitchOf(a) == wanted; });
        if (given) {
            line.crashSwitch = wanted;
            break;
        }
    }

    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string& argument = options[i];
        const bool hasValue = i + 1 < options.size();
        if (contains(kLoopSelfChecks, argument)) {
            line.selfChecks.push_back(argument);
            line.selfCheckRunning = true;
        } else if (argument == kRenderer && hasValue) {
            line.rendererChoice = rendererOf(options[++i]);
        } else if (argument == kCheckReplay && hasValue) {
            line.selfChecks.push_back(argument);
            line.replayToCheck = absoluteAgainst(currentFolder, options[++i]);
        } else if (argument == kLevel && hasValue) {
            line.level = absoluteAgainst(currentFolder, options[++i]);
        } else if (contains(kOtherSelfChecks, argument)) {
            line.selfChecks.push_back(argument);
        }
    }

    line.sessionLog = std::none_of(line.selfChecks.begin(), line.selfChecks.end(),
                                   [](const std::string& check) { return !contains(kLoggedSelfChecks, check); });
    return line;
}

}  // namespace morvath::app

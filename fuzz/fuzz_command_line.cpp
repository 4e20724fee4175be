// Arbitrary bytes as the game program's command line, arguments separated by NUL bytes, the
// program's path first: the reading never throws, renderer choices stay in range, paths come back
// absolute, only a whole self-check argument switches the session log off, and the one check
// dispatched is an option given as a whole argument.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    const morvath::app::CommandLine line = morvath::app::parseCommandLine(arguments, "/home/player");
    if (line.rendererChoice != morvath::app::kRendererFromSettings &&
        (line.rendererChoice < 0 || line.rendererChoice > 3)) {
        __builtin_trap();
    }
    if (line.level && !line.level->is_absolute()) __builtin_trap();
    if (!line.replayToCheck.empty() && !line.replayToCheck.is_absolute()) __builtin_trap();
    const bool anyCheck = std::any_of(arguments.begin() + 1, arguments.end(),
                                      [](const std::string& a) { return morvath::app::isSelfCheckOption(a); });
    if (!anyCheck && (!line.sessionLog || line.selfCheckRunning || !line.selfCheck.empty())) __builtin_trap();
    if (!line.selfCheck.empty() && !morvath::app::isSelfCheckOption(line.selfCheck)) __builtin_trap();
    // The check that runs was given as a whole argument (the replay check with its file).
    if (!line.selfCheck.empty() && std::find(arguments.begin() + 1, arguments.end(), line.selfCheck) == arguments.end()) {
        __builtin_trap();
    }
    if (line.checkMarked && line.selfCheck.empty()) __builtin_trap();
    return 0;
}

// Arbitrary bytes as survival_history.txt: every run read writes a line that reads back as the
// same run, and a line with a damaged neighbour still reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "modes/survival_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto runs = morvath::parseSurvivalHistory(text);
    for (const morvath::SurvivalRun& run : runs) {
        const std::string line = morvath::survivalHistoryLine(run);
        if (line.empty() || line.back() != '\n') __builtin_trap();
        const auto back = morvath::parseSurvivalHistoryLine(std::string_view(line).substr(0, line.size() - 1));
        if (!back || !(*back == run)) __builtin_trap();
        // The same line after the input, which may end in a damaged line, is read too.
        const std::string after = std::string(text) + "\n" + line;
        const auto all = morvath::parseSurvivalHistory(after);
        if (all.empty() || !(all.back() == run)) __builtin_trap();
    }
    return 0;
}

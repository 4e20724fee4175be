/*
 * Seeds the survival history parser with lines from the game's own writer, alone and joined, then
 * with hand-written ones.
 */
#include <string>

#include "modes/survival_history.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

const SeedRegistration seeds("fuzz_survival_history", [] {
    const std::string victory = survivalHistoryLine({L"Colony Hive", 42, 1, 612, 380, 64, 10, 1027, 25750, L"Victory"});
    const std::string quoted = survivalHistoryLine({L"The \"Hive\" \\ K\u00f6nigin", 0, 0, 0, 0, 0, 0, 0, 0, L"Quit"});
    // The typed lines try the 64-bit maximum, 4294967296 as one past the 32-bit maximum, text
    // after the last field, and a quote that is never closed.
    return std::vector<fixtures::Bytes>{
        text(victory),
        text(victory + quoted),
        text(quoted + "\"Cut short\" 1 2"),
        text("\"A\" 1 2 3 4 5 6 7 18446744073709551615 \"Overrun\" trailing\r\n"),
        text("\"A\" 4294967296 2 3 4 5 6 7 8 \"Restarted\"\n\"B 1 2\n"),
    };
});

}  // namespace
}  // namespace morvath::fuzz

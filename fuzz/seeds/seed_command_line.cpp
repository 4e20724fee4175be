/*
 * Registers argument lists for fuzz_command_line, flattened into one byte string each. Two lists
 * end in an option that takes a value in another seed, so the value is absent there.
 */
#include <string>
#include <vector>

#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

// The arguments joined by NUL bytes, the program's path first.
fixtures::Bytes commandLine(const std::vector<std::string>& arguments) {
    fixtures::Bytes out;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The NUL separates and does not terminate: two arguments "a" and "b" become a, 0, b, with
        // nothing after the last.
        if (i > 0) out.push_back(0);
        out.insert(out.end(), arguments[i].begin(), arguments[i].end());
    }
    return out;
}

const SeedRegistration seeds("fuzz_command_line", [] {
    return std::vector<fixtures::Bytes>{
        commandLine({"/games/morvath/game/decompilation/cpp/build/kelvarin"}),
        commandLine({"kelvarin", "--renderer", "software", "--level", "maps/L121LEV.MAP"}),
        commandLine({"kelvarin", "--self-test", "--check-replay", "../runs/a.qxr"}),
        commandLine({"kelvarin", "--extermination-views", "--simulate-error", "--renderer"}),
        commandLine({"/tmp/my-test/kelvarin", "--panel-audit", "--compact-ui", "--level"}),
    };
});

}  // namespace
}  // namespace morvath::fuzz

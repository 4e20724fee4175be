/*
 * Seeds the extermination save parser with text from the game's own writers, then with
 * hand-written variants.
 */
#include <string>

#include "modes/extermination/extermination_saves.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

const SeedRegistration seeds("fuzz_extermination_save", [] {
    // The typed variants change line ending and separators, and 4294967296 is one past the largest
    // 32-bit unsigned value.
    return std::vector<fixtures::Bytes>{
        text(exterminationSaveText(3)),
        text(marrowfenSlotText(4)),
        text("QXEXTERM 1 1\n"),
        text("QXEXTERM_SLOT 2 5\r\n"),
        text("QXEXTERM\t1\t4294967296 tail"),
    };
});

}  // namespace
}  // namespace morvath::fuzz

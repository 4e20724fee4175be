/*
 * Registers inputs for fuzz_deck_files, each a deck text joined to the bytes of its parts file.
 * The built texts share one altered parts file, while the handwritten ones have none.
 */
#include <string>

#include "fixtures/extermination_deck.h"
#include "seed_registry.h"
#include "../split_input.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

fixtures::Bytes folder(const std::string& files, const fixtures::Bytes& parts) { return joinInput(text(files), parts); }

const SeedRegistration seeds("fuzz_deck_files", [] {
    namespace deck = fixtures::deck;
    fixtures::Bytes parts = deck::partsBin();
    parts[0] = 13;  // the size byte: 3 + 13 = 16 columns
    parts[1] = 13;
    // The last text gives the pair 0 0 twice, with 7 and then 8, before a line starting with 5.
    return std::vector<fixtures::Bytes>{
        folder(deck::objectivesText(1), parts),
        folder(deck::objectivesText(4), parts),
        folder(deck::stitchText(), parts),
        folder("1 2 3\n", {}),
        folder("T\r\n255 0 255 0\n1 1 80\n", {}),
        folder("T\n1 1 2 2\n0 0 7\n0 0 8\n5 0 9\n", {}),
    };
});

}  // namespace
}  // namespace morvath::fuzz

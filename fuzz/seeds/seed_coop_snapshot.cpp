/*
 * Registers inputs for fuzz_coop_snapshot, each a short head of bytes joined to encoded pickup
 * messages or to nothing. The head's first byte equals the number of bytes after it, as in 3, 1,
 * 0, 1.
 */
#include "../coop_snapshot_input.h"
#include "../split_input.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_coop_snapshot", [] {
    return std::vector<fixtures::Bytes>{
        joinInput(fixtures::Bytes{3, 1, 0, 1}, encodeMessages({{L"Medikit", 7, 3}, {L"Battery", 7, 47}})),
        joinInput(fixtures::Bytes{3, 1, 2, 0}, encodeMessages({{L"Battery", 6, 0}})),
        joinInput(fixtures::Bytes{1, 0}, encodeMessages(std::vector<PickupMessage>(5, {L"Boots", 5, 0}))),
        joinInput(fixtures::Bytes{12, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, fixtures::Bytes{}),
        joinInput(fixtures::Bytes{0}, fixtures::Bytes{}),
    };
});
}  // namespace
}  // namespace morvath::fuzz

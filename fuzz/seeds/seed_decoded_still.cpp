/*
 * Registers three stills for fuzz_decoded_still: one pixel, 4 by 3 with its 12 pixels, and 2049
 * wide with payload argument 0.
 */
#include "fixtures/decoded_still_writer.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_decoded_still", [] {
    return std::vector<fixtures::Bytes>{
        fixtures::decodedStill(1, 1, {0xFF102030}),
        fixtures::decodedStill(4, 3, std::vector<std::uint32_t>(12, 0x80FFFFFF)),
        fixtures::decodedStillWithPayload(2049, 1, 0),
    };
});
}  // namespace
}  // namespace morvath::fuzz

/*
 * Registers three queen-lair maps as seeds: the fixture's default, one with 631 egg faces, and one
 * with none but 5424 vertices.
 */
#include "fixtures/queen_lair.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_egg_sacs", [] {
    using fixtures::queenLair;
    return std::vector<fixtures::Bytes>{
        queenLair().map0(),
        queenLair({.eggFaces = 631}).map0(),
        queenLair({.eggFaces = 0, .vertexCount = 5424}).map0(),
    };
});
}  // namespace
}  // namespace morvath::fuzz

/*
 * Seeds pairs of lit levels to compare: a base with a reworked variant, and the base with itself.
 */
#include "../split_input.h"
#include "fixtures/lighting_levels.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_lighting_variants", [] {
    // The base has two lights, so light 5 on the last face is past the end of the list.
    const std::vector<fixtures::FaceSpec> faces = {{.v0 = 0, .v1 = 1, .v2 = 2, .v3 = 3, .light = 0},
                                                   {.v0 = 0, .v1 = 1, .v2 = 4, .v3 = -1, .light = 1},
                                                   {.v0 = 1, .v1 = 2, .v2 = 4, .v3 = -1, .light = 5}};
    // The same three faces in another order: the square starts one corner earlier, and both
    // triangles run the opposite way round. Their light numbers change too, all within the
    // variant's three lights.
    const std::vector<fixtures::FaceSpec> rotated = {{.v0 = 4, .v1 = 1, .v2 = 0, .v3 = -1, .light = 2},
                                                     {.v0 = 3, .v1 = 0, .v2 = 1, .v3 = 2, .light = 1},
                                                     {.v0 = 4, .v1 = 2, .v2 = 1, .v3 = -1, .light = 0}};
    const auto base = fixtures::litLevel(faces, {fixtures::lightOf(0, 1, 2), fixtures::lightOf(4, 3, 4)}).map0();
    const auto variant =
        fixtures::litLevel(rotated, {fixtures::lightOf(0, 5, 6), fixtures::lightOf(2, 7, 8), fixtures::lightOf(4, 9, 9)}).map0();
    return std::vector<fixtures::Bytes>{joinInput(base, variant), joinInput(base, base)};
});
}  // namespace
}  // namespace morvath::fuzz

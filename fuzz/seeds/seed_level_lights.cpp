/*
 * Seeds pairs of lit levels, joined into one input, that come from the same recipe and differ in
 * at most two places.
 */
#include "../split_input.h"
#include "fixtures/lighting_levels.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
// Just the last vertex's height and the second face's light byte vary, so two calls with equal
// arguments give the same level.
fixtures::LevelBuilder lit(std::int16_t apexY, std::uint8_t lightByte) {
    std::vector<fixtures::LightSpec> lights = {fixtures::lightOf(1, 10, 200), fixtures::lightOf(4, 0, 0), fixtures::lightOf(3, 5, 6)};
    lights[0].repeat = 2;
    lights[0].state = lights[0].limit = 1;
    lights[2].state = lights[2].limit = 0;
    return fixtures::litLevel({{.v0 = 0, .v1 = 1, .v2 = 2, .v3 = 3, .light = 0},
                               {.v0 = 0, .v1 = 1, .v2 = 4, .v3 = -1, .light = lightByte},
                               {.v0 = 2, .v1 = 3, .v2 = 4, .v3 = -1, .light = 2}},
                              lights)
        .vertex({100, apexY, 100});
}

const SeedRegistration seeds("fuzz_level_lights", [] {
    // The first pair differs in both, where 0x81 is 1 with the top bit set. The second pair is
    // identical, and the third has two raw bytes in place of a level.
    return std::vector<fixtures::Bytes>{
        joinInput(lit(0, 1).map0(), lit(-300, 0x81).map0()),
        joinInput(lit(0, 1).map0(), lit(0, 1).map0()),
        joinInput(fixtures::Bytes{1, 0}, lit(0, 1).map0()),
    };
});
}  // namespace
}  // namespace morvath::fuzz

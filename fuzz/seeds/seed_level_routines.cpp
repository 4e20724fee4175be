/*
 * Seeds a 0 by 0 level, a grid with a door, a lift and a pickup, and a walls-only grid whose map
 * has the 16-bit value at offset 20 replaced by 0xFFFF.
 */
#include "fixtures/level_builder.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_level_routines", [] {
    using fixtures::LevelBuilder;
    return std::vector<fixtures::Bytes>{
        LevelBuilder().size(0, 0).map0(),
        LevelBuilder()
            .grid({"#####", "#.-1#", "#c5a#", "#####"})
            .door({.column = 1, .row = 1})
            .lift({.column = 2, .row = 1, .stop1 = 250})
            .pickup({.column = 1, .row = 2})
            .map0(),
        LevelBuilder().grid({"##", "##"}).patchU16(20, 0xFFFF).map0(),
    };
});
}  // namespace
}  // namespace morvath::fuzz

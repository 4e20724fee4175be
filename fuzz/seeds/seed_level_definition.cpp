/*
 * Seeds whole level files: a plain 3 by 3 level, a walled grid with a spawn, a door and a D001
 * chunk, and a hand-built form whose MAP0 comes after another chunk.
 */
#include "fixtures/form_builder.h"
#include "fixtures/level_builder.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_level_definition", [] {
    using fixtures::LevelBuilder;
    return std::vector<fixtures::Bytes>{
        LevelBuilder().size(3, 3).levelFile(),
        LevelBuilder().grid({"#####", "#...#", "#####"}).spawn({}).door({.column = 2, .row = 1}).chunk("D001", {1}).levelFile(),
        fixtures::FormBuilder().chunk("ODD1", {1, 2, 3}).chunk("MAP0", LevelBuilder().size(2, 2).map0()).build(),
    };
});
}  // namespace
}  // namespace morvath::fuzz

/*
 * Seeds maps with enemy spawns: eleven kinds together in one room, and single spawns in a 0 by 0
 * level and far outside a 4 by 4 one.
 */
#include "fixtures/level_builder.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_level_spawns", [] {
    using fixtures::LevelBuilder;
    LevelBuilder every;
    every.legend('^', {.floor = 10}).grid({"#######", "#..^..#", "#.X...#", "#...-.#", "#######"}).waypoint({.column = 2, .row = 1});
    std::uint8_t column = 1;
    // Columns cycle 1 to 5 and rows follow kind % 3, which keeps each spawn inside the outer wall.
    // Kind 16 gets row 2 and facing 7; kind 18 alone gets drop 0xFE.
    for (const std::uint8_t kind : {1, 2, 5, 7, 8, 10, 13, 14, 16, 18, 15}) {
        every.spawn({.kind = kind, .column = column, .row = static_cast<std::uint8_t>(1 + kind % 3), .facing = static_cast<std::uint8_t>(kind % 9),
                     .strength = 2, .drop = static_cast<std::uint8_t>(kind == 18 ? 0xFE : 1), .hearing = 100, .speed = 90});
        column = static_cast<std::uint8_t>(column % 5 + 1);
    }
    return std::vector<fixtures::Bytes>{
        LevelBuilder().size(0, 0).spawn({.kind = 6, .strength = 1}).map0(),
        every.map0(),
        LevelBuilder().size(4, 4).spawn({.kind = 11, .column = 200, .row = 200, .strength = 1}).map0(),
    };
});
}  // namespace
}  // namespace morvath::fuzz

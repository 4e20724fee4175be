/*
 * Seeds maps with pickups: one with kinds 0 to 29, one with 130 pickups, and two whose pickups lie
 * outside the grid.
 */
#include "fixtures/level_builder.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_level_pickups", [] {
    using fixtures::LevelBuilder;
    LevelBuilder every;
    every.legend('^', {.floor = 10}).grid({"#######", "#..^..#", "#.a...#", "#...-.#", "#######"});
    // As 5 and 3 share no factor, kinds 0 to 14 fill the 15 inner cells once and 15 to 29 fill
    // them again. Kind 13 lands at column 4, row 2, with amountA 91; the largest, 29 * 7 = 203,
    // still fits a byte.
    for (std::uint8_t kind = 0; kind < 30; ++kind) {
        every.pickup({.column = static_cast<std::uint8_t>(1 + kind % 5), .row = static_cast<std::uint8_t>(1 + kind % 3),
                      .kind = kind, .amountA = static_cast<std::uint8_t>(kind * 7), .amountB = 3,
                      .limit = static_cast<std::uint8_t>(kind % 4)});
    }
    for (std::uint8_t w = 0; w < 3; ++w) every.waypoint({.column = static_cast<std::uint8_t>(1 + w), .row = 1});

    LevelBuilder full = LevelBuilder().size(16, 16);
    // Fills row by row, 16 to a row, so the last pickup, 129, is at column 1, row 8.
    for (int n = 0; n < 130; ++n) {
        full.pickup({.column = static_cast<std::uint8_t>(n % 16), .row = static_cast<std::uint8_t>(n / 16), .kind = 7});
    }
    return std::vector<fixtures::Bytes>{
        every.map0(),
        full.map0(),
        LevelBuilder().size(0, 0).pickup({.kind = 20}).map0(),
        LevelBuilder().size(4, 4).pickup({.column = 200, .row = 200, .kind = 9}).waypoint({.column = 90}).map0(),
    };
});
}  // namespace
}  // namespace morvath::fuzz

/*
 * Registers inputs for fuzz_arena_preview, each a short pack of bytes joined to a whole level
 * file. The first two pack bytes repeat the grid's width and height, 6 and 5 for the drawn arena,
 * except where one seed says 7 on purpose.
 */
#include "../split_input.h"
#include "fixtures/level_builder.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes seed(std::vector<std::uint8_t> pack, const fixtures::LevelBuilder& level) {
    return joinInput(pack, level.levelFile());
}

const SeedRegistration seeds("fuzz_arena_preview", [] {
    const auto arena = fixtures::LevelBuilder().grid({"XXXXXX", "X....X", "X.X..X", "X....X", "XXXXXX"});
    return std::vector<fixtures::Bytes>{
        seed({6, 5, 2, 2, 1, 0, 4, 4}, arena),
        seed({7, 5, 2, 2}, arena),  // the pack disagrees with the map
        seed({127, 127, 0, 0, 126, 126}, fixtures::LevelBuilder().size(127, 127)),
        seed({128, 3, 0, 0}, fixtures::LevelBuilder().size(128, 3)),
        seed({3, 3, 255, 200, 9, 9}, fixtures::LevelBuilder().size(3, 3).patch(0, {200, 0})),
    };
});

}  // namespace
}  // namespace morvath::fuzz

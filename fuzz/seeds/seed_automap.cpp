#include "../split_input.h"
#include "fixtures/level_builder.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

// Header: width, height, table offset (u16, in halves), Auto Mapper, player cell (u16), yaw (u16),
// three door cells (u16, 64 before the table), the lift (column, row, width marker, width, depth),
// the panel's size, the player's cell for the panel (two u32), the panel's corner and pen.
fixtures::Bytes seed(std::vector<std::uint8_t> header, const fixtures::LevelBuilder& level) {
    std::vector<std::uint8_t> cells;
    for (const original::GridCell& cell : level.cells()) {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&cell);
        cells.insert(cells.end(), raw, raw + sizeof(cell));
    }
    return joinInput(header, cells);
}

const SeedRegistration seeds("fuzz_automap", [] {
    const auto level = fixtures::LevelBuilder().grid({"XXXXX", "X...X", "X.X.X", "XXXXX"});
    const std::vector<std::uint8_t> panel = {100, 90, 7, 0, 0, 0, 2, 0, 0, 0, 70, 70, 3};
    std::vector<std::uint8_t> full = {5, 4, 0, 0, 1, 6, 0, 0, 4, 80, 0, 96, 0, 112, 0, 1, 1, 0, 2, 2};
    full.insert(full.end(), panel.begin(), panel.end());
    std::vector<std::uint8_t> past = {200, 200, 0xFF, 0xFF, 1};
    std::vector<std::uint8_t> noMapper = {5, 4, 0, 0, 0, 3};
    return std::vector<fixtures::Bytes>{seed(full, level), seed(past, level), seed(noMapper, level),
                                        seed({127, 127, 0, 0, 1}, fixtures::LevelBuilder().size(127, 127))};
});

}  // namespace
}  // namespace morvath::fuzz

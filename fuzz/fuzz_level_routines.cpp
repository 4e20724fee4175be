// Arbitrary bytes as a level definition (one the level file reader accepts) placed at 0x100000:
// the level routines fill the header and cells or throw "Mapped game data address outside buffer";
// then the player walks a few steps over the cells they produced.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "fuzz_image.h"
#include "level_definition_input.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/level_loading.h"
#include "original/player/player_movement.h"

namespace {

std::vector<std::int16_t> sineTable() {
    std::vector<std::int16_t> values(4096);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::int16_t>((i * 37) % 8193) - 4096;
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!morvath::fuzz::readerAccepts(data, size)) return 0;
    using namespace morvath::original;
    static const std::vector<std::int16_t> sine = sineTable();

    static morvath::fuzz::FuzzImage image;
    const PlayerControlMemory mem = image.fresh();
    morvath::fuzz::placeLevelDefinition(mem, data, size);
    try {
        morvath::fuzz::runLevelRoutines(mem);

        const std::uint16_t width = mem.read16(layout::kGridWidth);
        const std::uint16_t height = mem.read16(layout::kGridHeight);
        std::vector<GridCell> cells(std::size_t{width} * height);
        readGridCells(mem, mem.read32(layout::kGridCellTable), cells);
        LevelGrid grid{width, height, cells};
        WorldPlayerState player;
        player.offsetX = mem.read16(layout::kGridOriginX);
        player.offsetZ = mem.read16(layout::kGridOriginZ);
        player.vz = 200;
        player.impulseStrength = 40;
        const WorldEventCallback ignore = [](std::uint32_t, std::uint32_t, std::uint32_t, WorldPlayerState&,
                                             LevelGrid&) {};
        for (std::uint16_t step = 0; step < 16; ++step) {
            player.angleB = static_cast<std::uint16_t>(step * 300);
            playerMoveWithWorld(player, grid, sine, ignore);
        }
    } catch (const std::out_of_range&) {
    }
    return 0;
}

// Arbitrary bytes as the level grid the automap copies: the grid's header, the Auto Mapper, the
// player, doors and lifts from the first input, the cell table's bytes from the second, in an image
// just large enough for the header. The capture either throws the image's range error and leaves
// no copy, or makes one flag byte per cell; the panel then paints it at any size and pen.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <span>
#include <vector>

#include "frontend/painter/automap.h"
#include "original/image/image_layout.h"
#include "original/player/carried_loot.h"
#include "platform/system/restorable_memory.h"
#include "split_input.h"

namespace {

namespace layout = morvath::original::layout;

// Past the level header, with room for small tables.
constexpr std::size_t kImageSize = layout::kGridCellTable + 0x10000;

struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    std::uint32_t next(int width) {
        std::uint32_t v = 0;
        for (int i = 0; i < width; ++i) v |= std::uint32_t{at < bytes.size() ? bytes[at++] : std::uint8_t{0}} << (8 * i);
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [header, cells] = morvath::fuzz::splitInput(data, size);
    // One zeroed image for every input: a restore drops only the pages the last input wrote.
    static morvath::plat::RestorableMemory memory(kImageSize);
    memory.restore();
    const std::span<std::uint8_t> bytes = memory.bytes();
    const morvath::original::PlayerControlMemory image{bytes.data(), bytes.size()};
    Reader in{header};
    image.write16(layout::kGridWidth, static_cast<std::uint16_t>(in.next(1)));
    image.write16(layout::kGridHeight, static_cast<std::uint16_t>(in.next(1)));
    // The table near the header's end, so that inputs can reach both inside and past the image.
    const std::uint32_t table = static_cast<std::uint32_t>(kImageSize) - 0x10000 + in.next(2) * 2;
    image.write32(layout::kGridCellTable, table);
    if (in.next(1) & 1) morvath::original::CarriedLoot(image).setFlags(morvath::original::CarriedLootLayout::kAutoMapper);
    if (table < kImageSize && !cells.empty()) std::memcpy(bytes.data() + table, cells.data(), std::min(cells.size(), kImageSize - table));
    const std::uint32_t playerCell = in.next(2);
    const std::uint32_t yaw = in.next(2);
    morvath::KelvarinDoor door;
    for (int i = 0; i < 3; ++i) door.cells.push_back(table + in.next(2) - 64);
    morvath::LiftRecord lift;
    lift.column = in.next(1);
    lift.row = in.next(1);
    lift.width = in.next(1) == 255 ? 0xFFFFFFFF : in.next(1);
    lift.depth = in.next(1);

    morvath::Menu menu;
    try {
        morvath::captureAutomap(menu, image, playerCell, yaw, {door}, {lift});
    } catch (const std::out_of_range&) {
        if (menu.automapValid || !menu.automapCells.empty()) __builtin_trap();
        return 0;
    }
    if (menu.automapValid &&
        menu.automapCells.size() != std::size_t{menu.automapWidth} * menu.automapHeight) {
        __builtin_trap();
    }
    const int panelWidth = static_cast<int>(in.next(1));
    const int panelHeight = static_cast<int>(in.next(1));
    menu.automapPlayerX = in.next(4);
    menu.automapPlayerY = in.next(4);
    static morvath::Canvas canvas(160, 120);
    canvas.clear();
    morvath::drawAutomapPanel(canvas, menu, static_cast<int>(in.next(1)) - 64, static_cast<int>(in.next(1)) - 64,
                              panelWidth, panelHeight, static_cast<int>(in.next(1) % 9));
    return 0;
}

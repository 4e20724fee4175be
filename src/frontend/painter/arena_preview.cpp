/*
 * Turns a Survival arena's grid into a small picture and paints it on the menu. drawArenaPreview
 * asks arenaPreview for the picture, which on first use reads the level pack and map through
 * readArenaPreview and has arenaPreviewPicture colour one pixel per cell. The outcome, good or
 * failed, stays in the menu's arenaPreviews, so later frames read no files. Placement is worked
 * out apart from the painting, from sizes alone.
 */
#include "frontend/painter/arena_preview.h"

#include <algorithm>
#include <stdexcept>

#include "core/little_endian.h"
#include "original/level/level_definition.h"
#include "original/level/level_grid.h"
#include "render/viewport.h"

namespace morvath {

namespace {

using Definition = original::LevelDefinitionLayout;
using original::cell_type::isSolidShape;

constexpr std::uint32_t kWallColour = 0x0B261B;       // RGB(11, 38, 27)
constexpr std::uint32_t kFloorEvenColour = 0x358D6C;  // RGB(53, 141, 108)
constexpr std::uint32_t kFloorOddColour = 0x47AD83;   // RGB(71, 173, 131)
constexpr std::uint32_t kDoorColour = 0xFFAD52;       // RGB(255, 173, 82)
constexpr std::uint32_t kStartColour = 0xFFFFFF;
constexpr Rgb kFrameColour{76, 204, 146};
constexpr Rgb kTextColour{255, 255, 255};
// The nonzero width tells a failed build from a cache entry that was never filled, which has width
// 0.
constexpr std::uint32_t kFailedWidth = 1;  // a failed build: width 1 and no pixels

[[noreturn]] void invalidGrid() { throw std::runtime_error("Invalid arena preview grid"); }

std::uint32_t clampedArena(std::uint32_t arena) {
    return std::min<std::uint32_t>(arena, static_cast<std::uint32_t>(kArenaFolders.size() - 1));
}

// Paints a cell of the grid's row `row` (0 = the table's first) with the picture flipped.
void paintCell(MenuPicture& picture, std::int64_t column, std::int64_t row, std::uint32_t colour) {
    // Compared unsigned, as a negative coordinate is a huge one.
    if (static_cast<std::uint64_t>(column) >= picture.width || static_cast<std::uint64_t>(row) >= picture.height) return;
    picture.pixels[(picture.height - 1 - static_cast<std::uint64_t>(row)) * picture.width +
                   static_cast<std::uint64_t>(column)] = colour;
}

}  // namespace

MenuPicture arenaPreviewPicture(const LevelPack& pack, const FormChunks& map) {
    const std::vector<std::uint8_t>& chunk = map.at("MAP0");
    if (chunk.size() < 8) throw std::out_of_range("Arena map MAP0 is shorter than its counts");
    const std::uint64_t vertices = le::u16(chunk.data() + Definition::kVertexCount);
    const std::uint64_t faces = le::u16(chunk.data() + Definition::kFaceCount);
    const std::uint32_t width = le::u16(chunk.data() + Definition::kGridWidth);
    const std::uint32_t height = le::u16(chunk.data() + Definition::kGridHeight);
    // Bounds the sides before anything is allocated, so the picture has at most 127 * 127 = 16129
    // pixels.
    if (width == 0 || height == 0 || width > kLargestArenaSide || height > kLargestArenaSide) invalidGrid();
    if (static_cast<std::int64_t>(width) != pack.size.width || static_cast<std::int64_t>(height) != pack.size.height)
        invalidGrid();
    // The cell table starts after the header, the vertices and the faces. The sum is 64-bit, so
    // large 16-bit counts cannot wrap it past the length check below.
    const std::uint64_t cells = Definition::kHeaderSize + Definition::kVertexSize * vertices + Definition::kFaceSize * faces;
    if (cells + std::uint64_t{Definition::kCellSize} * width * height > chunk.size()) invalidGrid();

    MenuPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(std::size_t{width} * height);
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            const std::uint8_t shape =
                chunk[cells + Definition::kCellSize * (std::uint64_t{row} * width + column) +
                      original::GridCellLayout::kType];
            // Floor cells alternate by the parity of column + row: (0, 0) and (1, 1) are even, (1,
            // 0) is odd.
            const std::uint32_t colour =
                isSolidShape(shape) ? kWallColour : ((column + row) % 2 == 0 ? kFloorEvenColour : kFloorOddColour);
            paintCell(picture, column, row, colour);
        }
    }
    // Doors go over the grid colours and the start goes last, so a start cell that is also a door
    // shows white. paintCell drops positions outside the grid, so the pack's coordinates need no
    // check here.
    for (const ArenaDoor& door : pack.doors) paintCell(picture, door.x, door.y, kDoorColour);
    paintCell(picture, pack.start.x, pack.start.z, kStartColour);
    return picture;
}

MenuPicture readArenaPreview(const Menu& menu, std::uint32_t arena) {
    LevelPack pack;
    const std::filesystem::path folder = menu.dataRoot / "GameData" / kArenaFolders.at(clampedArena(arena));
    // A missing reader and a reader that returns false end in the same error, which arenaPreview
    // turns into a failed cache entry.
    if (!menu.services.loadLevelPack || !menu.services.loadLevelPack(folder, pack))
        throw std::runtime_error("Missing Survival arena");
    return arenaPreviewPicture(pack, readFormChunks(pack.mapPath));
}

const MenuPicture& arenaPreview(const Menu& menu) {
    const std::uint32_t arena = clampedArena(menu.survivalArena);
    MenuPicture& cached = menu.arenaPreviews[arena];
    // Holds for an entry not built yet. Both a finished picture and the failure mark have a
    // nonzero width and skip the build.
    if (cached.width == 0 && cached.pixels.empty()) {
        try {
            cached = readArenaPreview(menu, arena);
        } catch (const std::exception&) {
            // The menu says "Arena map unavailable" until the program restarts; nothing is logged.
            cached = MenuPicture{kFailedWidth, 0, {}};
        }
    }
    return cached;
}

ArenaPreviewPlacement arenaPreviewPlacement(int width, int y, int height, std::uint32_t pictureWidth,
                                            std::uint32_t pictureHeight) {
    const int areaWidth = 3 * width / 4;
    // Leaves 16 pixels of the height for margins and never falls below 1, so a tiny or negative
    // height still gives a usable area. At width 640 and height 250 the area is 480 by 234.
    const int areaHeight = std::max(height, 17) - 16;
    const Rect fit = fitAspectRect(areaWidth, areaHeight, pictureWidth, pictureHeight);
    const int left = width / 8 + fit.left;
    ArenaPreviewPlacement p;
    // Reaches 2 pixels beyond the picture on each side: the picture starts at y + fit.top + 8 and
    // the frame at + 6, and their bottoms are 2 apart as well.
    p.frame = {left - 2, y + fit.top + 6, left + fit.width() + 2, y + fit.top + fit.height() + 10};
    p.picture = Rect::ofSize(left, y + fit.top + 8, fit.width(), fit.height());
    p.legend = {p.frame.right + 8, y + std::max(0, static_cast<int>(height * 0.04)), width - 5, y + height};
    // Scale 1 at a height of 250. A height of 100 gives 0.4, raised to 0.65, and 500 gives 2.0,
    // cut to 1.5.
    p.legendScale = std::clamp(height / 250.0, 0.65, 1.5);
    return p;
}

void drawArenaPreview(const Menu& menu, Canvas& canvas, int width, int y, int height) {
    const MenuPicture& picture = arenaPreview(menu);
    // A failed build has no pixels, so the message takes the place of picture, frame and legend.
    if (picture.pixels.empty()) {
        menu.menuFont.drawWrapped(canvas, kArenaMapUnavailable, {width / 8, y, 7 * width / 8, y + height},
                                  height / 230.0, kTextColour, true);
        return;
    }
    const ArenaPreviewPlacement p = arenaPreviewPlacement(width, y, height, picture.width, picture.height);
    // Filled as a solid block first; the picture then covers all but its 2-pixel border.
    canvas.fillRect(p.frame, kFrameColour);
    canvas.stretchNearest(ImageView::of(picture.pixels, static_cast<int>(picture.width), static_cast<int>(picture.height)),
                          p.picture);
    menu.menuFont.drawWrapped(canvas, kArenaPreviewLegend, p.legend, p.legendScale, kTextColour, false);
}

}  // namespace morvath

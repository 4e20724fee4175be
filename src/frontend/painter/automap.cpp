/*
 * Copies the explored level grid out of the game image into the menu and draws it as a map panel.
 * captureAutomap takes a snapshot of cell flags, player cell and heading; drawAutomapPanel later
 * reads nothing but that snapshot. openAutomap and toggleAutomap tie it to the menu: the map is a
 * menu screen named "map", opened over a running game when the player carries the mapper. The
 * capture must come before the drawing, which skips a snapshot not marked valid.
 */
#include "frontend/painter/automap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frontend/menu_navigation.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/player/carried_loot.h"

namespace morvath {

namespace {

using original::GridCellLayout;
using original::cell_type::isSolidShape;

constexpr Rgb kPanelEdge{16, 80, 32};
constexpr Rgb kPanelInside{2, 12, 6};
constexpr Rgb kDoorColour{40, 220, 240};
constexpr Rgb kLiftColour{230, 210, 40};
constexpr Rgb kExploredSecretColour{180, 255, 90};
constexpr Rgb kExploredColour{36, 185, 75};
constexpr Rgb kUnexploredColour{14, 72, 32};
constexpr Rgb kPlayerColour{255, 255, 255};
constexpr Rgb kHeadingColour{255, 80, 80};
constexpr int kSmallestPanel = 32;  // a panel must be wider and higher than this

// Coordinates far outside any canvas are kept at a distance that cannot overflow.
int clampedInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -1'000'000'000, 1'000'000'000)); }

Rgb cellColour(std::uint8_t flags) {
    // The order sets the priority: door, then lift, then explored secret. A secret cell not yet
    // explored gets the plain unexplored colour, so the map does not give it away.
    if (flags & AutomapCell::Door) return kDoorColour;
    if (flags & AutomapCell::Lift) return kLiftColour;
    if ((flags & AutomapCell::Explored) && (flags & AutomapCell::Secret)) return kExploredSecretColour;
    if (flags & AutomapCell::Explored) return kExploredColour;
    return kUnexploredColour;
}

// A line with a pen `width` pixels wide: a one-pixel pen leaves out the end point, as the thin
// line does; a wider pen is a square stamped on every point of the thin line, both ends included.
void penLine(Canvas& canvas, Point from, Point to, int width, Rgb colour) {
    if (width <= 1) {
        canvas.line(from, to, colour);
        return;
    }
    const std::int64_t dx = std::int64_t{to.x} - from.x;
    const std::int64_t dy = std::int64_t{to.y} - from.y;
    // The longer axis sets the number of steps, so neighbouring stamps are at most one pixel apart
    // and the line has no gaps. It is 0 when both ends coincide, which the divisions below test
    // for.
    const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    const int half = width / 2;
    for (std::int64_t i = 0; i <= steps; ++i) {
        // Rounds to the nearest pixel with halves away from zero, the same in both directions.
        // With dx = 3 and dy = 1 there are 3 steps, and y moves by 5 / 6 = 0 at i = 1 and by 7 / 6
        // = 1 at i = 2.
        const std::int64_t x = from.x + (steps == 0 ? 0 : (2 * i * dx + (dx >= 0 ? steps : -steps)) / (2 * steps));
        const std::int64_t y = from.y + (steps == 0 ? 0 : (2 * i * dy + (dy >= 0 ? steps : -steps)) / (2 * steps));
        canvas.fillRect(Rect::ofSize(clampedInt(x - half), clampedInt(y - half), width, width), colour);
    }
}

}  // namespace

bool carriesAutoMapper(original::PlayerControlMemory image) {
    return (original::CarriedLoot(image).flags() & original::CarriedLootLayout::kAutoMapper) != 0;
}

void captureAutomap(Menu& menu, original::PlayerControlMemory image, std::uint32_t playerCell, std::uint32_t yaw,
                    const std::vector<KelvarinDoor>& doors, const std::vector<LiftRecord>& lifts) {
    namespace layout = original::layout;
    // Cleared first, so the early return and the throw below leave an empty map marked invalid and
    // not the previous one.
    menu.automapValid = false;
    menu.automapWidth = 0;
    menu.automapHeight = 0;
    menu.automapCells.clear();

    const std::uint32_t width = image.read16(layout::kGridWidth);
    const std::uint32_t height = image.read16(layout::kGridHeight);
    const std::uint32_t table = image.read32(layout::kGridCellTable);
    // A width of 0 would divide by zero. With width 64, player cell 130 is column 2, row 2.
    const std::uint32_t divisor = std::max<std::uint32_t>(width, 1);
    menu.automapPlayerX = playerCell % divisor;
    menu.automapPlayerY = playerCell / divisor;
    menu.automapAngle = yaw;
    if (!carriesAutoMapper(image)) return;

    // Every cell read lies inside the image, or nothing is made: a broken header cannot make the
    // copy allocate for a table the image does not hold.
    const std::uint64_t count = std::uint64_t{width} * height;
    if (count > 0 && table + GridCellLayout::kSize * (count - 1) + GridCellLayout::kType >= image.size) {
        original::throwOutsideMappedImage();
    }
    const auto cellByte = [&](std::uint64_t index, std::uint32_t field) {
        return image.data[table + GridCellLayout::kSize * index + field];
    };
    std::vector<std::uint8_t> cells(count, 0);
    for (std::uint64_t j = 0; j < count; ++j) {
        const bool open = !isSolidShape(cellByte(j, GridCellLayout::kType));
        const bool explored = (cellByte(j, GridCellLayout::kFlags) & original::kCellVisited) != 0;
        // Solid cells not yet visited stay 0, which the panel leaves unpainted. Visited solid
        // cells and all open ones get flags.
        if (!open && !explored) continue;
        cells[j] = static_cast<std::uint8_t>((open ? AutomapCell::Open : 0) |
                                             (cellByte(j, GridCellLayout::kSecretArea) != 0 ? AutomapCell::Secret : 0) |
                                             (explored ? AutomapCell::Explored : 0));
    }
    const auto markOpen = [&](std::uint64_t index, std::uint8_t kind) {
        // Replaces the value from the first pass, so a door or lift cell counts as open even where
        // the grid has it solid, and loses its Secret mark.
        cells[index] = static_cast<std::uint8_t>((cellByte(index, GridCellLayout::kFlags) & original::kCellVisited) |
                                                 AutomapCell::Open | kind);
    };
    for (const KelvarinDoor& door : doors) {
        for (const std::uint32_t address : door.cells) {
            const std::uint32_t index = (address - table) / GridCellLayout::kSize;  // unsigned: below the table is far out
            // Skips addresses that do not fall in the grid's table, which would write outside
            // cells.
            if (index < count) markOpen(index, AutomapCell::Door);
        }
    }
    // Runs after the doors, and markOpen replaces, so a cell in both lists shows as a lift.
    for (const LiftRecord& lift : lifts) {
        // Only the part of the rectangle inside the grid, however large a broken record says it is.
        const std::uint64_t columns = lift.column < width ? std::min<std::uint64_t>(lift.width, width - lift.column) : 0;
        // In a grid 64 high, a lift at row 62 with depth 5 keeps 2 rows. The test on lift.row also
        // keeps the unsigned subtraction from wrapping.
        const std::uint64_t rows = lift.row < height ? std::min<std::uint64_t>(lift.depth, height - lift.row) : 0;
        for (std::uint64_t j = 0; j < rows; ++j) {
            for (std::uint64_t i = 0; i < columns; ++i) markOpen(lift.column + i + width * (lift.row + j), AutomapCell::Lift);
        }
    }
    menu.automapWidth = width;
    menu.automapHeight = height;
    menu.automapCells = std::move(cells);
    // Set last, once size and cells agree.
    menu.automapValid = true;
}

void captureAutomap(Scene& scene) {
    captureAutomap(scene.menu, scene.image(), scene.player.cellIndex, static_cast<std::uint32_t>(scene.playerYaw),
                   scene.doors.doors, scene.logic.lifts);
}

bool openAutomap(Scene& scene, MenuCommandWindow& window) {
    Menu& menu = scene.menu;
    if (!menu.gameInProgress || menu.menuOpen) return false;
    if (!carriesAutoMapper(scene.image())) return false;
    // Done before the menu opens, so an error thrown here leaves the game running with its menu
    // closed.
    captureAutomap(scene);
    openMain(menu, true);
    // Must follow openMain, which sets the screen to "main".
    menu.screen = "map";
    window.clearKeys();
    return true;
}

void toggleAutomap(Scene& scene, MenuCommandWindow& window) {
    Menu& menu = scene.menu;
    if (menu.menuOpen) {
        // Closes nothing but the map; with another menu screen showing, the call has no effect.
        if (menu.screen == "map") {
            menu.menuOpen = false;
            window.setMouseCapture(true);
        }
        return;
    }
    if (!menu.gameInProgress) return;
    // Tested here as well as in openAutomap, because this is where the player is told why no map
    // appears.
    if (!carriesAutoMapper(scene.image())) {
        scene.banner.text = kAutoMapperMissing;
        scene.banner.countdown = kAutoMapperMissingFrames;
        return;
    }
    if (openAutomap(scene, window)) window.setMouseCapture(false);
}

AutomapGeometry automapGeometry(int left, int top, int width, int height, std::uint32_t gridWidth,
                                std::uint32_t gridHeight) {
    const std::int64_t w = std::max<std::uint32_t>(gridWidth, 1);
    const std::int64_t h = std::max<std::uint32_t>(gridHeight, 1);
    // The largest whole cell size that fits both ways with 8 pixels to spare, but at least 2. A
    // 200 by 150 panel with a 64 by 64 grid gives min(3, 2) = 2.
    const std::int64_t cell = std::max<std::int64_t>(std::min((std::int64_t{width} - 8) / w, (std::int64_t{height} - 8) / h), 2);
    // Centres the grid: in that example it starts 36 pixels from the left and 11 from the top. A
    // grid too large even at 2 pixels a cell gets a negative offset and overhangs the panel
    // equally on both sides.
    return {static_cast<int>(cell), clampedInt(left + (width - cell * w) / 2), clampedInt(top + (height - cell * h) / 2)};
}

void drawAutomapPanel(Canvas& canvas, const Menu& menu, int left, int top, int width, int height, int penWidth) {
    const std::uint64_t w = menu.automapWidth;
    const std::uint64_t h = menu.automapHeight;
    // The size test protects the row pointer below, which indexes automapCells by width and
    // height.
    if (!menu.automapValid || w == 0 || h == 0 || menu.automapCells.size() != w * h) return;
    if (width <= kSmallestPanel || height <= kSmallestPanel) return;

    const Rect panel = Rect::ofSize(left, top, width, height);
    canvas.fillRect(panel, kPanelEdge);
    canvas.fillRect({panel.left + 1, panel.top + 1, panel.right - 1, panel.bottom - 1}, kPanelInside);

    const AutomapGeometry g = automapGeometry(left, top, width, height, menu.automapWidth, menu.automapHeight);
    const std::int64_t cell = g.cell;
    // Leaves a one-pixel gap between cells, except at size 2, where the gap would take half of
    // each cell.
    const int side = cell == 2 ? 2 : g.cell - 1;
    for (std::uint64_t r = 0; r < h; ++r) {
        const std::int64_t y = g.originY + static_cast<std::int64_t>(r) * cell;
        // y grows with r, so the rows after this one are below the canvas too; rows above it are
        // skipped one by one.
        if (y >= canvas.height()) break;
        if (y + side <= 0) continue;
        // The grid's last row is drawn at the top, so rows are read from the end of the table.
        const std::uint8_t* row = menu.automapCells.data() + (h - 1 - r) * w;
        for (std::uint64_t column = 0; column < w; ++column) {
            if (row[column] == 0) continue;
            const std::int64_t x = g.originX + static_cast<std::int64_t>(column) * cell;
            if (x >= canvas.width()) break;
            // x still needs clamping, as it may lie far to the left; the row tests above have
            // already bounded y.
            canvas.fillRect(Rect::ofSize(clampedInt(x), static_cast<int>(y), side, side), cellColour(row[column]));
        }
    }

    const std::int64_t cx = g.originX + cell / 2 + std::int64_t{menu.automapPlayerX} * cell;
    // Flipped like the rows, so the marker lands on the player's cell.
    const std::int64_t cy = g.originY + cell / 2 + (static_cast<std::int64_t>(h) - 1 - menu.automapPlayerY) * cell;
    const std::int64_t r = std::max<std::int64_t>(cell / 2, 1);
    // With a cell size of 6, r is 3 and the square is 9 pixels wide, from cx - 4 to cx + 4.
    canvas.fillRect({clampedInt(cx - r - 1), clampedInt(cy - r - 1), clampedInt(cx + r + 2), clampedInt(cy + r + 2)},
                    kPlayerColour);
    // A full turn is 4096 units. Angle 0 points up the panel and 1024 points left. A negative yaw
    // arrives as its unsigned 32-bit value, which differs by a whole number of turns and gives the
    // same direction.
    const double a = menu.automapAngle * 2.0 * std::numbers::pi / 4096.0;
    const Point from{clampedInt(cx), clampedInt(cy)};
    // The heading line is 1.6 cells long, 16 pixels at a cell size of 10, so it reaches out of the
    // player's square.
    const Point to{clampedInt(cx + static_cast<std::int64_t>(std::round(-std::sin(a) * cell * 1.6))),
                   clampedInt(cy + static_cast<std::int64_t>(std::round(-std::cos(a) * cell * 1.6)))};
    penLine(canvas, from, to, penWidth, kHeadingColour);
}

}  // namespace morvath

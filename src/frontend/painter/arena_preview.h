#pragma once
// The Survival arena preview on the "survival" screen: a top-down picture of the chosen arena's
// grid (a green checkerboard of floor, dark walls, amber spawn doors, a white start cell) built once
// per arena from its level.txt and level map and kept in the menu, painted beside its legend.

#include <array>
#include <cstdint>

#include "core/form_chunks.h"
#include "render/canvas.h"
#include "scene/game_modes.h"
#include "scene/menu.h"

namespace morvath {

// The arena folders under the data root's GameData, by `survivalArena`.
inline constexpr std::array<const char*, 3> kArenaFolders = {"SURVIVAL", "SURVIVAL2", "SURVIVAL3"};
inline constexpr const wchar_t* kArenaMapUnavailable = L"Arena map unavailable";
inline constexpr const wchar_t* kArenaPreviewLegend = L"White: start\nAmber: elevators";
inline constexpr std::uint32_t kLargestArenaSide = 127;

// The preview of an arena from its pack and its level map's chunks: one pixel per cell (0xRRGGBB),
// the table's last row at the top. Throws std::out_of_range without "MAP0" or when it is shorter
// than its 8-byte counts, and "Invalid arena preview grid" when the grid is empty, larger than
// 127 cells a side, not the pack's size, or longer than the chunk.
MenuPicture arenaPreviewPicture(const LevelPack& pack, const FormChunks& map);

// The picture of arena 0..2 read from its folder through the menu's level-pack reader; throws
// "Missing Survival arena" when there is no reader or the pack is missing or invalid, and the
// level map's and arenaPreviewPicture's errors.
MenuPicture readArenaPreview(const Menu& menu, std::uint32_t arena);

// The menu's cached picture of the chosen arena (an arena index past the last shows the last),
// built on first use. A build that fails leaves width 1 and no pixels, and is not tried again.
const MenuPicture& arenaPreview(const Menu& menu);

// Where the preview goes in the area (the window's `width`, the area's top `y` and `height`) for a
// picture of pictureWidth x pictureHeight cells.
struct ArenaPreviewPlacement {
    Rect frame;
    Rect picture;
    Rect legend;
    double legendScale = 0;
};
ArenaPreviewPlacement arenaPreviewPlacement(int width, int y, int height, std::uint32_t pictureWidth,
                                            std::uint32_t pictureHeight);

// Paints the chosen arena's preview with its frame and legend, or "Arena map unavailable".
void drawArenaPreview(const Menu& menu, Canvas& canvas, int width, int y, int height);

}  // namespace morvath

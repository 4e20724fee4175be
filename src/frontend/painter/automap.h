#pragma once
// The automap: the level grid copied from the image into the menu as cell flags when the player
// carries the Auto Mapper, the map key that opens and closes the "map" screen, and the panel that
// paints the copy on "map", "mission" and the pause screen's Mission row.

#include <cstdint>
#include <vector>

#include "frontend/commands/menu_command_host.h"
#include "original/image/player_control_memory.h"
#include "render/canvas.h"
#include "scene/menu.h"
#include "scene/scene.h"

namespace morvath {

// The flags of one cell of the menu's automap copy.
struct AutomapCell {
    enum : std::uint8_t {
        Explored = 0x01,  // the player has stood here
        Door = 0x02,
        Lift = 0x04,
        Secret = 0x08,   // the cell belongs to a secret area
        Open = 0x10,     // not a wall shape
    };
};

inline constexpr const wchar_t* kAutoMapperMissing = L"Auto Mapper not collected in this level";
inline constexpr std::uint32_t kAutoMapperMissingFrames = 60;

// True when the image's carried loot holds the Auto Mapper; throws std::out_of_range from the
// image's accessors when it cannot be read.
bool carriesAutoMapper(original::PlayerControlMemory image);

// Copies the grid of the image's level header into the menu: the size, the player's cell
// (`playerCell` split by the width) and heading, and, with the Auto Mapper, every open or
// explored cell with its secret bit, the doors' cells and the lifts' cells. Throws std::out_of_range
// "Mapped game data address outside buffer" when the header or the cell table lies outside the
// image; the menu's copy is then empty and invalid, never half made.
void captureAutomap(Menu& menu, original::PlayerControlMemory image, std::uint32_t playerCell, std::uint32_t yaw,
                    const std::vector<KelvarinDoor>& doors, const std::vector<LiftRecord>& lifts);
// The same from the Scene's image, player, doors and lifts: the window calls it when it opens the
// pause menu.
void captureAutomap(Scene& scene);

// Opens the "map" screen over the game when a game runs behind a closed menu and the Auto Mapper
// is carried: captures the grid, opens the main menu and shows "map", and makes the window forget
// what is held so nothing carries over into the map. True when it opened.
bool openAutomap(Scene& scene, MenuCommandWindow& window);

// The map key: on "map" it closes the menu and captures the mouse for play; in a game with the
// menu closed it opens the map (releasing the mouse) or, without the Auto Mapper, says so on screen.
// Anything else does nothing.
void toggleAutomap(Scene& scene, MenuCommandWindow& window);

// Paints the menu's automap copy into the panel (left, top, width, height) with a heading line of
// `penWidth` pixels. Draws nothing at all for an invalid copy, a copy whose cells do not match its
// size, or a panel of 32 pixels or less either way.
void drawAutomapPanel(Canvas& canvas, const Menu& menu, int left, int top, int width, int height, int penWidth);

// Where the panel puts cells: their side and the top-left corner of the grid's picture.
struct AutomapGeometry {
    int cell = 0;
    int originX = 0;
    int originY = 0;
    friend bool operator==(const AutomapGeometry&, const AutomapGeometry&) = default;
};
AutomapGeometry automapGeometry(int left, int top, int width, int height, std::uint32_t gridWidth,
                                std::uint32_t gridHeight);

}  // namespace morvath

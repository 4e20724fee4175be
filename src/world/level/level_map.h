#pragma once
// What the Scene derives from a level file: the validated level definition (MAP0), the display
// vertices and faces with their 2048-unit sectors, the spawn cells, the player's start and, for
// the Queen's lair, the egg-sac geometry.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "original/image/player_control_memory.h"
#include "original/level/level_grid.h"
#include "world/assets/obj_model.h"
#include "world/assets/render_vertex.h"

namespace morvath {

// A display face is the same 40-byte record the renderer takes for model faces: four vertex
// indices (-1 last for a triangle), three attribute values, the model-face flag, a word the
// renderer fills per instance and the index of the source face in the level.
using DisplayFace = ObjModelFace;

// A sector's bounding sphere: centre as a display vertex and a radius, -1 for a sector without faces.
struct SectorSphere {
    RenderVertex centre;
    double radius = -1.0;
};

struct LevelSectors {
    std::vector<std::int32_t> faceSectors;  // one per display face
    std::vector<SectorSphere> spheres;      // columns × rows, row after row
};

struct PlayerStart {
    std::int32_t x = 0, y = 0, z = 0;  // world position
    std::uint32_t cellIndex = 0;
};

struct EggSacGeometry {
    std::vector<RenderVertex> vertices;
    std::vector<DisplayFace> faces;
};

inline constexpr std::uint32_t kSectorSize = 2048;      // world units on a sector's side
inline constexpr std::uint32_t kMaxMap0Length = 0x130000;
inline constexpr std::uint32_t kEggSacFaces = 632;

// Finds the MAP0 chunk of a level file and checks its counts, grid size and layout; returns the
// chunk's bytes inside `file`. Throws "Level has no FORM container", "Bad level chunk bounds",
// "Unsupported MAP0 extent", "Level dimensions/counts exceed exploration harness limits" or
// "Level region layout is incomplete".
std::span<const std::uint8_t> findLevelDefinition(std::span<const std::uint8_t> file);
// The checks of the MAP0 bytes alone, as findLevelDefinition makes them: the level routines only
// ever run on a definition that passed them. Throws "Unsupported MAP0 extent", "Level
// dimensions/counts exceed exploration harness limits" or "Level region layout is incomplete".
void checkLevelDefinition(std::span<const std::uint8_t> map0);

// The definition's vertices (placed at 0x100000) as display vertices.
std::vector<RenderVertex> readDisplayVertices(original::PlayerControlMemory mem, std::uint32_t vertexCount);

// The linked faces 0 .. F-2 of the placed definition; a face whose vertex references are not
// linked vertex addresses is left out (its index still counts). The last face is never linked
// by the level routines, so it is not read either.
std::vector<DisplayFace> readDisplayFaces(original::PlayerControlMemory mem, std::uint32_t vertexCount,
                                          std::uint32_t faceCount);

LevelSectors buildSectors(const std::vector<RenderVertex>& vertices, const std::vector<DisplayFace>& faces,
                          std::uint32_t width, std::uint32_t height);

// (column, row) of every enemy placement of the loaded level.
std::vector<std::pair<std::int32_t, std::int32_t>> readSpawnCells(original::PlayerControlMemory mem);

// The start from the level header's start cell; a start on the border or in a solid cell moves to
// the nearest interior cell with headroom (the first in row order wins a tie). Throws "No valid
// player start in level" when there is none.
PlayerStart findPlayerStart(const original::LevelGrid& grid, std::uint16_t column, std::uint16_t row,
                            std::uint16_t originX, std::uint16_t originZ);

// Yaw of the start direction 0..7; any other value faces angle 0.
std::int32_t startYaw(std::uint16_t direction);

// The Queen's egg sacs from the lair's MAP0 chunk, moved around the Queen's cell and shrunk.
// Throws std::out_of_range on a short chunk, "Queen missing from PS1 lair", "Egg sac vertices
// missing from PS1 lair" or "Incomplete egg sac geometry in PS1 lair".
EggSacGeometry readEggSacs(std::span<const std::uint8_t> lairDefinition);

}  // namespace morvath

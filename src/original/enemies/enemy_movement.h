#pragma once
// One movement step of an enemy on the level grid: floor and ceiling, gravity or the hold on the
// ceiling, the move along x and z with the wall, step and clearance rules and the crowd test
// against the other enemies, and the cell and zone it ends in.

#include <cstdint>
#include <vector>

#include "original/runtime/hook_chain.h"
#include "original/level/level_grid.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

// A native copy of the image's cell table with the level header's width and height; an empty
// grid (width or height 0) owns nothing. `grid()` views the copy.
struct LevelGridCopy {
    std::uint16_t width = 0, height = 0;
    std::vector<GridCell> cells;

    LevelGrid grid() { return LevelGrid{width, height, cells}; }
};

// Copies the cell table named by the level header. Throws std::out_of_range when the table does
// not lie inside the image.
LevelGridCopy copyLevelGrid(PlayerControlMemory mem);
// The same into `copy`, whose cell storage is reused (a caller that ticks allocates nothing).
void copyLevelGrid(PlayerControlMemory mem, LevelGridCopy& copy);

// One movement step of `enemy`. With `crowd` the enemy may enter cells held by other enemies and
// keeps its distance from them (the crowd test); with `skipSeven` enemies whose kind is 7 are
// left out of that test. Reports entering another cell as kRoutineEnemyCellChanged through `hooks`.
void moveEnemy(PlayerControlMemory mem, std::uint32_t enemy, const OriginalHook& hooks, bool crowd, bool skipSeven);

// The move along one axis (0 = x, 1 = z) from grid position (x, z) at height y: the new grid
// coordinate on that axis. `grid` supplies the floor and ceiling heights.
std::int32_t moveEnemyAxis(PlayerControlMemory mem, std::uint32_t enemy, std::int32_t x, std::int32_t z,
                           std::int32_t y, int axis, const LevelGrid& grid, bool crowd, bool skipSeven);

// moveEnemyAxis from the enemy's own position and height on a fresh copy of the grid, with both
// flags clear.
std::int32_t moveEnemyAlongX(PlayerControlMemory mem, std::uint32_t enemy);
std::int32_t moveEnemyAlongZ(PlayerControlMemory mem, std::uint32_t enemy);

// Where a blocked move of the enemy along x (or z) at its velocity ends: short of the cell its
// reach enters, never past its target.
std::int32_t enemyStepLimitX(PlayerControlMemory mem, std::uint32_t enemy);
std::int32_t enemyStepLimitZ(PlayerControlMemory mem, std::uint32_t enemy);

// A layer answering kRoutineMoveEnemy (a0 = enemy) with moveEnemy(next, no crowd, no skip). No
// chain of the game contains it: the enemy component answers the id itself.
OriginalHook withEnemyMovement(const OriginalHook& next);

}  // namespace morvath::original

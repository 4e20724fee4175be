#pragma once
// The console game's player task routine run on a native task scheduler, with the movement step
// (kRoutinePlayerMove) answered natively. Nothing in the running game composes this path (the Scene
// calls playerMoveWithWorld directly); it stands for the console routine's order of calls.

#include <cstdint>
#include <functional>

#include "original/level/level_grid.h"
#include "original/player/player_movement.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_scheduler.h"

namespace morvath::original {

inline constexpr std::uint32_t kPlayerTickFrozen = 0x20;

struct PlayerTickState {
    std::uint32_t flags = 0;
    std::int16_t x = 0, y = 0;
    std::int16_t velocityA = 0, velocityB = 0;  // the local velocity words (vx, vy)
    std::int16_t forwardVelocity = 0;           // vz
};

using PlayerTaskCallback =
    std::function<void(std::uint32_t routine, PlayerTickState&, TaskScheduler&, std::uint32_t task)>;

// Runs the player task `task` once: kRoutinePlayerMove moves through `grid`, every other routine
// goes to `callback`. Afterwards x, y and the velocity words are copied into `world`.
void playerTickWithWorld(PlayerTickState& tick, WorldPlayerState& world, LevelGrid& grid, TaskScheduler& scheduler,
                         std::uint32_t task, SineTable sine, const WorldEventCallback& report,
                         const PlayerTaskCallback& callback);

}  // namespace morvath::original

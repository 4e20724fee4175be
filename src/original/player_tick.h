#pragma once
// The console game's player task routine run on a native task scheduler, with the movement step
// (routine 0x3D930) answered natively. Nothing in the running game composes this path (the Scene
// calls playerMoveWithWorld directly); it stands for the console routine's order of calls.

#include <cstdint>
#include <functional>

#include "original/level_grid.h"
#include "original/player_movement.h"
#include "original/task_scheduler.h"

namespace morvath::original {

// Routines the player task routine runs, in its order.
inline constexpr std::uint32_t kRoutinePlayerFrozen = 0x3E714;     // while tick flag 0x20 is set
inline constexpr std::uint32_t kRoutinePlayerInput = 0x3E894;
inline constexpr std::uint32_t kRoutinePlayerFalling = 0x3E3C4;    // task words 0, 1 = new and old y
inline constexpr std::uint32_t kRoutinePlayerRising = 0x3E638;     // task word 0 = new y
inline constexpr std::uint32_t kRoutinePlayerAfterMove = 0x3C94C;
inline constexpr std::uint32_t kRoutinePlayerStatus = 0x3DFC0;     // once per run of passes
inline constexpr std::uint32_t kRoutinePlayerWeapon = 0x3E228;

inline constexpr std::uint32_t kPlayerTickFrozen = 0x20;

struct PlayerTickState {
    std::uint32_t flags = 0;
    std::int16_t x = 0, y = 0;
    std::int16_t velocityA = 0, velocityB = 0;  // the local velocity words (vx, vy)
    std::int16_t forwardVelocity = 0;           // vz
};

using PlayerTaskCallback =
    std::function<void(std::uint32_t routine, PlayerTickState&, TaskScheduler&, std::uint32_t task)>;

// Runs the player task `task` once: routine 0x3D930 moves through `grid`, every other routine
// goes to `callback`. Afterwards x, y and the velocity words are copied into `world`.
void playerTickWithWorld(PlayerTickState& tick, WorldPlayerState& world, LevelGrid& grid, TaskScheduler& scheduler,
                         std::uint32_t task, SineTable sine, const WorldEventCallback& report,
                         const PlayerTaskCallback& callback);

}  // namespace morvath::original

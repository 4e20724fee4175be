#pragma once
// The player's movement step through the level grid (kRoutinePlayerMove), the rotation
// routines it builds its orientation with, and the walking-speed operations.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "original/level/level_grid.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

// 4096 sine values in 4.12 fixed point indexed by a 12-bit angle; cosine = entry (angle + 1024).
using SineTable = std::span<const std::int16_t>;
inline constexpr std::size_t kSineTableEntries = 4096;
// A native copy of the image's sine table, for callers that rotate many times per call.
using SineTableCopy = std::array<std::int16_t, kSineTableEntries>;
SineTableCopy imageSineTable(PlayerControlMemory mem);

using RotationMatrix = std::array<std::array<std::int16_t, 3>, 3>;  // 4.12 fixed point
using Vector3 = std::array<std::int16_t, 3>;
using Vector3Wide = std::array<std::int32_t, 3>;

// The rotation routines (every product of two 4.12 values is shifted right by 12, with sign).
RotationMatrix rotationMatrix(SineTable sine, std::uint16_t a, std::uint16_t b, std::uint16_t c);
// The same from the table's sine and cosine of each angle, for a caller that reads only those
// (two entries an angle instead of a copy of the whole table).
struct AngleSines {
    std::int32_t sine, cosine;
};
AngleSines imageAngleSines(PlayerControlMemory mem, std::uint16_t angle);  // from the image's table
RotationMatrix rotationMatrix(AngleSines a, AngleSines b, AngleSines c);
Vector3Wide multiplyMatrix(const RotationMatrix& m, const Vector3& v);
Vector3 rotateVector(SineTable sine, const Vector3& angles, const Vector3& v);
Vector3 rotateVectorAndAdd(SineTable sine, const Vector3& angles, const Vector3& v, const Vector3& add);

// The Scene's record of the player for the movement step.
struct WorldPlayerState {
    std::int16_t x = 0, y = 0, z = 0;            // y: the floor height under the player after a step
    std::uint16_t angleA = 0, angleB = 0, angleC = 0;  // angleB is the yaw
    std::int16_t vx = 0, vy = 0, vz = 0;         // local velocity of this step, vz forward
    std::uint16_t offsetX = 0, offsetZ = 0;      // the level origin: grid = world + offset
    std::uint32_t cellIndex = 0;
    std::uint8_t moveFlags = 0;                  // kMoveSlideSlower
    std::uint8_t axisMoveFlags = 0;              // handed to every axis move (kMoveIgnoresBlocking, kMoveFollowsFloor)
    std::uint8_t statusFlags = 0;                // kStatusOnDamagingFloor
    std::int16_t impulseStrength = 0;            // a push that decays by 8 a step
    std::uint16_t impulseAngle = 0;
    std::int16_t floorGuardA = 0;                // copies of the carried protective timers: while
    std::int16_t floorGuardB = 0;                // either is set, damaging floors do nothing
    std::int16_t floorGuardBExtra = 0;           // cleared together with guard B by a lethal floor
    std::int16_t health = 0;                     // the Scene's copy of the health; a lethal floor reports
                                                 // it as its damage, so the fall kills whatever is left
    std::uint16_t zone = 0;                      // zone id of the current cell
    std::uint32_t reportMask = 0;
    std::int16_t reportValue = 0;
    RotationMatrix matrix{};                     // rebuilt every step
};

// Co-op snapshots and replay frames copy the record raw: these offsets and the size are fixed.
static_assert(offsetof(WorldPlayerState, x) == 0 && offsetof(WorldPlayerState, y) == 2 &&
              offsetof(WorldPlayerState, z) == 4 && offsetof(WorldPlayerState, offsetX) == 18 &&
              offsetof(WorldPlayerState, offsetZ) == 20 && offsetof(WorldPlayerState, cellIndex) == 24 &&
              offsetof(WorldPlayerState, health) == 42 && sizeof(WorldPlayerState) == 72);

inline constexpr std::uint8_t kMoveSlideSlower = 0x02;        // moveFlags: a slide pushes 32 less than vz
inline constexpr std::uint8_t kStatusOnDamagingFloor = 0x40;  // statusFlags: set on a damaging floor this step

// How the movement step reports zone changes and floor effects: (routine id, a0, a1, state, grid).
using WorldEventCallback =
    std::function<void(std::uint32_t routine, std::uint32_t a0, std::uint32_t a1, WorldPlayerState&, LevelGrid&)>;

// One movement step. Reads and writes the cells' occupant bytes (255 where the player stands).
// An empty callback throws std::bad_function_call at the first report.
void playerMoveWithWorld(WorldPlayerState& state, LevelGrid& grid, SineTable sine, const WorldEventCallback& report);

// The player's walking speed; slow floors halve (forward) or quarter (backward, sideways) it.
struct PlayerSpeed {
    std::uint16_t speed = 0;
    std::int16_t maximum = 0;
    std::int16_t acceleration = 0;
    std::int16_t noSlowdown = 0;  // a copy of the carried boots timer: slow floors do not slow
    std::uint8_t floorType = 0;   // type of the player's cell

    void accelerateForward();
    void accelerateSlow();
};

}  // namespace morvath::original

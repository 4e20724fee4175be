#pragma once
// The level's sliding doors. They open only when asked (a level command or the use action);
// someone standing in the doorway keeps a door from closing. Every tick writes each door's
// state into its grid cells, so a closed door is a solid cell for the console routines and the
// player's movement.

#include <cstdint>
#include <functional>
#include <vector>

#include "original/image/player_control_memory.h"

namespace morvath {

struct KelvarinDoor {
    std::uint32_t entry = 0;             // image offset of its door table entry
    std::uint32_t cell = 0;              // image offset of its own GridCell
    std::uint32_t flags = 0;             // entry byte 6; bit 1: the door's cells run along z
    std::uint32_t switchesRequired = 0;
    std::uint32_t holdTime = 0;          // ticks fully open before it may close; 0: never closes
    std::uint32_t cellShape = 0;         // its cell's shape code before the door was built
    std::int32_t x = 0;                  // world units
    std::int32_t z = 0;
    std::int32_t closedHeight = 0;
    std::int32_t openHeight = 0;
    float openness = 0;                  // 0 closed .. 1 open
    float previousOpenness = 0;          // before the last tick, for drawing in between
    std::int32_t holdCounter = 0;
    std::uint8_t opening = 0;            // 1 while the door is asked to be open
    std::vector<std::uint32_t> cells;    // image offsets of the up to three GridCells it fills
};

class KelvarinDoors {
public:
    using KeepOpen = std::function<bool(const KelvarinDoor&)>;

    static constexpr float kStep = 0.075f;             // openness change per tick
    static constexpr float kPassable = 0.85f;          // open enough above this
    static constexpr std::int32_t kMinimumHold = 90;   // ticks
    static constexpr std::int32_t kAcrossReach = 399;  // doorway extent across the door
    static constexpr std::int32_t kAlongReach = 1150;  // and along its line of cells (exclusive)
    static constexpr std::uint8_t kClosedShape = 20;
    static constexpr std::uint8_t kOpenShape = 0;
    static constexpr std::int32_t kNoPlayer = -32768;

    std::vector<KelvarinDoor> doors;
    std::uint32_t openedCount = 0;  // requests that found the door not opening
    std::uint32_t closedCount = 0;  // times a held door let go

    // Rebuilds the doors from the level's door table and writes their cells. Throws
    // "Door outside map grid" for an entry whose cell lies outside the grid.
    void load(original::PlayerControlMemory mem, int doorHeight);

    // An opening request; throws std::out_of_range for an index that names no door.
    void open(std::size_t door);

    // One step of every door; `keepOpen` may be empty. Callers without a player pass kNoPlayer.
    void tick(original::PlayerControlMemory mem, std::int32_t playerX, std::int32_t playerZ, const KeepOpen& keepOpen);
};

}  // namespace morvath

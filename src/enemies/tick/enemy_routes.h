#pragma once
// Where an enemy or a HANDLER ally can go on the level grid: a straight walk between two world
// points, the same walk along a heading, and a breadth-first route to the player whose first step
// becomes the enemy's target point. World coordinates here are positions plus the grid origin.
//
// The route search keeps its buffers between searches and tells this search's visits from older
// ones by a generation stamp, so a search clears nothing and allocates nothing once the buffers
// have grown to the level's size. Each enemy component owns its own search, so two Scenes in one
// process never share the buffers.

#include <cstdint>
#include <vector>

#include "original/image/player_control_memory.h"
#include "original/player/player_movement.h"

namespace morvath {

class EnemyRoutes {
public:
    // `sine` must outlive the search (the component's own copy of the sine table).
    EnemyRoutes(original::PlayerControlMemory image, original::SineTable sine) : image_(image), sine_(sine) {}
    EnemyRoutes(const EnemyRoutes&) = delete;
    EnemyRoutes& operator=(const EnemyRoutes&) = delete;

    // Whether `enemy` may walk the straight segment from (x0, z0) to (x1, z1): every step of at
    // most 64 units stays 200 inside the grid and off the solid shapes; with heights, four probes
    // 180 around each step also keep to the step, drop and headroom limits.
    bool isPathClear(std::uint32_t enemy, std::int32_t x0, std::int32_t z0, std::int32_t x1, std::int32_t z1,
                     bool withHeights) const;
    // The same walk from the enemy's position `distance` units along `heading`; longer walks than
    // the console routines could ask for (8192 with heights, 5461 without) are never clear.
    bool isHeadingClear(std::uint32_t enemy, std::int32_t heading, std::uint32_t distance, bool withHeights) const;
    // A grid route from the enemy's cell to the player's; on success the route's first cell (or
    // the player, when they share a cell) becomes the target point (+56..+60) with its range and
    // bearing (+86). `fromStartRule` keeps the first step out of cells other enemies hold (and
    // lets an enemy that strayed from its cell centre go back to it first); `queenRule` lets the
    // Queen's cells count as free then.
    bool routeToPlayer(std::uint32_t enemy, bool fromStartRule, bool queenRule);

    // The stamp of the last search; tests set it to reach the wrap.
    std::uint32_t generation() const { return generation_; }
    void setGeneration(std::uint32_t generation) { generation_ = generation; }
    // The buffers' storage, for checks that a search reuses it.
    const std::uint32_t* parentStorage() const { return parent_.data(); }
    const std::uint32_t* stampStorage() const { return stamp_.data(); }
    const std::uint32_t* queueStorage() const { return queue_.data(); }

private:
    void growBuffers(std::uint32_t cells);

    original::PlayerControlMemory image_;
    original::SineTable sine_;
    std::vector<std::uint32_t> parent_;  // per cell: the cell it was reached from
    std::vector<std::uint32_t> stamp_;   // per cell: the generation that reached it
    std::vector<std::uint32_t> queue_;   // cells in the order they were reached; each at most once
    std::uint32_t generation_ = 0;
};

}  // namespace morvath

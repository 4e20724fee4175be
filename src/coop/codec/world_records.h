#pragma once
// The Scene's records that co-op snapshots and replay frames carry as they lie in memory, for
// those whose memory layout has padding: the padding bytes travel as 0, so that the same state
// always makes the same bytes (on two machines, and in two builds of the program), and whatever
// a peer or a file puts there is never read.

#include <cstddef>
#include <cstdint>

#include "original/player/player_movement.h"
#include "world/level/kelvarin_logic.h"

namespace morvath::coop {

// The 72-byte WorldPlayerState.
struct PlayerStateRecord {
    static constexpr std::size_t kSize = 72;
    original::WorldPlayerState state;

    static PlayerStateRecord read(const std::uint8_t* bytes);
    void write(std::uint8_t* bytes) const;
};
static_assert(sizeof(original::WorldPlayerState) == PlayerStateRecord::kSize);

// The 72-byte LiftRecord.
struct LiftRecordWire {
    static constexpr std::size_t kSize = 72;
    LiftRecord lift;

    static LiftRecordWire read(const std::uint8_t* bytes);
    void write(std::uint8_t* bytes) const;
};
static_assert(sizeof(LiftRecord) == LiftRecordWire::kSize);

}  // namespace morvath::coop

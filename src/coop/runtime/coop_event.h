#pragma once
// A sound the host's world made, queued for the guest, who plays it from the next host snapshot:
// 20 bytes, carried in snapshots as they lie in memory.

#include <cstddef>
#include <cstdint>

namespace morvath::coop {

struct CoopEvent {
    std::int32_t sound = 0;         // sound slot
    std::uint32_t weaponSound = 0;  // 1: the Scene plays it on the exclusive weapon channel
    std::int32_t player = 0;        // the active player when it was queued
    std::int32_t x = 0;             // ground-plane world units of the sounding object or player
    std::int32_t z = 0;

    bool operator==(const CoopEvent&) const = default;
};
static_assert(sizeof(CoopEvent) == 20 && offsetof(CoopEvent, player) == 8 && offsetof(CoopEvent, z) == 16);

// Events between two snapshots; a 65th is dropped (its sound still plays on the host).
inline constexpr std::size_t kMaxCoopEvents = 64;

inline constexpr std::int32_t kExplosionSound = 41;
inline constexpr std::int32_t kSurvivalStartSound = 75;

}  // namespace morvath::coop

#pragma once
// One player's input for one 1/30 s step: what the guest sends the host, 24 bytes.

#include <cstddef>
#include <cstdint>

namespace morvath::coop {

struct PlayerInput {
    std::int32_t tick = 0;
    std::int16_t move = 0;    // -1000..1000
    std::int16_t strafe = 0;  // -1000..1000
    std::uint32_t yaw = 0;    // 0..4095
    std::int32_t pitch = 0;
    std::uint32_t buttons = 0;  // bit 0 fire, 1 throw, 2 use, 3 run
    std::uint32_t weapon = 0;   // 0..4

    bool operator==(const PlayerInput&) const = default;
};
static_assert(sizeof(PlayerInput) == 24 && offsetof(PlayerInput, yaw) == 8 && offsetof(PlayerInput, weapon) == 20);

}  // namespace morvath::coop

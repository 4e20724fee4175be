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
// The buttons' bits. Throw and use are presses: the host keeps them until one step has used them.
inline constexpr std::uint32_t kFireButton = 1;
inline constexpr std::uint32_t kThrowButton = 2;
inline constexpr std::uint32_t kUseButton = 4;
inline constexpr std::uint32_t kRunButton = 8;
inline constexpr std::uint32_t kPressButtons = kThrowButton | kUseButton;
// The move and strafe axes travel as thousandths.
inline constexpr std::int16_t kAxisUnits = 1000;

static_assert(sizeof(PlayerInput) == 24 && offsetof(PlayerInput, yaw) == 8 && offsetof(PlayerInput, weapon) == 20);

}  // namespace morvath::coop

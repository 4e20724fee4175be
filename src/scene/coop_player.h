#pragma once
// What the Scene holds of the two co-op players: where each stands (the co-op runtime above the
// Scene writes the entries, the tick, the frame composer and the runtime read them) and the
// team's shared score. Host first: index 0 is the host's player, 1 the guest's. Both records are
// carried byte for byte in host snapshots, so their layouts are fixed.

#include <array>
#include <cstddef>
#include <cstdint>

namespace morvath {

// One player as the others see it, 40 bytes. A player whose health is 0 is down and counts as
// absent.
struct CoopPlayerLocation {
    std::int16_t x = 0;
    std::int16_t y = 0;  // height
    std::int16_t z = 0;
    std::uint16_t reserved0 = 0;
    std::uint32_t yaw = 0;      // 0..4095
    std::uint32_t health = 100;
    std::uint32_t armour = 0;
    std::uint32_t weapon = 0;   // 0..4
    std::array<std::uint8_t, 16> reserved1{};

    bool present() const { return health != 0; }
    bool operator==(const CoopPlayerLocation&) const = default;
};
static_assert(sizeof(CoopPlayerLocation) == 40 && offsetof(CoopPlayerLocation, yaw) == 8 &&
              offsetof(CoopPlayerLocation, health) == 12 && offsetof(CoopPlayerLocation, weapon) == 20);

// The team's score and each player's tallies, 32 bytes. The score stays within 0..999,999,999.
struct CoopScore {
    std::int64_t score = 0;
    std::array<std::uint32_t, 2> kills{};    // host, guest
    std::array<std::uint32_t, 2> pickups{};  // pickups taken
    std::array<std::uint32_t, 2> deaths{};

    bool operator==(const CoopScore&) const = default;
};
static_assert(sizeof(CoopScore) == 32 && offsetof(CoopScore, kills) == 8 && offsetof(CoopScore, deaths) == 24);

}  // namespace morvath

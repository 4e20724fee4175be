#pragma once
// The weapon HUD state the co-op host sends to the guest: 44 little-endian bytes.

#include <array>
#include <cstdint>
#include <span>

namespace morvath {

struct CoopWeaponHudState {
    static constexpr std::size_t kSize = 44;
    // Offsets of the encoded record; bytes 41..43 are padding.
    static constexpr std::size_t kWeapon = 0;
    static constexpr std::size_t kAnimationState = 4;
    static constexpr std::size_t kFrameGroup = 8;
    static constexpr std::size_t kAnimationProgram = 12;
    static constexpr std::size_t kRounds = 16;
    static constexpr std::size_t kReloadTicks = 20;
    static constexpr std::size_t kTrackerStep = 24;
    static constexpr std::size_t kTickCount = 28;
    static constexpr std::size_t kTrackerPause = 32;
    static constexpr std::size_t kTrackerDelay = 36;
    static constexpr std::size_t kFlameLoop = 40;

    // The ranges a guest accepts.
    static constexpr std::uint32_t kLastWeapon = 4;
    static constexpr std::uint32_t kLastAnimationState = 3;
    static constexpr std::uint32_t kLastTrackerStep = 7;
    static constexpr std::uint32_t kReloadTickLimit = 301;  // reload ticks stay below this

    std::uint32_t weapon = 0;
    std::uint32_t animationState = 0;
    std::uint32_t frameGroup = 0;
    std::uint32_t animationProgram = 0;
    std::uint32_t rounds = 0;
    std::uint32_t reloadTicks = 0;
    std::uint32_t trackerStep = 0;
    std::uint32_t tickCount = 0;
    std::uint32_t trackerPause = 0;
    std::uint32_t trackerDelay = 0;
    std::uint8_t flameLoop = 0;

    // Throws std::runtime_error "Invalid co-op HUD state" when a field is out of range.
    void validate() const;

    std::array<std::uint8_t, kSize> encode() const;
    // Reads the 44 bytes; any other length throws "Invalid co-op HUD state". Does not validate.
    static CoopWeaponHudState decode(std::span<const std::uint8_t> bytes);

    bool operator==(const CoopWeaponHudState&) const = default;
};

}  // namespace morvath

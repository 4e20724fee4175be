#pragma once
// What the player carries from level to level: 50 bytes of the image holding weapons owned,
// ammunition, health, armour, items, counters and timers. Saves, passwords, level exits and
// co-op keep a masked copy; the level-only fields are cleared at every level start.

#include <array>
#include <cstdint>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

struct CarriedLootLayout {
    static constexpr std::uint32_t kImageOffset = layout::kCarriedLoot;
    static constexpr std::uint32_t kSize = 50;

    static constexpr std::uint32_t kFlags = 0;              // u16, the flag bits below
    static constexpr std::uint32_t kUnused = 2;             // u16
    static constexpr std::uint32_t kHealth = 4;             // i16
    static constexpr std::uint32_t kArmour = 6;             // u16
    static constexpr std::uint32_t kBootsTimer = 8;         // u16 ticks: slow and damaging floors do nothing
    static constexpr std::uint32_t kPistolRounds = 10;      // u16 each from here, caps as the pickups apply them
    static constexpr std::uint32_t kPistolClips = 12;
    static constexpr std::uint32_t kShotgunShells = 14;
    static constexpr std::uint32_t kCarbineRounds = 16;
    static constexpr std::uint32_t kCarbineClips = 18;
    static constexpr std::uint32_t kGrenades = 20;
    static constexpr std::uint32_t kFlamethrowerFuel = 22;
    static constexpr std::uint32_t kAutogunRounds = 24;
    static constexpr std::uint32_t kAutogunClips = 26;
    static constexpr std::uint32_t kSeismicCharges = 28;
    static constexpr std::uint32_t kBatteries = 30;
    static constexpr std::uint32_t kShoulderLamps = 32;
    static constexpr std::uint32_t kShoulderLampTimer = 34;  // ticks
    static constexpr std::uint32_t kNightVisionGoggles = 36;
    static constexpr std::uint32_t kNightVisionTimer = 38;   // ticks
    static constexpr std::uint32_t kNoise = 40;              // set when the player fires
    static constexpr std::uint32_t kViewKickStrength = 42;
    static constexpr std::uint32_t kViewKickDirection = 44;  // 12-bit angle
    static constexpr std::uint32_t kIdentityTags = 46;
    static constexpr std::uint32_t kHypoTimer = 48;          // i16 ticks: no damage at all

    // Flag word bits.
    static constexpr std::uint16_t kRunning = 0x0002;
    static constexpr std::uint16_t kOwnsPistol = 0x0004;
    static constexpr std::uint16_t kOwnsShotgun = 0x0008;
    static constexpr std::uint16_t kOwnsCarbine = 0x0010;
    static constexpr std::uint16_t kOwnsFlamethrower = 0x0020;
    static constexpr std::uint16_t kOwnsAutogun = 0x0040;
    static constexpr std::uint16_t kAutoMapper = 0x0080;
    static constexpr std::uint16_t kShoulderLampOn = 0x0100;
    static constexpr std::uint16_t kNightVisionOn = 0x0200;

    // Flag bits 7, 8, 9 and 14 and the u16 fields below last one level.
    static constexpr std::uint16_t kKeptFlags = 0xBC7F;
    static constexpr std::array<std::uint32_t, 8> kLevelOnlyWords = {
        kBootsTimer, kBatteries, kShoulderLamps, kShoulderLampTimer,
        kNightVisionGoggles, kNightVisionTimer, kIdentityTags, kHypoTimer};
};

using CarriedLootBlock = std::array<std::uint8_t, CarriedLootLayout::kSize>;

// The block in the image, with its fields by name.
class CarriedLoot {
public:
    using L = CarriedLootLayout;
    explicit CarriedLoot(PlayerControlMemory mem) : mem_(mem) {}

    std::uint16_t flags() const { return word(L::kFlags); }
    void setFlags(std::uint16_t v) const { setWord(L::kFlags, v); }
    std::int16_t health() const { return static_cast<std::int16_t>(word(L::kHealth)); }
    void setHealth(std::int16_t v) const { setWord(L::kHealth, static_cast<std::uint16_t>(v)); }
    std::uint16_t armour() const { return word(L::kArmour); }
    void setArmour(std::uint16_t v) const { setWord(L::kArmour, v); }
    std::uint16_t bootsTimer() const { return word(L::kBootsTimer); }
    std::int16_t hypoTimer() const { return static_cast<std::int16_t>(word(L::kHypoTimer)); }
    std::uint16_t batteries() const { return word(L::kBatteries); }
    void setBatteries(std::uint16_t v) const { setWord(L::kBatteries, v); }

    // Any u16 field of the layout.
    std::uint16_t word(std::uint32_t field) const { return mem_.read16(L::kImageOffset + field); }
    void setWord(std::uint32_t field, std::uint16_t v) const { mem_.write16(L::kImageOffset + field, v); }

    // The block with the level-only fields cleared; the image is not changed.
    CarriedLootBlock maskedCopy() const;
    // Clears the level-only fields in the image.
    void reset() const;
    // Writes a kept block back whole.
    void assign(const CarriedLootBlock& block) const;

private:
    PlayerControlMemory mem_;
};

// The same clearing on a block already copied out.
void maskLevelOnlyFields(CarriedLootBlock& block);

}  // namespace morvath::original

#pragma once
// The player's weapon state in the mapped image: the five weapon slots, the weapon animation
// globals, and the words the fire routines spend and write.

#include <cstdint>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

// One of the five 4-byte weapon slot entries; the current slot (i16, 0..4) lies beside them.
struct WeaponSlotLayout {
    static constexpr std::uint32_t kBase = layout::kWeaponSlots;
    static constexpr std::uint32_t kSize = 4;
    static constexpr std::int16_t kCount = 5;
    static constexpr std::uint32_t kWeaponId = 0;      // u16
    static constexpr std::uint32_t kAvailability = 2;  // u16, non-zero = selectable
    static constexpr std::uint32_t kCurrent = layout::kCurrentWeaponSlot;  // i16
};

class WeaponSlotView {
public:
    // Slot numbers are taken as the console does, unchecked; the accessors guard the image.
    WeaponSlotView(PlayerControlMemory mem, std::int32_t slot)
        : mem_(mem), address_(WeaponSlotLayout::kBase + static_cast<std::uint32_t>(slot) * WeaponSlotLayout::kSize) {}

    std::uint16_t weaponId() const { return mem_.read16(address_ + WeaponSlotLayout::kWeaponId); }
    std::uint16_t availability() const { return mem_.read16(address_ + WeaponSlotLayout::kAvailability); }
    bool available() const { return availability() != 0; }
    void setWeaponId(std::uint16_t id) const { mem_.write16(address_ + WeaponSlotLayout::kWeaponId, id); }
    void setAvailability(std::uint16_t value) const { mem_.write16(address_ + WeaponSlotLayout::kAvailability, value); }

    static std::int16_t current(PlayerControlMemory mem) { return mem.readI16(WeaponSlotLayout::kCurrent); }
    static void setCurrent(PlayerControlMemory mem, std::int16_t slot) {
        mem.write16(WeaponSlotLayout::kCurrent, static_cast<std::uint16_t>(slot));
    }

private:
    PlayerControlMemory mem_;
    std::uint32_t address_;
};

// Weapon numbers of the animation tables and the fire routines.
enum class WeaponId : std::uint16_t { Pistol = 0, Shotgun = 1, Carbine = 2, Autogun = 3, Flamethrower = 4 };
inline constexpr std::uint16_t kWeaponCount = 5;

// Globals of the weapon animation and the weapon sprite.
struct WeaponAnimationLayout {
    static constexpr std::uint32_t kAnimation = 658024;         // the weapon's AnimationState (64 bytes)
    static constexpr std::uint32_t kTableAddress = 658088;      // u32: AnimationSequenceLayout entries; 0 = none
    static constexpr std::uint32_t kState = layout::kWeaponSelectState;  // i16: entry in use
    static constexpr std::uint32_t kWeapon = layout::kSelectedWeapon;    // i16: weapon being animated
    static constexpr std::uint32_t kSpriteLift = 658256;        // i16: value / 16 is subtracted from the sprite y
    static constexpr std::uint32_t kSpriteDrop = 658263;        // u8: added to the sprite y
    static constexpr std::uint32_t kFlameCountdownGate = 658264;  // u32: 0xFFFFFFFF disables the countdown step
    static constexpr std::uint32_t kFlameCountdown = 658268;    // i16
    static constexpr std::uint32_t kSpriteOffsets = 642654;     // + 4w: u16 x, u16 y
    static constexpr std::uint32_t kColourTableAddress = 2311336;  // u32

    // States 4 and 5 keep their last frame when they stop; every other state returns to 0.
    static constexpr std::int16_t kFirstHoldingState = 4;
    static constexpr std::int16_t kLastHoldingState = 5;

    // Per weapon 0..4: the animation table and the image word whose u32 becomes the +32 word.
    static constexpr std::uint32_t kAnimationTables[kWeaponCount] = {642580, 642564, 642532, 642628, 642604};
    static constexpr std::uint32_t kSpriteSources[kWeaponCount] = {2311196, 2311188, 2311248, 2311172, 2311192};
};

// The weapon sprite object that +36 points at.
struct WeaponSpriteLayout {
    static constexpr std::uint32_t kWord0 = 0;      // u16
    static constexpr std::uint32_t kByte4 = 4;      // u8
    static constexpr std::uint32_t kImageData = 8;  // u32: image data of the frame last uploaded
};

// What the fire routines spend and write.
struct WeaponFireLayout {
    static constexpr std::uint32_t kForwardSpeed = layout::kShooterForwardSpeed;  // i16
    static constexpr std::uint32_t kPistolRounds = 658110;    // u16
    static constexpr std::uint32_t kShotgunShells = 658114;   // u16
    static constexpr std::uint32_t kCarbineRounds = 658116;   // u16
    static constexpr std::uint32_t kKickStrength = 658142;    // u16
    static constexpr std::uint32_t kKickDirection = 658144;   // u16
    static constexpr std::uint32_t kCarbineShotIndex = 2319124;  // i16
    static constexpr std::uint32_t kViewYaw = layout::kViewAngle;  // i16
};

}  // namespace morvath::original

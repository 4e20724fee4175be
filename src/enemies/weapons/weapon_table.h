#pragma once
// The player's five weapons as the weapon component knows them: names, ownership bits, bundles,
// the CarriedLoot words they draw on, magazines, sounds and animation tables; and the image words
// the component reads besides those.

#include <array>
#include <cstdint>

#include "original/image/image_layout.h"
#include "original/player/carried_loot.h"
#include "original/weapons/weapon_state.h"

namespace morvath {

inline constexpr std::uint32_t kPistol = 0;
inline constexpr std::uint32_t kShotgun = 1;
inline constexpr std::uint32_t kCarbine = 2;
inline constexpr std::uint32_t kAutogun = 3;
inline constexpr std::uint32_t kFlamethrower = 4;
inline constexpr std::uint32_t kWeaponCount = 5;

// Animation states of a weapon's table.
inline constexpr std::uint32_t kWeaponIdle = 0;
inline constexpr std::uint32_t kWeaponFiring = 1;
inline constexpr std::uint32_t kWeaponReloading = 2;
inline constexpr std::uint32_t kWeaponLaunching = 3;  // carbine grenade launch

struct WeaponInfo {
    const wchar_t* name;
    std::uint16_t ownershipBit;   // of the CarriedLoot flag word
    const char* bundle;           // under GameData/PS1/CD/GFX
    std::uint32_t roundsWord;     // image address of the u16 rounds (shells, fuel)
    std::uint32_t clipsWord;      // image address of the u16 spare clips, 0: none
    std::uint32_t magazine;       // rounds a completed reload gives, 0: never reloads
    std::uint32_t sound;          // reload and switch sound slot
    std::uint32_t animationTable; // image address: 8-byte entries by animation state
    std::uint32_t roundsCap;      // the most its rounds word holds (the pickups' cap)
    std::uint32_t animationStates;  // the states it enters: idle, fire, reload (if it reloads), launch (carbine)
};

namespace weapon_detail {
using L = original::CarriedLootLayout;
inline constexpr std::uint32_t word(std::uint32_t field) { return L::kImageOffset + field; }
}  // namespace weapon_detail

inline constexpr std::array<WeaponInfo, kWeaponCount> kWeaponTable = {{
    {L"Pistol", weapon_detail::L::kOwnsPistol, "MM9.BND", weapon_detail::word(weapon_detail::L::kPistolRounds),
     weapon_detail::word(weapon_detail::L::kPistolClips), 15, 12,
     original::WeaponAnimationLayout::kAnimationTables[kPistol], 15, 3},
    {L"Shotgun", weapon_detail::L::kOwnsShotgun, "SHOTGUN.BND", weapon_detail::word(weapon_detail::L::kShotgunShells),
     0, 0, 15, original::WeaponAnimationLayout::kAnimationTables[kShotgun], 100, 2},
    {L"Carbine", weapon_detail::L::kOwnsCarbine, "PULSE.BND", weapon_detail::word(weapon_detail::L::kCarbineRounds),
     weapon_detail::word(weapon_detail::L::kCarbineClips), 100, 5,
     original::WeaponAnimationLayout::kAnimationTables[kCarbine], 100, 4},
    {L"Autogun", weapon_detail::L::kOwnsAutogun, "SMART.BND", weapon_detail::word(weapon_detail::L::kAutogunRounds),
     weapon_detail::word(weapon_detail::L::kAutogunClips), 100, 18,
     original::WeaponAnimationLayout::kAnimationTables[kAutogun], 100, 3},
    {L"Flamethrower", weapon_detail::L::kOwnsFlamethrower, "FLAME.BND",
     weapon_detail::word(weapon_detail::L::kFlamethrowerFuel), 0, 0, 10,
     original::WeaponAnimationLayout::kAnimationTables[kFlamethrower], 500, 2},
}};

// Image words of the weapon component outside the weapon table.
struct WeaponComponentLayout {
    static constexpr std::uint32_t kOwnership = original::CarriedLootLayout::kImageOffset;  // u8 ownership bits
    static constexpr std::uint32_t kHealth = weapon_detail::word(weapon_detail::L::kHealth);
    static constexpr std::uint32_t kArmour = weapon_detail::word(weapon_detail::L::kArmour);
    static constexpr std::uint32_t kGrenades = weapon_detail::word(weapon_detail::L::kGrenades);
    static constexpr std::uint32_t kSeismicCharges = weapon_detail::word(weapon_detail::L::kSeismicCharges);
    // The carried words the level set-up clears: pistol rounds up to the word after the batteries.
    static constexpr std::uint32_t kFirstClearedWord = weapon_detail::word(weapon_detail::L::kPistolRounds);
    static constexpr std::uint32_t kLastClearedWord = weapon_detail::word(weapon_detail::L::kShoulderLamps);
    static constexpr std::uint32_t kSelectedWeapon = original::layout::kSelectedWeapon;
    static constexpr std::uint32_t kWeaponSelectState = original::layout::kWeaponSelectState;
    static constexpr std::uint32_t kAcidTimer = original::layout::kDamagePause;  // i16, non-zero: red health bar
    static constexpr std::uint32_t kOverHundredBars = 641888;                    // 10 × u16 bar heights
    static constexpr std::uint32_t kAnimationObject = 0x31D000;                  // the weapon's AnimationState
};

inline constexpr std::uint16_t kPistolPickup = 0;    // givePickup kind of the pistol
inline constexpr std::uint16_t kStartRounds = 15;    // the pistol every level starts with
inline constexpr std::uint16_t kStartClips = 2;
inline constexpr std::uint32_t kReloadTicks = 30;
inline constexpr std::uint32_t kFlameStopSound = 10;

}  // namespace morvath

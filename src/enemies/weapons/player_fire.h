#pragma once
// Image words and values of the player's weapon fire and thrown explosives.

#include <array>
#include <cstdint>

#include "enemies/kelvarin_enemies.h"
#include "enemies/weapons/weapon_table.h"
#include "original/image/image_layout.h"

namespace morvath {

struct PlayerFireLayout {
    static constexpr std::uint32_t kYawCopy = 658002;              // i16
    static constexpr std::uint32_t kFlameIndex = 2319120;          // u16: which flame of a pull (1, 2)
    static constexpr std::uint32_t kAutogunRoundIndex = 2319122;   // u16: which unaimed round
    static constexpr std::uint32_t kProjectileScratch = 0x351900;  // handed to the projectile pass
    static constexpr std::uint32_t kSeismicChargeGraphic = 2321372;            // u32 copied into +8
    static constexpr std::uint32_t kGrenadeGraphic = EnemyComponentLayout::kHeavyShotGraphic;  // the same word
};

// Noise word values of a trigger pull by weapon, and of a throw.
inline constexpr std::array<std::uint16_t, kWeaponCount> kGunfireNoise = {128, 512, 320, 512, 128};
inline constexpr std::uint16_t kThrowNoise = 640;

// Projectile types the fire and the projectile pass use.
namespace fired_type {
inline constexpr std::uint8_t kPistol = 0, kShotgun = 1, kCarbine = 2, kFlame = 3, kAutogun = 4;
inline constexpr std::uint8_t kThrownExplosive = 11;
inline constexpr std::uint8_t kGrenade = 12;
inline constexpr std::uint8_t kEnemyGrenade = 13;
inline constexpr std::uint8_t kSeismicCharge = 19;
}  // namespace fired_type

}  // namespace morvath

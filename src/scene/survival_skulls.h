#pragma once
// The seventeen Survival Skulls by index (bit i of a skull mask turns Skull i on): the name the
// menus show, the score multiplier and the one-line description. The eight fun Skulls have no
// multiplier: any one of them makes a run unscored.

#include <array>
#include <cstdint>

namespace morvath {

struct SurvivalSkull {
    const wchar_t* name;
    std::uint32_t multiplier;  // 0 for a fun Skull
    const wchar_t* description;
};

inline constexpr std::uint32_t kSkullCount = 17;
// Bits 5..9 and 13..15.
inline constexpr std::uint32_t kFunSkullMask = 0xE3E0;

inline constexpr std::array<SurvivalSkull, kSkullCount> kSurvivalSkulls = {{
    {L"Acid Skull", 5, L"Enemy acid deals twice the damage."},
    {L"Crippled Skull", 10, L"Walk and sprint 25% slower."},
    {L"Broken Visor Skull", 5, L"Hides the gameplay HUD."},
    {L"Gun Malfunction Skull", 10, L"Firing uses twice the normal ammo."},
    {L"Exoskeleton Upgrade Skull", 15, L"Creatures, the Queen, synths and humans have 25% more health."},
    {L"Trigger Finger Skull", 0, L"Fire twice as fast."},
    {L"Electric Boots Skull", 0, L"Walk and sprint twice as fast."},
    {L"Infinite Ammo Skull", 0, L"Infinite ammo, charges and grenades."},
    {L"Honey, I Shrunk The Kids Skull", 0, L"Some enemies look half-size or double-size. Hitboxes stay the same."},
    {L"Rocket Man Skull", 0, L"Every gun fires grenades using its own ammo."},
    {L"Last Stand Skull", 15, L"You have one life for the entire run."},
    {L"No Resupply Skull", 10, L"Fixed caches start stocked and never refill. Enemy loot still drops."},
    {L"Swarm Skull", 10, L"25% more Creatures per wave. The active enemy limit stays the same."},
    {L"Chain Reaction Skull", 0, L"Barrels and grenade kills have a 50% chance to trigger a second blast."},
    {L"Leaper Party Skull", 0, L"Some Creatures are replaced by leapers each wave."},
    {L"Lucky Dip Skull", 0, L"Each wave equips a random weapon you own and gives you ammo for it."},
    {L"Game Over, Man! Skull", 15, L"Enemies deal double damage. Scores 20x with Exoskeleton Upgrade."},
}};

constexpr bool isFunSkull(std::uint32_t index) { return index < kSkullCount && (kFunSkullMask >> index & 1u) != 0; }

// A run's score multiplier: the product of its skulls' multipliers, except that Exoskeleton
// Upgrade (bit 4) and Game Over, Man! (bit 16) together count 20, not 225. Any fun skull makes it
// 0: the run is unscored.
constexpr std::int64_t skullMultiplier(std::uint32_t mask) {
    constexpr std::uint32_t kExoskeletonAndGameOver = 1u << 4 | 1u << 16;
    std::int64_t multiplier = 1;
    if ((mask & kExoskeletonAndGameOver) == kExoskeletonAndGameOver) {
        multiplier = 20;
        mask &= ~kExoskeletonAndGameOver;
    }
    for (std::uint32_t bit = 0; bit < kSkullCount; ++bit) {
        if ((mask >> bit & 1u) != 0) multiplier *= kSurvivalSkulls[bit].multiplier;
    }
    return multiplier;
}

}  // namespace morvath

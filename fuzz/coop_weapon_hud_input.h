#pragma once
// The guest the co-op weapon HUD fuzz program applies states to: it owns every weapon, holds the
// pistol, and its pistol table names three animation states at known addresses (the other tables
// are zeros, and no weapon bundle is installed, so a change of weapon fails to load).

#include <cstdint>

#include "enemies/weapons/kelvarin_weapons.h"
#include "enemies/weapons/weapon_table.h"
#include "original/animation/animation_state.h"

namespace morvath::fuzz {

inline constexpr std::uint32_t kHudGroupBase = 0x3C0000;
inline constexpr std::uint32_t kHudProgramOffset = 0x18;

inline std::uint32_t hudFrameGroup(std::uint32_t state) { return kHudGroupBase + 0x100 * state; }
inline std::uint32_t hudProgram(std::uint32_t state) { return hudFrameGroup(state) + kHudProgramOffset; }

inline void writeHudGuest(original::PlayerControlMemory image) {
    using A = original::AnimationSequenceLayout;
    image.write8(WeaponComponentLayout::kOwnership, 0xFF);
    const std::uint32_t table = kWeaponTable[kPistol].animationTable;
    for (std::uint32_t s = 0; s < kWeaponTable[kPistol].animationStates; ++s) {
        image.write32(table + A::kSize * s + A::kFrameTable, hudFrameGroup(s));
        image.write32(table + A::kSize * s + A::kProgram, hudProgram(s));
    }
}

}  // namespace morvath::fuzz

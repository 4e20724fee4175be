// Arbitrary bytes as the co-op weapon HUD state a guest receives from its host: decoded, then
// applied to a guest's weapon component (coop_weapon_hud_input.h). A state is either refused
// whole, with the guest still showing its own weapon, or applied and sent back unchanged; an
// applied state names an owned weapon and that weapon's own table entry for its state.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "coop_weapon_hud_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvath;
    static original::MappedGameData image;
    static const bool written = (fuzz::writeHudGuest(image.view()), true);
    (void)written;
    try {
        const CoopWeaponHudState h = CoopWeaponHudState::decode({data, size});
        const auto bytes = h.encode();
        for (std::size_t i = 0; i < CoopWeaponHudState::kSize; ++i) {
            const bool padding = i > CoopWeaponHudState::kFlameLoop;
            if (!padding && bytes[i] != data[i]) __builtin_trap();
        }
        KelvarinWeapons weapons;
        weapons.image = image.view();
        weapons.animationTable = kWeaponTable[kPistol].animationTable;
        const CoopWeaponHudState before = weapons.coopHudState();
        const std::uint16_t selected = image.view().read16(WeaponComponentLayout::kSelectedWeapon);
        try {
            weapons.applyCoopHudState(h);
        } catch (const std::runtime_error&) {
            if (weapons.coopHudState() != before || !weapons.soundQueue.empty() ||
                image.view().read16(WeaponComponentLayout::kSelectedWeapon) != selected) {
                __builtin_trap();
            }
            return 0;
        }
        if (weapons.coopHudState() != h) __builtin_trap();
        // Only the pistol's bundle needs no load, and only its three entries are accepted.
        if (h.weapon != kPistol || h.animationState >= kWeaponTable[kPistol].animationStates ||
            h.frameGroup != fuzz::hudFrameGroup(h.animationState) ||
            h.animationProgram != fuzz::hudProgram(h.animationState) || h.rounds > 15 || h.flameLoop != 0) {
            __builtin_trap();
        }
    } catch (const std::runtime_error&) {
        if (size == CoopWeaponHudState::kSize) __builtin_trap();
    }
    return 0;
}

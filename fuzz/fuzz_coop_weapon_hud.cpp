// Arbitrary bytes as the co-op weapon HUD state a guest receives: decoded, then applied to a
// weapon component. A state is either rejected whole or applied and sent back unchanged.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "enemies/weapons/kelvarin_weapons.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvath;
    static original::MappedGameData image;
    try {
        const CoopWeaponHudState h = CoopWeaponHudState::decode({data, size});
        const auto bytes = h.encode();
        for (std::size_t i = 0; i < CoopWeaponHudState::kSize; ++i) {
            const bool padding = i > CoopWeaponHudState::kFlameLoop;
            if (!padding && bytes[i] != data[i]) __builtin_trap();
        }
        // Nothing owned: the guest keeps its bundle and takes the fields as they come.
        KelvarinWeapons weapons;
        weapons.image = image.view();
        const CoopWeaponHudState before = weapons.coopHudState();
        try {
            weapons.applyCoopHudState(h);
        } catch (const std::runtime_error&) {
            if (weapons.coopHudState() != before) __builtin_trap();
            return 0;
        }
        if (weapons.coopHudState() != h) __builtin_trap();
    } catch (const std::runtime_error&) {
        if (size == CoopWeaponHudState::kSize) __builtin_trap();
    }
    return 0;
}

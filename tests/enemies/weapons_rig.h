#pragma once
// A level's weapon component on synthetic data: an image with the weapons' animation data, the
// five weapon bundles, the panel and tracker bundles under a test root, and the component set up.

#include "enemies/kelvarin_weapons.h"
#include "enemies/weapon_table.h"
#include "fixtures/panel_bundles.h"
#include "fixtures/temp_root.h"
#include "fixtures/weapon_armoury.h"
#include "original/image/player_control_memory.h"

namespace morvath::testing {

struct WeaponsRig {
    original::MappedGameData data;
    original::PlayerControlMemory image = data.view();
    fixtures::TempRoot root;
    fixtures::WeaponArmoury armoury{image, root};
    KelvarinWeapons weapons;

    WeaponsRig() {
        root.write("GameData/PS1/CD/LANGUAGE/PNL0GFXU.BND", fixtures::panelBundle());
        root.write("GameData/PS1/CD/GFX/PANELGFX.BND", fixtures::trackerBundle());
        weapons.loadPanelGraphics(image, root.path(), false);
    }

    std::uint16_t word(std::uint32_t address) const { return image.read16(address); }
    void setWord(std::uint32_t address, std::uint16_t v) const { image.write16(address, v); }
    std::uint16_t roundsOf(std::uint32_t weapon) const { return word(kWeaponTable[weapon].roundsWord); }
    std::uint16_t clipsOf(std::uint32_t weapon) const { return word(kWeaponTable[weapon].clipsWord); }
    // Gives the weapons whose bits are set in `bits` (ownership byte).
    void own(std::uint8_t bits) const { image.write8(WeaponComponentLayout::kOwnership, bits); }
    void ticks(int n, bool fast = false) {
        for (int i = 0; i < n; ++i) weapons.tick(fast);
    }
};

}  // namespace morvath::testing

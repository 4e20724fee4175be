#pragma once
// A Scene ready for HUD drawing without a level: the synthetic status panel and tracker graphics,
// and fonts whose glyphs are solid blocks (a grey top row, the rest white), so text shows as
// blocks whose places and sizes a test can work out. Pictures are compared pixel for pixel, with
// PNGs of both and of the difference written when they differ.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixtures/font_bundles.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/panel_bundles.h"
#include "fixtures/picture_difference.h"
#include "fixtures/temp_root.h"
#include "fixtures/weapon_armoury.h"
#include "scene/scene.h"

namespace morvath::testing {

struct HudRig {
    fixtures::TempRoot graphics;
    fixtures::TempRoot fonts;
    Scene scene;
    fixtures::WeaponArmoury armoury{scene.image(), graphics};

    HudRig() {
        graphics.write("GameData/PS1/CD/LANGUAGE/PNL0GFXU.BND", fixtures::panelBundle());
        graphics.write("GameData/PS1/CD/GFX/PANELGFX.BND", fixtures::trackerBundle());
        fonts.write(BitmapFont::kFontBundle, fixtures::FontBundleBuilder::large().build());
        fonts.write(BitmapFont::kPanelBundle, fixtures::FontBundleBuilder::panel().build());
        scene.weapons.loadPanelGraphics(scene.image(), graphics.path(), false);
        scene.fontBundleFont.loadFontBundle(fonts.path());
        scene.panelFont.load(fonts.path());
        scene.menu.menuFont = scene.fontBundleFont;
    }
};

// The synthetic installation's level 111 loaded as the game loads it: four enemies at the start
// (kinds 2, 7 (the Queen), 6 and 4), the level's panel and tracker, the pistol; fonts as HudRig's.
struct LoadedHudRig {
    fixtures::TempRoot fonts;
    Scene scene;

    // One installation for every rig of the test program; nothing writes to it.
    static const fixtures::TempRoot& installation() {
        static const std::unique_ptr<fixtures::TempRoot> root = [] {
            auto r = std::make_unique<fixtures::TempRoot>();
            fixtures::writeGameData(*r);
            return r;
        }();
        return *root;
    }

    LoadedHudRig() {
        const fixtures::TempRoot& root = installation();
        scene.root = root.path();
        scene.levelPath = fixtures::gameLevelPath(root, "111");
        scene.load(false);
        fonts.write(BitmapFont::kFontBundle, fixtures::FontBundleBuilder::large().build());
        fonts.write(BitmapFont::kPanelBundle, fixtures::FontBundleBuilder::panel().build());
        scene.fontBundleFont.loadFontBundle(fonts.path());
        scene.panelFont.load(fonts.path());
        scene.menu.menuFont = scene.fontBundleFont;
    }
};

// The name of the running test, for picture files.
inline std::string pictureName(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return prefix + "-" + info->test_suite_name() + "-" + info->name();
}

inline void expectSamePicture(const Canvas& actual, const Canvas& expected, const std::string& name) {
    EXPECT_EQ(fixtures::comparePictures(actual.view(), expected.view(), pictureName(name)), "");
}

}  // namespace morvath::testing

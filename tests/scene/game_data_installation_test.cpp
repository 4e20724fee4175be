#include <gtest/gtest.h>

#include "fixtures/game_data_installation.h"
#include "original/image/disc_executable.h"
#include "scene/scene.h"

namespace morvath {
namespace {

// Every file of the synthetic installation reads back through the game's own readers.
TEST(GameDataInstallation, EveryLevelReadsBackThroughTheGameReaders) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root);
    Scene scene;
    scene.root = root.path();
    for (const std::string& code : fixtures::kGameLevelCodes) {
        SCOPED_TRACE(code);
        scene.levelPath = fixtures::gameLevelPath(root, code);
        original::buildImageFromDisc(scene.image(), root.path());
        scene.loadLevelMap();
        scene.placePlayerAtStart();
        scene.loadLevelModels();
        EXPECT_EQ(scene.grid.width, 16);
        scene.mission.load(scene.image(), root.path(), code);
        // L361 is the one level file the campaign has no mission for.
        EXPECT_EQ(scene.mission.missionIndex == Mission::kNoMission, code == "361");
        scene.levelTextures.load(scene.levelPath.parent_path() / (code + "GFX.BIN"), -1);
        EXPECT_FALSE(scene.levelTextures.images.empty());
    }
    scene.fontBundleFont.loadFontBundle(root.path());
    scene.panelFont.load(root.path());
    scene.pickupTextures.load(root.discFolder() / "GFX" / "PICKGFX.BND", -1);
    EXPECT_FALSE(scene.pickupTextures.images.empty());
}

}  // namespace
}  // namespace morvath

// The synthetic installation a player without a disc starts the game on: its first level, drawn
// in software from the start as the player first sees it, shows the room (brick walls ahead
// over a tiled floor, within the distance fade) rather than the dark beyond it.
#include <gtest/gtest.h>

#include "fixtures/game_data_installation.h"
#include "fixtures/png_writer.h"
#include "fixtures/temp_root.h"
#include "frame/frame_composer.h"
#include "scene/scene.h"

namespace morvath {
namespace {

TEST(PlayableInstallation, TheFirstLevelShowsItsWallsAndFloorFromTheStart) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root, fixtures::kPlayableGameData);
    Scene scene;
    scene.root = root.path();
    scene.levelPath = fixtures::gameLevelPath(root, "111");
    scene.load(false);
    scene.tick(0, 0, false);
    scene.mission.briefShowing = 0;
    constexpr int kWidth = 320, kHeight = 200;
    FrameComposer composer({}, 1);
    Canvas frame(kWidth, kHeight);
    composer.drawFrame(scene, frame);
    const auto red = [](std::uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); };
    const auto green = [](std::uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); };
    const auto blue = [](std::uint32_t c) { return static_cast<int>(c & 0xFF); };

    // Below the picture's upper third: every row is lit, mostly.
    int lit = 0, total = 0;
    for (int y = kHeight * 2 / 5; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x, ++total) {
            const std::uint32_t c = frame.pixel(x, y);
            if (std::max({red(c), green(c), blue(c)}) > 40) ++lit;
        }
    }
    const std::string picture = fixtures::dumpPicture(frame, "playable-installation").string();
    EXPECT_GT(lit, total * 9 / 10) << "see " << picture;
    // Straight ahead a brick wall (red over green and blue); at the bottom the floor's tiles.
    const std::uint32_t wall = frame.pixel(kWidth / 2 + 7, kHeight / 2 + 10);
    EXPECT_GT(red(wall), green(wall) + 30) << "see " << picture;
    EXPECT_GT(red(wall), blue(wall) + 30) << "see " << picture;
    int floorColours = 0;
    for (int x = 0; x < kWidth; x += 8) {
        const std::uint32_t c = frame.pixel(x, kHeight - 2);
        if (blue(c) >= red(c) && std::max({red(c), green(c), blue(c)}) > 60) ++floorColours;
    }
    EXPECT_GT(floorColours, 10) << "see " << picture;
}

}  // namespace
}  // namespace morvath

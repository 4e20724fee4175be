// The window's picture of the game: the composer with the HUD on the software path and on the
// GPU renderer, the fade handed to the renderer, and the front end's menu over an open menu.
#include "app/window/composer_painter.h"

#include <gtest/gtest.h>

#include "fixtures/frame_room.h"
#include "frame/hud/fade.h"
#include "render/gpu/recorded_renderer.h"

namespace morvath::app {
namespace {

TEST(ComposerPainter, DrawsTheRoomWithItsHudInSoftwareAndOnTheRenderer) {
    fixtures::FrameRoom room;
    Scene& scene = room.scene();
    const auto composer = makeGameComposer();
    ComposerPainter software(scene, composer, nullptr);
    Canvas picture(320, 200);
    software.drawFrame(picture);
    EXPECT_NE(picture.pixel(160, 190) & 0xFFFFFF, SoftwareRasteriser::kClearColour) << "the floor";
    EXPECT_GT(scene.frameStatistics.panelPixels, 0u) << "the HUD's panel";
    EXPECT_FALSE(software.hasGpuRenderer()) << "the program wraps it in the GPU frame";

    testing::RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    ComposerPainter gpu(scene, composer, rig.renderer.get());
    Canvas& hud = rig.renderer->beginFrame(320, 200);
    gpu.drawFrame(hud);
    rig.renderer->endFrame(false, gpu.fadeLevel());
    EXPECT_GT(rig.renderer->triangleCount(), 10u) << "the room's faces went to the renderer";

    scene.exitFadeActive = true;
    scene.exitFadeCounter = 3;
    EXPECT_EQ(gpu.fadeLevel(), fadeLevel(scene));
    EXPECT_EQ(gpu.fadeLevel(), 224u);
}

TEST(ComposerPainter, AnOpenMenuShowsTheMenuInsteadOfTheRoom) {
    fixtures::FrameRoom room;
    Scene& scene = room.scene();
    ComposerPainter painter(scene, makeGameComposer(), nullptr);
    Canvas game(320, 200), menu(320, 200);
    painter.drawFrame(game);
    scene.menu.menuOpen = true;
    painter.drawFrame(menu);
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) differing += game.pixel(x, y) != menu.pixel(x, y);
    EXPECT_GT(differing, 320 * 200 / 2);
}

}  // namespace
}  // namespace morvath::app

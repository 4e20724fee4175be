// Whole pictures of the synthetic room: the self-checks' 1100 × 700 preview, and the software and
// GPU paths drawing the same room (walls, floor, an enemy sprite, a glass pane, fog) alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "fixtures/frame_room.h"
#include "fixtures/png_writer.h"
#include "fixtures/temp_root.h"
#include "frame/frame_composer.h"
#include "frame/frame_preview.h"
#include "frame/game_frame_layers.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "render/bmp_file.h"
#include "render/gpu/gl_renderer_rig.h"

namespace morvath {
namespace {

using L = fixtures::FrameRoomLayout;

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t word32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

TEST(FramePictures, ThePreviewIsAn1100By700BmpOfTheLevel) {
    fixtures::FrameRoom room;
    FrameComposer composer;
    const std::filesystem::path path = room.root().path() / "exploration-preview.bmp";
    room.scene().menu.performanceDisplay = true;
    capturePreview(room.scene(), composer, path);
    const std::vector<std::uint8_t> bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), kBmpHeaderSize + 1100u * 700u * 4u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(word32(bytes, 18), 1100u);
    EXPECT_EQ(word32(bytes, 22), static_cast<std::uint32_t>(-700)) << "rows top first";
    EXPECT_EQ(bytes[28], 32);
    // The pixel at (x, y) as blue, green and red.
    const auto pixel = [&](int x, int y) {
        const std::size_t at = kBmpHeaderSize + (static_cast<std::size_t>(y) * 1100 + x) * 4;
        return std::array<int, 3>{bytes[at + 2], bytes[at + 1], bytes[at]};
    };
    EXPECT_EQ(pixel(550, 30), (std::array<int, 3>{3, 7, 7})) << "nothing above the walls: the clear colour";
    const auto floor = pixel(550, 640);
    EXPECT_GT(floor[0] + floor[1] + floor[2], 60) << "the lit floor near the eye";
    // The frame-rate box in the top-left corner.
    EXPECT_NE(pixel(20, 20), (std::array<int, 3>{3, 7, 7}));
    // The picture, to look at.
    Canvas canvas(1100, 700);
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1100; ++x) {
            const auto p = pixel(x, y);
            canvas.row(y)[x] = static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
        }
    std::printf("preview: %s\n", fixtures::dumpPicture(canvas, "frame-preview").string().c_str());

    // A preview that cannot be written leaves nothing and says where.
    const std::filesystem::path blocked = room.root().path() / "no-such-folder" / "preview.bmp";
    try {
        capturePreview(room.scene(), composer, blocked);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot write " + blocked.string());
    }
    EXPECT_FALSE(std::filesystem::exists(blocked));
}

// The game's layers on the composer: the status panel over the world's bottom corners, the fade
// darkening the picture, the brief in place of the room, and the menu from the program's painter.
TEST(FramePictures, TheGameLayersPutTheHudOverTheWorld) {
    fixtures::FrameRoom room;
    Scene& scene = room.scene();
    int menus = 0;
    FrameComposer plain({}, 2);
    FrameComposer game(gameFrameLayers([&](Scene&, Canvas&, int, int) { ++menus; }), 2);
    Canvas world(640, 400), hud(640, 400);
    plain.drawFrame(scene, world);
    game.drawFrame(scene, hud);
    const SpriteImage& panel = scene.weapons.composeStatusPanel();
    ASSERT_FALSE(panel.empty());
    int covered = 0;
    for (int y = 300; y < 400; ++y)
        for (int x = 0; x < 160; ++x) covered += hud.pixel(x, y) != world.pixel(x, y);
    EXPECT_GT(covered, 500) << "the panel's left half in the bottom-left corner";
    EXPECT_GT(scene.frameStatistics.panelPixels, 0u);
    if (std::getenv("MORVATH_KEEP_PICTURES") != nullptr) fixtures::dumpPicture(hud, "frame-game-layers");

    scene.exitFadeActive = true;
    scene.exitFadeCounter = 15;  // black
    game.drawFrame(scene, hud);
    EXPECT_EQ(hud.pixel(320, 390) & 0xFFFFFF, 0u);
    scene.exitFadeActive = false;

    scene.mission.briefShowing = 1;
    game.drawFrame(scene, hud);
    EXPECT_NE(hud.pixel(320, 390), world.pixel(320, 390)) << "the brief stands in for the room";
    scene.mission.briefShowing = 0;

    scene.menu.menuOpen = true;
    game.drawFrame(scene, hud);
    EXPECT_EQ(menus, 1);
}

// The whole game frame (world, flames and shot trails, the enemy, the pane, weapon and HUD) is
// the same picture whether the rasteriser and the composer work on one thread or many, at full
// and at half resolution and at an odd size whose halves round up.
TEST(FramePictures, AFrameIsTheSameOnAnyNumberOfThreads) {
    fixtures::FrameRoom room;
    Scene& scene = room.scene();
    const original::PlayerControlMemory mem = scene.image();
    for (std::uint32_t k = 0; k < 24; ++k) {
        const std::uint32_t record = original::allocProjectileRecord(mem);
        ASSERT_NE(record, 0u);
        const original::ProjectileRecordView object(mem, record);
        object.setType(k % 3 == 0 ? original::ProjectileType::kCarbineShot : original::ProjectileType::kFlame);
        object.setLife(static_cast<std::uint8_t>(1 + k % 15));
        object.position().setX(static_cast<std::int16_t>(L::kPlayerX - 600 + 53 * k));
        object.position().setY(static_cast<std::int16_t>(500 + 20 * (k % 5)));
        object.position().setZ(static_cast<std::int16_t>(L::kPlayerZ + 700 + 90 * k));
        object.velocity().setZ(300);
        original::linkProjectileRecord(mem, record);
    }
    mem.write8(original::layout::kRenderGate, 1);

    const auto draw = [&](unsigned threads, bool full) {
        scene.menu.quality = full ? 1 : 0;
        FrameComposer composer(gameFrameLayers([](Scene&, Canvas&, int, int) {}), threads);
        Canvas picture(641, 401);
        composer.drawFrame(scene, picture);
        const FrameStatistics& s = scene.frameStatistics;
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < picture.height(); ++y) pixels.insert(pixels.end(), picture.row(y), picture.row(y) + 641);
        return std::tuple(pixels, s.flameSprites, s.trailQuads, s.additivePixels, s.trailPixels, s.spritePixels);
    };
    for (const bool full : {true, false}) {
        const auto one = draw(1, full);
        EXPECT_GT(std::get<1>(one), 0u) << "flames in view";
        EXPECT_GT(std::get<2>(one), 0u) << "trails in view";
        EXPECT_GT(std::get<5>(one), 0u) << "the enemy in view";
        EXPECT_EQ(draw(3, full), one) << "full " << full;
        EXPECT_EQ(draw(16, full), one) << "full " << full;
    }
}

// The share of pixels of two pictures that differ by more than 8 on a channel; past 2 % (edges
// fall on different pixels; the GPU rounds its light and blends where the software path
// truncates) the test fails and the two pictures and their difference are written.
constexpr double kMostDifferingShare = 0.02;

void expectAlike(const Canvas& software, const std::vector<std::uint32_t>& gpu, const std::string& name) {
    const int w = software.width();
    const int h = software.height();
    ASSERT_EQ(gpu.size(), static_cast<std::size_t>(w) * h);
    Canvas gpuPicture(w, h), difference(w, h);
    int differing = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = software.pixel(x, y);
            const std::uint32_t b = gpu[static_cast<std::size_t>(y) * w + x];
            gpuPicture.row(y)[x] = b;
            int worst = 0;
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
            if (worst > 8) ++differing;
            const auto shade = static_cast<std::uint32_t>(std::min(255, worst * 8));
            difference.row(y)[x] = worst > 8 ? 0xFF0000 | shade << 8 : shade << 16 | shade << 8 | shade;
        }
    }
    const double share = static_cast<double>(differing) / (w * h);
    std::printf("%s: software and GPU differ by more than 8 on %.2f %% of the pixels\n", name.c_str(), share * 100);
    if (share > kMostDifferingShare || ::testing::Test::HasFailure()) {
        ADD_FAILURE() << name << ": " << differing << " pixels (" << share * 100 << " %) differ by more than 8; see "
                      << fixtures::dumpPicture(difference, name + "-difference") << ", "
                      << fixtures::dumpPicture(software, name + "-software") << " and "
                      << fixtures::dumpPicture(gpuPicture, name + "-gpu");
    }
    if (std::getenv("MORVATH_KEEP_PICTURES") != nullptr) {
        fixtures::dumpPicture(difference, name + "-difference");
        fixtures::dumpPicture(software, name + "-software");
        fixtures::dumpPicture(gpuPicture, name + "-gpu");
    }
}

// The same room on both paths at 640 × 400.
TEST(FramePictures, TheSoftwareAndGpuPathsDrawTheSameRoom) {
    constexpr int kW = 640;
    constexpr int kH = 400;
    MORVATH_GL_RENDERER_OR_SKIP(rig, kW, kH);
    fixtures::FrameRoom room;
    Scene& scene = room.scene();
    scene.player.health = 0;  // no weapon: the comparison is of the world
    FrameComposer composer;

    Canvas software(kW, kH);
    composer.drawFrame(scene, software);
    // Both pictures show the room: the pane's frame, the floor and the enemy.
    EXPECT_NE(software.pixel(kW / 2, kH - 5) & 0xFFFFFF, SoftwareRasteriser::kClearColour);

    Canvas& hud = rig.renderer->beginFrame(kW, kH);
    composer.drawFrame(scene, hud, rig.renderer.get());
    rig.renderer->endFrame(false, 255);
    expectAlike(software, rig.readBack(), "frame-paths");
}

// The room with the whole HUD on both paths, at every step of the motion tracker's sweep: the
// status panel with its opaque boxes, and the tracker, which lets the world show through at half
// strength, drawn alike in every frame.
TEST(FramePictures, TheSoftwareAndGpuPathsDrawTheSameHudWithTheTracker) {
    constexpr int kW = 640;
    constexpr int kH = 400;
    MORVATH_GL_RENDERER_OR_SKIP(rig, kW, kH);
    fixtures::FrameRoom room;
    Scene& scene = room.scene();
    FrameComposer composer(gameFrameLayers([](Scene&, Canvas&, int, int) {}));
    KelvarinWeapons& weapons = scene.weapons;
    ASSERT_FALSE(weapons.trackerFrames[0].empty()) << "the room has the tracker's graphics";

    for (std::uint32_t step = 0; step < KelvarinWeapons::kTrackerFrameCount; ++step) {
        SCOPED_TRACE("tracker step " + std::to_string(step));
        weapons.trackerStep = step;
        Canvas software(kW, kH);
        composer.drawFrame(scene, software);
        ASSERT_GT(scene.frameStatistics.panelPixels, 0u) << "the HUD is drawn";

        Canvas& hud = rig.renderer->beginFrame(kW, kH);
        composer.drawFrame(scene, hud, rig.renderer.get());
        rig.renderer->endFrame(false, 255);
        expectAlike(software, rig.readBack(), "frame-hud-step" + std::to_string(step));
    }

    // A scope whose dark is black in one frame and all but black in the next, as a sweep's trail
    // leaves it: both let the world through at half on both paths, never an opaque dark box.
    SpriteImage& scope = weapons.trackerFrames[0];
    weapons.trackerStep = 0;
    for (const std::uint32_t dark : {0x80000000u, 0x80010101u}) {
        SCOPED_TRACE("a scope all of " + std::to_string(dark));
        std::fill(scope.pixels.begin(), scope.pixels.end(), dark);
        Canvas software(kW, kH);
        composer.drawFrame(scene, software);
        Canvas& hud = rig.renderer->beginFrame(kW, kH);
        composer.drawFrame(scene, hud, rig.renderer.get());
        rig.renderer->endFrame(false, 255);
        expectAlike(software, rig.readBack(), "frame-hud-dark-scope");
    }
}

}  // namespace
}  // namespace morvath

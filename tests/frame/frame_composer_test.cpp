// The frame composer: what it draws instead of a game frame, the camera, the faces it makes into
// draw items (near plane, sectors, textures, light), the world's extra models, flames and trails,
// the enemy display buffer and the layers above the world, and the GPU path's hand-off.
#include "frame/frame_composer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "fixtures/frame_room.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/pickups/pickup_pool.h"
#include "original/pickups/pickup_record.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "platform/gpu/recording_device.h"
#include "render/gpu/gpu_renderer.h"
#include "render/gpu/recorded_renderer.h"
#include "render/photo/photo_filter.h"

namespace morvath {
namespace {

// With the 90-degree view half the width is also the focal length, so a point at (x, z) lands x *
// 32 / z pixels from the middle column. The expected numbers below rest on this size.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

RenderVertex at(double x, double y, double z) {
    RenderVertex v;
    v.x = x, v.y = y, v.z = z;
    return v;
}

// A Scene with no level: the eye at (0, 768, 0) looking along +z with a 90-degree view, so a
// 64-pixel frame has a focal length of 32; the only faces are those a test adds. World +x lies to
// the left of the picture.
struct BareScene {
    Scene scene;

    // No level is loaded, so the parts that read game memory are pointed at the scene's image by
    // hand. Health must be above zero, because a dead player changes what is drawn. Quality 1 is
    // replaced in the one test that looks at the internal resolution.
    BareScene() {
        scene.player.health = 100;
        scene.menu.fov = 90;
        scene.menu.quality = 1;
        scene.pickups.memory = scene.image();
        scene.weapons.image = scene.image();
    }

    // A face of the given corners (world positions) on the level's lists; returns its index.
    std::size_t addFace(std::vector<RenderVertex> corners, DisplayFace face = {}) {
        const auto first = static_cast<std::int32_t>(scene.displayVertices.size());
        for (const RenderVertex& c : corners) scene.displayVertices.push_back(c);
        face.a = first, face.b = first + 1, face.c = first + 2;
        face.d = corners.size() == 4 ? first + 3 : -1;
        face.alternativeOrientation = 0;
        scene.displayFaces.push_back(face);
        return scene.displayFaces.size() - 1;
    }

    // A wall square across the view at depth z, its corners at ±half around the eye.
    std::size_t addWall(double z, double half = 200, DisplayFace face = {}) {
        // The corners run around the square from the +x, low-y one, which is on the left of the
        // picture. The texture tests list their expected u and v in this same order.
        return addFace({at(half, 768 - half, z), at(-half, 768 - half, z), at(-half, 768 + half, z), at(half, 768 + half, z)},
                       face);
    }
};

// The composer keeps a slot for a face even when it drops it, with a count of 0, so slots with
// fewer than three corners are passed over. The pointers lead into the composer's own items, so
// the tests read them before drawing another frame.
std::vector<const DrawItem*> drawnItems(const FrameComposer& composer) {
    std::vector<const DrawItem*> items;
    for (const DrawItem& item : composer.drawItems())
        if (item.count >= 3) items.push_back(&item);
    return items;
}

// What the layers above the world were asked to draw.
struct RecordedLayers {
    std::vector<std::string> calls;
    int depthWidth = -1;
    bool mark = true;  // the HUD draws a green pixel at (1, 1) into the enemy display buffer

    // The callbacks hold a pointer to this object, so it must stay in place and outlive the
    // composer that receives them. The tests declare it before the composer for that reason, which
    // also makes it the later of the two to be destroyed.
    FrameLayers layers() {
        FrameLayers l;
        l.menu = [this](Scene&, Canvas& target, int w, int h) {
            calls.push_back("menu " + std::to_string(w) + "x" + std::to_string(h));
            target.fillRect(target.bounds(), Rgb{1, 2, 3});
        };
        l.brief = [this](Scene&, Canvas&, int, int) { calls.push_back("brief"); };
        l.spriteLayer = [this](const FrameView& view) {
            calls.push_back("sprite layer");
            // Writes straight into the enemy display buffer rather than the target, so the pixel
            // reaches the picture only if the composer later lays that buffer over the world.
            if (mark) view.layer.row(1)[1] = 0xFF00FF00;
        };
        l.overTarget = [this](const FrameView& view, Canvas&) {
            calls.push_back(view.gpu ? "over target, gpu" : "over target");
            depthWidth = view.depthWidth;
        };
        return l;
    }
};

// A draw target that counts its allocations.
class CountingDrawTarget final : public plat::DrawTarget {
public:
    int allocations = 0;
    // Storage is kept while the size stays the same, and its old pixels stay with it; clearing
    // them is left to the caller. A size with a zero side leaves the vector empty, so each such
    // request counts as an allocation. That lets the empty-target test notice even a request for 0
    // x 48.
    std::span<std::uint32_t> acquire(std::uint32_t width, std::uint32_t height) override {
        if (pixels_.empty() || width != width_ || height != height_) {
            ++allocations;
            pixels_.assign(static_cast<std::size_t>(width) * height, 0);
            width_ = width, height_ = height;
        }
        return pixels_;
    }
    bool allocated() const override { return !pixels_.empty(); }
    // The width and height keep their last values, but the empty vector makes the next acquire
    // count as an allocation, even at the same size.
    void release() override { pixels_.clear(); }
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }

private:
    std::vector<std::uint32_t> pixels_;
    std::uint32_t width_ = 0, height_ = 0;
};

// Each case sets the scene's flags and then compares three traces of the same decision: the layers
// called, the frame counter and the drawn items. Only a game frame advances the counter and turns
// the wall into an item. The movie case also opens the menu, to show that the movie comes first.
TEST(FrameComposer, OnlyWhatIsShowingIsDrawn) {
    struct Case {
        const char* name;
        void (*set)(Scene&);
        std::vector<std::string> calls;
        bool gameFrame;
    } cases[] = {
        {"a game frame", [](Scene&) {}, {"sprite layer", "over target"}, true},
        {"the menu during a game", [](Scene& s) { s.menu.menuOpen = true, s.menu.gameInProgress = true; }, {"menu 64x48"}, false},
        {"the mission brief", [](Scene& s) { s.mission.briefShowing = 1; }, {"brief"}, false},
        {"a movie, even over the menu", [](Scene& s) { s.moviePlaying = true, s.menu.menuOpen = true; }, {}, false},
    };
    for (const Case& c : cases) {
        BareScene bare;
        bare.addWall(300);
        c.set(bare.scene);
        RecordedLayers recorded;
        FrameComposer composer(recorded.layers(), 1);
        Canvas target(kWidth, kHeight);
        target.clear(0x11111111);
        composer.drawFrame(bare.scene, target);
        EXPECT_EQ(recorded.calls, c.calls) << c.name;
        EXPECT_EQ(composer.frameCounter, c.gameFrame ? 1u : 0u) << c.name;
        EXPECT_EQ(drawnItems(composer).size(), c.gameFrame ? 1u : 0u) << c.name;
    }
    // A movie paints the whole target (black around the picture).
    BareScene movie;
    movie.scene.moviePlaying = true;
    FrameComposer composer({}, 1);
    Canvas target(kWidth, kHeight);
    target.clear(0x11111111);
    composer.drawFrame(movie.scene, target);
    // The alpha byte is masked off, so this compares colour alone. The target was filled with 0x11
    // bytes beforehand, so a corner left unpainted would not read as black.
    EXPECT_EQ(target.pixel(0, 0) & 0xFFFFFF, 0u);
}

TEST(FrameComposer, AnEmptyTargetDrawsNothingAndTouchesNothing) {
    for (const auto& size : {std::pair{0, 48}, std::pair{64, 0}}) {
        auto counting = std::make_unique<CountingDrawTarget>();
        // The reference is taken before ownership moves to the scene. Moving the unique_ptr leaves
        // the object where it is, so the count can still be read through it.
        CountingDrawTarget& target = *counting;
        Scene scene(ScenePlatform{std::make_shared<plat::SteadyMillisecondClock>(), std::move(counting)});
        // A value set beforehand shows that the statistics are not even reset: the size has to be
        // checked before any of the frame's bookkeeping starts.
        scene.frameStatistics.fillMs = 42;
        RecordedLayers recorded;
        FrameComposer composer(recorded.layers(), 1);
        Canvas empty(size.first, size.second);
        composer.drawFrame(scene, empty);
        EXPECT_TRUE(recorded.calls.empty());
        EXPECT_EQ(target.allocations, 0);
        EXPECT_EQ(scene.focalLength, 921.6);
        EXPECT_EQ(scene.frameStatistics.fillMs, 42.0);
        EXPECT_EQ(composer.frameCounter, 0u);
    }
}

TEST(FrameComposer, ResizingRemakesTheEnemyDisplayBufferOnce) {
    auto counting = std::make_unique<CountingDrawTarget>();
    CountingDrawTarget& target = *counting;
    BareScene bare;
    bare.scene.drawTarget = std::move(counting);
    FrameComposer composer({}, 1);
    // The first 64 and the first 80 each need new storage and the three repeats need none, which
    // gives the two allocations expected below.
    for (const int width : {64, 64, 80, 80, 80}) {
        Canvas canvas(width, kHeight);
        composer.drawFrame(bare.scene, canvas);
    }
    EXPECT_EQ(target.allocations, 2);
    EXPECT_EQ(target.width(), 80u);
}

TEST(FrameComposer, TheCameraFollowsThePlayerBetweenStepsOnlyWhenInterpolating) {
    // The scene is changed step by step and never reset, so each block builds on the one before
    // it: first interpolation, then the bob, then the replay, and last the photo camera, which
    // must win over all of them.
    Scene scene;
    scene.player.x = 1000, scene.player.y = 64, scene.player.z = -400;
    scene.oldX = 900, scene.oldY = 0, scene.oldZ = -401;
    scene.playerYaw = 1024;
    scene.playerPitch = -50;
    scene.menu.fov = 90;
    // Halfway between the old and the new position: x is 900 + 100 / 2 = 950 and y is 64 / 2 = 32.
    // The first camera must ignore this, because interpolation is not enabled yet.
    scene.interpolation = 0.5;
    FrameCamera camera = frameCamera(scene, 640);
    EXPECT_EQ(camera.x, 1000);
    EXPECT_EQ(camera.z, -400) << "interpolation off: the step's own position";
    // Half the width over the tangent of half the angle: 320 / tan 45° = 320.
    EXPECT_DOUBLE_EQ(camera.focalLength, 320.0);
    scene.interpolationEnabled = true;
    camera = frameCamera(scene, 640);
    EXPECT_EQ(camera.x, 950);
    EXPECT_EQ(camera.y, 32);
    EXPECT_EQ(camera.z, -400) << "-400.5 rounds toward zero";
    EXPECT_EQ(camera.yaw, 1024);
    EXPECT_EQ(camera.pitch, -50);
    // The head bob, with sway on and the player alive.
    scene.menu.sway = true;
    scene.player.health = 10;
    // The previous and current values are equal, so interpolating the bob changes nothing and the
    // phase stays exactly π/4. There sin 2φ is 1, and the height gains 12 * 1 * 2 = 24.
    scene.bobPhase = scene.previousBobPhase = std::numbers::pi / 4;
    scene.bobAmplitude = scene.previousBobAmplitude = 2.0;
    camera = frameCamera(scene, 640);
    EXPECT_EQ(camera.y, 32 + 24) << "12 sin 2φ A";
    EXPECT_EQ(camera.x, 950) << "cos ψ is 0 at yaw 1024";
    EXPECT_EQ(camera.z, -400 - 11) << "sin ψ × 8 sin φ × A = 11.3, truncated";
    scene.player.health = 0;
    EXPECT_EQ(frameCamera(scene, 640).y, 32) << "no bob once dead";
    // A replay plays back: the view angles between its steps.
    scene.replayPlayingBack = true;
    // The turn crosses the wrap at 4096. The short way from 4090 to 6 is 12 units, and half of it
    // gives 4096, which is 0. A plain average would give 2048 and look the opposite way.
    scene.previousYaw = 4090, scene.playerYaw = 6;
    scene.previousPitch = -50, scene.playerPitch = 50;
    camera = frameCamera(scene, 640);
    EXPECT_EQ(camera.yaw, 0);
    EXPECT_EQ(camera.pitch, 0);
    // Photo mode: its own camera and field of view.
    scene.photo.active = true;
    scene.photo.x = 1.5, scene.photo.y = 2, scene.photo.z = 3, scene.photo.roll = 100, scene.photo.fov = 60;
    camera = frameCamera(scene, 640);
    // The fraction survives: the photo camera is not rounded to whole units as the player's
    // position is. Replay and interpolation are still switched on at this point and must have no
    // effect.
    EXPECT_EQ(camera.x, 1.5);
    EXPECT_EQ(camera.roll, 100);
    // The 60 degrees come from the photo state, not from the menu's 90, so half the angle is 30
    // degrees, or π/6.
    EXPECT_NEAR(camera.focalLength, 320 / std::tan(std::numbers::pi / 6), 1e-9);
}

TEST(FrameComposer, FacesNearerThanTheNearPlaneAreCutOrDropped) {
    BareScene bare;
    const double y = 700;
    bare.addFace({at(50, y, 10), at(-50, y, 20), at(-50, y + 100, 31), at(50, y + 100, 31.9)});  // all nearer than 32
    // Cutting one corner off a polygon removes one point and adds two where the plane crosses its
    // edges, so this quad ends with 4 - 1 + 2 = 5 corners and the triangle after it with 3 - 1 + 2
    // = 4.
    bare.addFace({at(50, y, 0), at(-50, y, 200), at(-50, y + 100, 200), at(50, y + 100, 200)});  // one corner behind
    bare.addFace({at(50, y, 0), at(-50, y, 200), at(0, y + 100, 200)});                          // a triangle, likewise
    // Its nearest corner to the middle lands 4000 * 32 / 200 = 640 pixels to the left, far beyond
    // the 32 that are visible, so the whole face can be dropped.
    bare.addFace({at(5000, y, 200), at(4000, y, 200), at(4000, y + 100, 200)});                  // wholly left
    FrameComposer composer({}, 1);
    Canvas target(kWidth, kHeight);
    composer.drawFrame(bare.scene, target);
    const std::span<const DrawItem> items = composer.drawItems();
    // Dropped faces keep their slot, so an item's index is the face's index. The other tests
    // depend on this when they read drawItems()[0].
    ASSERT_GE(items.size(), 4u) << "one slot per face";
    EXPECT_EQ(items[0].count, 0u);
    EXPECT_EQ(items[1].count, 5u);
    EXPECT_EQ(items[2].count, 4u);
    EXPECT_EQ(items[3].count, 0u);
    // The search stops after five entries because only the first count entries of an item's arrays
    // belong to the polygon. The cut points must lie on the near plane itself, at 32.
    EXPECT_DOUBLE_EQ(*std::min_element(items[1].z.begin(), items[1].z.begin() + 5), 32.0);
}

// Each face lies wholly inside the view, so no corner is cut away and the item's corners keep the
// order of the face's. The length of the expected lists doubles as the expected corner count.
TEST(FrameComposer, TextureCornersFollowTheFaceKind) {
    struct Case {
        const char* name;
        bool triangle;
        std::uint8_t alternative;
        std::int32_t type;
        std::vector<double> us, vs;
    } cases[] = {
        {"quad", false, 0, 0, {10, 29, 29, 10}, {39, 39, 20, 20}},
        {"triangle", true, 0, 0, {10, 29, 10}, {20, 20, 39}},
        {"quad of type 2", false, 0, 2, {29, 10, 10, 29}, {39, 39, 20, 20}},
        {"alternative, type 2", false, 1, 2, {10, 29, 10, 10}, {39, 20, 20, 20}},
        {"alternative, type 11", true, 1, 11, {29, 10, 10}, {39, 39, 20}},
        {"alternative, type 0", false, 1, 0, {10, 29, 29, 10}, {39, 39, 20, 20}},
    };
    for (const Case& c : cases) {
        BareScene bare;
        // The rectangle starts at (10, 20) and is 20 texels on each side. The last texel is
        // included, so u runs from 10 to 10 + 20 - 1 = 29 and v from 20 to 39.
        bare.scene.levelTextures.rectangles = {{0x100, 10, 20, 20, 20}};
        bare.scene.levelTextures.images[0x100] = std::vector<std::uint32_t>(256 * 256, 0xFF808080);
        DisplayFace face;
        face.faceType = c.type;
        if (c.triangle) {
            bare.addFace({at(100, 600, 300), at(-100, 600, 300), at(0, 800, 300)}, face);
        } else {
            bare.addWall(300, 200, face);
        }
        // Set after the face is stored, because addFace clears it.
        bare.scene.displayFaces.back().alternativeOrientation = c.alternative;
        FrameComposer composer({}, 1);
        Canvas target(kWidth, kHeight);
        composer.drawFrame(bare.scene, target);
        const DrawItem& item = composer.drawItems()[0];
        ASSERT_EQ(item.count, c.us.size()) << c.name;
        for (std::size_t k = 0; k < c.us.size(); ++k) {
            EXPECT_DOUBLE_EQ(item.u[k], c.us[k]) << c.name << " corner " << k;
            EXPECT_DOUBLE_EQ(item.v[k], c.vs[k]) << c.name << " corner " << k;
        }
        // Comparing addresses, not texels, shows that the item refers to the level's own image
        // instead of carrying a copy.
        EXPECT_EQ(item.texture.data(), bare.scene.levelTextures.images[0x100].data()) << c.name;
    }
}

TEST(FrameComposer, AnimatedFacesTakeTheirRectangleFromTheAnimationTable) {
    struct Case {
        std::int32_t type;
        std::int32_t rect;
        double u0;  // the first corner's u tells the rectangle
    } cases[] = {
        {8, 0, 40}, {10, 0, 40}, {26, 0, 40}, {32, 0, 40},  // animated types: rectangle 0 → frame 2
        {9, 0, 0}, {12, 0, 0}, {24, 0, 0},                  // others keep their own
        {8, 5, 0},                                          // outside the table: kept (and outside the set)
    };
    for (const Case& c : cases) {
        BareScene bare;
        // The three rectangles start at u 0, 20 and 40, so the first corner's u is enough to tell
        // which one was used.
        for (std::uint32_t n = 0; n < 3; ++n) bare.scene.levelTextures.rectangles.push_back({0x100, 20 * n, 0, 8, 8});
        bare.scene.levelTextures.images[0x100] = std::vector<std::uint32_t>(256 * 256, 0xFF808080);
        // Indexed by the face's rectangle and giving the one to show: 0 leads to 2, at u 40, and 1
        // leads to itself. Rectangle 5 is past the end of both this table and the set, so such a
        // face keeps its number, finds no texture and is still drawn.
        bare.scene.textureAnimationFrames = {2, 1};
        DisplayFace face;
        face.faceType = c.type;
        face.textureRect = c.rect;
        bare.addWall(300, 200, face);
        FrameComposer composer({}, 1);
        Canvas target(kWidth, kHeight);
        composer.drawFrame(bare.scene, target);
        const DrawItem& item = composer.drawItems()[0];
        ASSERT_GE(item.count, 3u) << "type " << c.type;
        EXPECT_DOUBLE_EQ(item.u[0], c.u0) << "type " << c.type;
        EXPECT_EQ(item.texture.empty(), c.rect == 5) << "type " << c.type;
        // Being translucent does not depend on being animated: of the types listed, 12 is
        // translucent without animation and 32 has both.
        const bool translucent = c.type == 12 || c.type == 32;
        EXPECT_EQ(item.translucent, translucent) << "type " << c.type;
    }
}

TEST(FrameComposer, SectorsOutsideTheViewAreSkippedAndUnknownSectorsDrawn) {
    BareScene bare;
    bare.addWall(300);
    // This wall stands in plain view; only its sector number says otherwise. Its missing item
    // therefore proves that the sphere was tested, not the face.
    bare.addWall(400);
    bare.addWall(500);
    SectorSphere inView;
    inView.centre = at(0, 768, 300);
    inView.radius = 300;
    SectorSphere behind;
    behind.centre = at(0, 768, -3000);
    behind.radius = 300;
    bare.scene.sectorSpheres = {inView, behind};
    bare.scene.faceSectors = {0, 1, 7};  // the third names no sphere
    FrameComposer composer({}, 1);
    Canvas target(kWidth, kHeight);
    composer.drawFrame(bare.scene, target);
    std::span<const DrawItem> items = composer.drawItems();
    EXPECT_EQ(items[0].count, 4u);
    EXPECT_EQ(items[1].count, 0u) << "its sector lies behind the eye";
    EXPECT_EQ(items[2].count, 4u) << "a sector outside the list counts as visible";
    // With culling off the spheres are not consulted, so the middle wall returns although its
    // sector still lies behind the eye.
    bare.scene.regionCulling = false;
    composer.drawFrame(bare.scene, target);
    EXPECT_EQ(composer.drawItems()[1].count, 4u);
    bare.scene.regionCulling = true;
    // Two entries for three faces. The list is used only when it has one entry per face, since a
    // shorter one could not be indexed by face.
    bare.scene.faceSectors = {0, 1};  // not one per face: no culling at all
    composer.drawFrame(bare.scene, target);
    EXPECT_EQ(composer.drawItems()[1].count, 4u);
}

// Each light can be on in two ways, by a running timer or by a switch in the flags word, and both
// must give the same picture. Night vision turns the fog off and lifts green above red; the lamp
// keeps the fog. The light values are lower bounds, not exact results.
TEST(FrameComposer, NightVisionAndTheLampLightEveryCorner) {
    using LootLayout = original::CarriedLootLayout;
    struct Case {
        const char* name;
        std::uint32_t word;
        std::uint16_t value;
        bool fog;
        double minimumRed, minimumGreen;
    } cases[] = {
        {"night vision timer", LootLayout::kNightVisionTimer, 5, false, 170, 235},
        {"night vision switched on", LootLayout::kFlags, LootLayout::kNightVisionOn, false, 170, 235},
        {"lamp timer", LootLayout::kShoulderLampTimer, 5, true, 128 + 1, 128 + 1},
        {"lamp switched on", LootLayout::kFlags, LootLayout::kShoulderLampOn, true, 128 + 1, 128 + 1},
    };
    for (const Case& c : cases) {
        BareScene bare;
        bare.addWall(300, 50);
        // The case's word is an offset within the carried-loot block, so the block's place in the
        // image has to be added.
        bare.scene.image().write16(LootLayout::kImageOffset + c.word, c.value);
        FrameComposer composer({}, 1);
        Canvas target(kWidth, kHeight);
        composer.drawFrame(bare.scene, target);
        const DrawItem& item = composer.drawItems()[0];
        ASSERT_EQ(item.count, 4u) << c.name;
        EXPECT_TRUE(item.perVertexShading) << c.name;
        EXPECT_EQ(item.fog, c.fog) << c.name;
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_GE(item.r[k], c.minimumRed) << c.name;
            EXPECT_GE(item.g[k], c.minimumGreen) << c.name;
            EXPECT_LE(item.g[k], 255) << c.name;
        }
    }
    // Without either a face of no light set is lit flat by its depth.
    BareScene plain;
    plain.addWall(300, 50);
    FrameComposer composer({}, 1);
    Canvas target(kWidth, kHeight);
    composer.drawFrame(plain.scene, target);
    EXPECT_FALSE(composer.drawItems()[0].perVertexShading);
    EXPECT_TRUE(composer.drawItems()[0].fog);
    // 70 + 12 is 82, or 0x52, repeated in the three colour bytes.
    EXPECT_EQ(composer.drawItems()[0].flatLight, 0x525252u) << "a zero light record near the eye: 70 + 12";
}

// The scale word has 12 fraction bits, so 6144 / 4096 = 1.5. The rows on either side of the limits
// show the clamping: 409 / 4096 is just under 0.1 and is raised to it, and 16384 / 4096 = 4 is cut
// to 2.
TEST(FrameComposer, PickupsAreScaledBetweenATenthAndTwice) {
    struct Case {
        std::uint32_t word;  // the item's 4.12 scale in the pickups' draw table
        double scale;
    } cases[] = {{100, 0.1}, {409, 0.1}, {4096, 1.0}, {6144, 1.5}, {8192, 2.0}, {16384, 2.0}};
    for (const Case& c : cases) {
        BareScene bare;
        Scene& scene = bare.scene;
        ObjModel cube;
        // The three low bits of i choose the x, y and z side, which gives the eight corners of a
        // box 200 units wide in x. That width is what the test measures again after scaling.
        for (int i = 0; i < 8; ++i) cube.vertices.push_back(at(i & 1 ? 100 : -100, i & 2 ? 200 : 0, i & 4 ? 100 : -100));
        cube.faces.push_back({0, 1, 3, 2});
        constexpr std::uint8_t kItem = 4;
        scene.pickupModels[kItem] = cube;
        const original::PlayerControlMemory mem = scene.image();
        // The base word is written before the pool is reset, and the record gets its kind and
        // place before it joins the active list that the composer draws from.
        mem.write32(original::PickupPoolLayout::kPoolBase, original::PickupPoolLayout::kPool);
        original::resetPickupPool(mem, {});
        const std::uint32_t record = original::takeFreePickupRecord(mem);
        ASSERT_NE(record, 0u);
        using L = original::PickupRecordLayout;
        mem.write8(record + L::kKind, kItem);
        mem.write16(record + L::kX, 3000);
        mem.write16(record + L::kZ, 2000);
        original::linkActivePickup(mem, record);
        mem.write32(original::PickupPoolLayout::kDrawEntries + original::PickupPoolLayout::kDrawEntrySize * kItem, c.word);
        FrameComposer composer({}, 1);
        Canvas target(kWidth, kHeight);
        composer.drawFrame(scene, target);
        // The pickup stands 3000 * 32 / 2000 = 48 pixels off centre, outside the 32 on either
        // side, so its size is taken from the frame's vertices rather than from drawn items. The
        // level has none of its own here, so all eight belong to the pickup.
        const std::vector<RenderVertex>& vertices = composer.frameGeometry().vertices;
        ASSERT_EQ(vertices.size(), 8u);
        double low = 1e9, high = -1e9;
        for (const RenderVertex& v : vertices) low = std::min(low, v.x), high = std::max(high, v.x);
        EXPECT_NEAR(high - low, 200 * c.scale, 1e-9) << "scale word " << c.word;
        // The midpoint stays at the record's x, so the model is scaled about its own origin and
        // then moved into place.
        EXPECT_NEAR((high + low) / 2, 3000, 1e-9);
    }
}

TEST(FrameComposer, FlamesGlowAndShotsLeaveTrails) {
    BareScene bare;
    Scene& scene = bare.scene;
    const original::PlayerControlMemory mem = scene.image();
    original::resetProjectilePool(mem);
    mem.write8(original::layout::kRenderGate, 1);
    // Takes a free record, fills it and links it last, so that the active list receives a complete
    // projectile. The velocity sets the trail's length: a shot at z 600 with a speed of 300 leaves
    // a strip from 600 to 900.
    const auto launch = [&](std::uint8_t type, std::uint8_t life, std::int16_t x, std::int16_t y, std::int16_t z,
                            std::int16_t vz) {
        const std::uint32_t record = original::allocProjectileRecord(mem);
        const original::ProjectileRecordView object(mem, record);
        object.setType(type);
        object.setLife(life);
        object.position().setX(x), object.position().setY(y), object.position().setZ(z);
        object.velocity().setZ(vz);
        original::linkProjectileRecord(mem, record);
    };
    launch(original::ProjectileType::kFlame, 3, 0, 768, 400, 0);
    launch(original::ProjectileType::kCarbineShot, 10, 0, 700, 600, 300);
    launch(original::ProjectileType::kAutogunShot, 10, 20, 700, 700, 300);
    launch(original::ProjectileType::kCarbineShot, 10, 0, 700, 100, 300);  // starts nearer than 512: no trail
    FrameComposer composer({}, 1);
    Canvas target(kWidth, kHeight);
    composer.drawFrame(scene, target);
    EXPECT_EQ(scene.frameStatistics.flameSprites, 1u);
    EXPECT_EQ(scene.frameStatistics.trailQuads, 3u) << "one strip for the carbine, two for the autogun";
    const std::vector<const DrawItem*> items = drawnItems(composer);
    // One flame and three strips; the shot that starts at 100 adds nothing. The flame comes first,
    // and the loop below starts at 1 for that reason.
    ASSERT_EQ(items.size(), 4u);
    const DrawItem& flame = *items[0];
    EXPECT_TRUE(flame.additive);
    EXPECT_FALSE(flame.fog);
    EXPECT_FALSE(flame.precise);
    EXPECT_TRUE(flame.perVertexShading);
    EXPECT_EQ(flame.r[0], 250) << "the flame's red";
    // A flame of age 3 is 130 units across: 130 × 32 / 400 = 10.4 pixels each side of x 32.
    EXPECT_EQ(flame.x[0], 21);
    // Both edges lose their fraction: 32 - 10.4 = 21.6 becomes 21, and 32 + 10.4 = 42.4 becomes
    // 42.
    EXPECT_EQ(flame.x[1], 42);
    // The strips are told apart by their mean depth: 750 belongs to the carbine, and any other
    // depth is counted as the autogun's, whose value is checked afterwards.
    std::vector<const DrawItem*> carbine, autogun;
    for (std::size_t i = 1; i < items.size(); ++i) {
        const DrawItem& trail = *items[i];
        EXPECT_TRUE(trail.untexturedShading && trail.perVertexShading);
        EXPECT_FALSE(trail.additive || trail.fog || trail.translucent);
        EXPECT_TRUE(trail.texture.empty());
        (trail.meanDepth == (600.0 + 900.0) / 2 ? carbine : autogun).push_back(&trail);
    }
    EXPECT_EQ(carbine.size(), 1u);
    ASSERT_EQ(autogun.size(), 2u);
    EXPECT_DOUBLE_EQ(autogun[0]->meanDepth, (700.0 + 1000.0) / 2);
    // The second strip lies one thickness (max(1, 48 / 240)) over and down.
    EXPECT_EQ(std::abs(autogun[1]->x[0] - autogun[0]->x[0]), 1);
    EXPECT_EQ(std::abs(autogun[1]->y[0] - autogun[0]->y[0]), 1);
    EXPECT_GT(scene.frameStatistics.additivePixels, 0u);
}

TEST(FrameComposer, TheWeaponIsDrawnOverTheWorldOutsidePhotoModeWhileAlive) {
    fixtures::FrameRoom room(false);
    Scene& scene = room.scene();
    FrameComposer composer({}, 1);
    Canvas target(320, 240);
    composer.drawFrame(scene, target);
    const SpriteImage& weapon = scene.weapons.currentFrameImage();
    ASSERT_FALSE(weapon.empty());
    // The sprite's offsets are measured from the middle of the bottom edge, here (160, 240), so a
    // negative y lifts it into the picture. The lowest drawn row must lie between the sprite's top
    // and the last row of the target.
    EXPECT_GE(scene.weaponLowestRow, 240 + weapon.y);
    EXPECT_LE(scene.weaponLowestRow, 239);
    const int x = 160 + weapon.x + static_cast<int>(weapon.width) / 2;
    // The sprite may reach below the picture, so its middle row is held to the last visible one.
    const int y = std::min(239, 240 + weapon.y + static_cast<int>(weapon.height) / 2);
    std::uint32_t texel = weapon.pixels[static_cast<std::size_t>(y - (240 + weapon.y)) * weapon.width +
                                        static_cast<std::size_t>(x - (160 + weapon.x))];
    // A zero texel is transparent and would leave the world showing, so the comparison needs a
    // texel that is really drawn.
    ASSERT_NE(texel, 0u);
    EXPECT_EQ(target.pixel(x, y), texel);
    // The plus sign turns each lambda into a plain function pointer. Without it the two would have
    // different types and could not share one list.
    for (const auto& hide : {+[](Scene& s) { s.photo.active = true; }, +[](Scene& s) { s.player.health = 0; }}) {
        room.resetView();
        hide(scene);
        composer.drawFrame(scene, target);
        EXPECT_EQ(scene.weaponLowestRow, -1);
        EXPECT_NE(target.pixel(x, y), texel);
        // Both settings are put back whichever one was changed, so the second case starts from a
        // living player outside photo mode.
        scene.photo.active = false;
        scene.player.health = 100;
    }
}

TEST(FrameComposer, PhotoModeFiltersTheSoftwareWorldAndTheFillLightLightsIt) {
    BareScene bare;
    bare.addWall(300, 200);
    // It reaches 20000 * 32 / 3000 = 213 pixels each way and fills the frame, while the near wall
    // reaches about 21. Pixel (32, 24) therefore shows the near wall and (1, 1) the far one.
    bare.addWall(3000, 20000);  // a far wall behind it, faded
    FrameComposer composer({}, 1);
    Canvas plain(kWidth, kHeight), photo(kWidth, kHeight);
    composer.drawFrame(bare.scene, plain);
    PhotoModeState& state = bare.scene.photo;
    state.active = true;
    // The same angle as the menu's, so both pictures have the same focal length and can be
    // compared pixel by pixel.
    state.fov = 90;
    state.filter = 3;
    composer.drawFrame(bare.scene, photo);
    for (const auto& [x, y] : {std::pair{32, 24}, std::pair{1, 1}}) {
        // The unfiltered frame, passed through the filter here, serves as the expected value.
        // Alpha is left out of the comparison.
        EXPECT_EQ(photo.pixel(x, y) & 0xFFFFFF, applyPhotoFilter(plain.pixel(x, y), 3) & 0xFFFFFF) << x << ", " << y;
    }
    state.filter = 0;
    state.fillLight = true;
    composer.drawFrame(bare.scene, photo);
    EXPECT_TRUE(composer.drawItems()[0].perVertexShading) << "the fill light is the lamp";
}

TEST(FrameComposer, TheLayersAboveTheWorldSeeTheBufferAndTheDepths) {
    BareScene bare;
    bare.addWall(300);
    RecordedLayers recorded;
    FrameComposer composer(recorded.layers(), 1);
    Canvas target(kWidth, kHeight);
    // Replaces the 1 set by BareScene. At 0 the world is drawn at half the width, so the depths
    // handed to the layers are 32 wide while the target stays at 64.
    bare.scene.menu.quality = 0;
    composer.drawFrame(bare.scene, target);
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"sprite layer", "over target"}));
    EXPECT_EQ(recorded.depthWidth, kWidth / 2) << "the depth buffer at the internal resolution";
    EXPECT_EQ(target.pixel(1, 1), 0xFF00FF00u) << "what the HUD drew into the buffer lies over the world";
    // The same composer and scene draw again at the same size, so a buffer that was not emptied
    // would still show the green pixel from the first frame.
    recorded.mark = false;
    composer.drawFrame(bare.scene, target);
    EXPECT_NE(target.pixel(1, 1), 0xFF00FF00u) << "the buffer starts every frame empty";
}

// The GPU path on the recording device: opaque faces straight to the renderer (or, with the
// fast path off, as draw items), the pane as translucent triangles, the enemy as a sprite.
TEST(FrameComposer, TheGpuPathHandsTheRendererPolygonsTrianglesAndSprites) {
    fixtures::FrameRoom room;
    Scene& scene = room.scene();
    struct Result {
        std::size_t drawItems = 0;
        std::uint32_t triangles = 0;
        std::size_t translucentVertices = 0;
        std::size_t spriteVertices = 0;
    };
    // Each run gets a new renderer and composer, so the counts belong to a single frame. The scene
    // is shared, and the fast path is the one setting that differs between the two results.
    const auto draw = [&](bool fastOpaque) {
        testing::RecordedRenderer rig;
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value, which a
        // lambda that returns a Result cannot do.
        EXPECT_TRUE(rig.start());
        scene.fastOpaque = fastOpaque;
        FrameComposer composer({}, 1);
        Canvas& hud = rig.renderer->beginFrame(320, 200);
        composer.drawFrame(scene, hud, rig.renderer.get());
        rig.renderer->endFrame(false, 255);
        Result result;
        result.drawItems = drawnItems(composer).size();
        result.triangles = rig.renderer->triangleCount();
        const SpriteImage& sprite = scene.enemies->enemySprite(scene.enemies->activeEnemyList().at(0));
        // The enemy's draws are recognised by their texture. This relies on the renderer giving
        // the same handle when the same pixels are uploaded again after the frame.
        const gpu::TextureHandle spriteTexture =
            rig.renderer->uploadTexture(sprite.pixels, sprite.width, sprite.height);
        for (const auto* d : rig.lastFrame().drawsOn(GpuRenderer::kWorldView)) {
            if ((d->state & gpu::state::kBlendAlpha) != 0) result.translucentVertices += d->vertices.size();
            if (d->textures.at(0).texture == spriteTexture) result.spriteVertices += d->vertices.size();
        }
        return result;
    };
    const Result fast = draw(true);
    const Result slow = draw(false);
    EXPECT_EQ(fast.drawItems, 1u) << "only the pane becomes a draw item";
    EXPECT_GT(slow.drawItems, 20u) << "every face in view does";
    // The fast path bypasses the draw items but must not change what reaches the renderer, so the
    // totals are compared with each other instead of with a fixed number.
    EXPECT_EQ(fast.triangles, slow.triangles) << "the same triangles either way";
    EXPECT_EQ(fast.translucentVertices, 6u) << "the pane's two triangles";
    EXPECT_EQ(slow.translucentVertices, 6u);
    EXPECT_EQ(fast.spriteVertices, 6u) << "one enemy sprite";
}

// Enemies on the GPU path: where their sprite lands with and without interpolation, the leaper on
// the player's face left to the HUD, and the other co-op player drawn as a HANDLER.
TEST(FrameComposer, EnemiesStandWhereTheStepLeftThemUnlessInterpolating) {
    fixtures::FrameRoom room;
    Scene& scene = room.scene();
    const std::uint32_t enemy = scene.enemies->activeEnemyList().at(0);
    const SpriteImage& sprite = scene.enemies->enemySprite(enemy);
    ASSERT_FALSE(sprite.empty());
    // The sprite's left edge on a 320-wide screen, or nothing when no sprite was drawn.
    const auto spriteLeft = [&]() -> std::optional<float> {
        testing::RecordedRenderer rig;
        EXPECT_TRUE(rig.start());
        FrameComposer composer({}, 1);
        Canvas& hud = rig.renderer->beginFrame(320, 200);
        composer.drawFrame(scene, hud, rig.renderer.get());
        rig.renderer->endFrame(false, 255);
        const gpu::TextureHandle texture = rig.renderer->uploadTexture(sprite.pixels, sprite.width, sprite.height);
        for (const auto* d : rig.lastFrame().drawsOn(GpuRenderer::kWorldView)) {
            if (d->textures.at(0).texture != texture) continue;
            float left = 1e9f;
            for (const GpuVertex& v : d->vertices) left = std::min(left, v.x);
            return left;
        }
        return std::nullopt;
    };
    const original::EnemyRecord record(scene.image(), enemy);
    // The step is made to start 400 units toward -x of where the enemy stands now. At 0.5 the
    // sprite belongs 200 units from its record, but the first measurement is made with
    // interpolation off and must ignore this.
    scene.enemyStarts[enemy] = {record.x() - 400, record.y(), record.z()};
    scene.interpolation = 0.5;
    const std::optional<float> still = spriteLeft();
    ASSERT_TRUE(still.has_value());
    scene.interpolationEnabled = true;
    const std::optional<float> between = spriteLeft();
    ASSERT_TRUE(between.has_value());
    EXPECT_GT(*between, *still + 1) << "200 units toward world -x: to the right of the picture";
    scene.interpolationEnabled = false;
    EXPECT_EQ(spriteLeft(), still);

    scene.enemies->latchedLeaper = enemy;
    EXPECT_FALSE(spriteLeft().has_value()) << "the leaper on the player's face is the HUD's";
    scene.enemies->latchedLeaper = 0;

    scene.coopSessionActive = true;
    // The local player takes role 0, so slot 1 describes the partner, the one who has to appear in
    // the picture.
    scene.coopLocalRole = 0;
    scene.coopPlayers[1].health = 50;
    scene.coopPlayers[1].x = -300;
    scene.coopPlayers[1].y = 64;
    scene.coopPlayers[1].z = 200;
    // The returned position is not needed. The call is made because drawing the frame fills in the
    // partner's enemy record, which is read next.
    spriteLeft();
    const original::EnemyRecord partner(scene.image(), 0x31E200);
    EXPECT_EQ(partner.kind(), 14) << "a HANDLER";
    EXPECT_EQ(partner.x(), -300);
    EXPECT_EQ(partner.z(), 200);
    // The record stands 32 units higher in y than the partner's own position, while x and z are
    // taken over unchanged.
    EXPECT_EQ(partner.y(), 64 + 32);
    EXPECT_EQ(partner.animation().spriteScale(), 2304);
}

}  // namespace
}  // namespace morvath

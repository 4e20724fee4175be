// The frame's dispatch and its game frame, step by step: camera, world, faces, effects, fill or
// hand-off, enemies, translucency, weapon, the layers above, statistics.
#include "frame/frame_composer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "frame/frame_work.h"
#include "original/player/carried_loot.h"
#include "render/gpu/gpu_renderer.h"

namespace morvath {
namespace {

// Stands in both for a menu setting of 0 and for a field of view that cannot be projected.
constexpr double kDefaultFov = 70.0;

double degreesToRadians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// a + (b − a) × t.
double between(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

// Both branches only fill the pose, and the field of view check and focal length at the end are
// shared. In photo mode the bob phase and amplitude keep their zero defaults.
FrameCamera frameCamera(const Scene& scene, int width) {
    FrameCamera camera;
    const PhotoModeState& photo = scene.photo;
    if (photo.active) {
        camera.x = photo.x;
        camera.y = photo.y;
        camera.z = photo.z;
        camera.yaw = photo.yaw;
        camera.pitch = photo.pitch;
        camera.roll = photo.roll;
        camera.fov = photo.fov;
    } else {
        const bool interpolate = scene.interpolationEnabled;
        // With interpolation off, a t of 1 means the latest step exactly.
        const double t = interpolate ? scene.interpolation : 1.0;
        const original::WorldPlayerState& player = scene.player;
        // Each axis between the last two steps, rounded toward zero to 16 bits.
        const auto axis = [&](std::int32_t previous, std::int16_t now) {
            // The eye moves in whole world units: between 100 and 103 at t 0.5 the value 101.5
            // becomes 101, and between -100 and -103 it becomes -101.
            return static_cast<double>(static_cast<std::int16_t>(static_cast<std::int32_t>(between(previous, now, t))));
        };
        camera.x = interpolate ? axis(scene.oldX, player.x) : player.x;
        camera.y = interpolate ? axis(scene.oldY, player.y) : player.y;
        camera.z = interpolate ? axis(scene.oldZ, player.z) : player.z;
        // The mask wraps the yaw into 0 to 4095, so -1 becomes 4095. Outside replay playback the
        // angles are the latest ones, even while the position is interpolated.
        camera.yaw = scene.playerYaw & 0xFFF;
        camera.pitch = scene.playerPitch;
        if (scene.replayPlayingBack) {
            const ViewTicks view{scene.playerYaw, scene.previousYaw, scene.playerPitch, scene.previousPitch,
                                 scene.interpolation};
            camera.yaw = interpolatedYaw(view);
            camera.pitch = interpolatedPitch(view);
        }
        camera.fov = scene.menu.fov != 0 ? scene.menu.fov : kDefaultFov;
        camera.bobPhase = interpolate ? between(scene.previousBobPhase, scene.bobPhase, t) : scene.bobPhase;
        // With sway off or health at 0 the amplitude stays 0, which cancels the three offsets
        // below and also the sideways swing that drawWeapon takes from this camera.
        if (scene.menu.sway && scene.player.health != 0) {
            camera.bobAmplitude =
                interpolate ? between(scene.previousBobAmplitude, scene.bobAmplitude, t) : scene.bobAmplitude;
        }
        const double psi = consoleAngleRadians(camera.yaw);
        const double phi = camera.bobPhase;
        const double a = camera.bobAmplitude;
        // The sideways sway follows the phase once while the vertical one runs at twice the rate,
        // giving two dips per sway. With psi 0, phase π/4 and amplitude 1, x drops by 5 (5.66
        // truncated) and y rises by 12.
        camera.x -= std::trunc(std::cos(psi) * 8.0 * std::sin(phi) * a);
        camera.z -= std::trunc(std::sin(psi) * 8.0 * std::sin(phi) * a);
        camera.y += std::trunc(12.0 * std::sin(2.0 * phi) * a);
    }
    // Written as a negated range so that NaN falls back as well. At 0 the division below would
    // have a zero divisor, and at 180 the tangent has no finite value.
    if (!(camera.fov > 0.0 && camera.fov < 180.0)) camera.fov = kDefaultFov;
    // A width of 320 and a field of view of 90 degrees give 160 / tan(45°) = 160 pixels.
    camera.focalLength = (width / 2.0) / std::tan(degreesToRadians(camera.fov) / 2.0);
    return camera;
}

FrameComposer::FrameComposer(FrameLayers layers, unsigned threads)
    : layers_(std::move(layers)), rasteriser_(threads), textures_(std::make_unique<FrameTextures>()) {}

// Defined here because destroying the unique_ptr needs the complete FrameTextures, which the
// header only forward-declares.
FrameComposer::~FrameComposer() = default;

// The first state that applies wins: movie, menu, brief, then game. An open menu or brief ends the
// call even if its slot is empty, so the target is then left as it was.
void FrameComposer::drawFrame(Scene& scene, Canvas& target, GpuRenderer* renderer) {
    const int width = target.width();
    const int height = target.height();
    if (scene.moviePlaying || scene.moviePlayer.playing) {
        scene.moviePlayer.draw(target, width, height);
        return;
    }
    // Comes after the movie branch, so the movie player is called even for an empty target, while
    // everything below can count on at least one pixel each way.
    if (width < 1 || height < 1) return;
    if (scene.menu.menuOpen) {
        if (layers_.menu) layers_.menu(scene, target, width, height);
        return;
    }
    if (scene.mission.briefShowing != 0) {
        if (layers_.brief) layers_.brief(scene, target, width, height);
        return;
    }
    composeGameFrame(scene, target, renderer);
}

void FrameComposer::composeGameFrame(Scene& scene, Canvas& target, GpuRenderer* renderer) {
    const auto start = std::chrono::steady_clock::now();
    // Counted before any use, so the flames and the partner's walk see the same number throughout
    // the frame. Movie, menu and brief frames do not advance it.
    ++frameCounter;
    const int width = target.width();
    const int height = target.height();
    FrameStatistics& statistics = scene.frameStatistics;
    // The frame and the view both refer to this one object in the Scene, so clearing it here lets
    // the steps below count up from zero.
    statistics = {};

    const FrameCamera camera = frameCamera(scene, width);
    scene.focalLength = camera.focalLength;
    const original::PlayerControlMemory image = scene.image();
    const original::CarriedLoot loot(image);
    using LootLayout = original::CarriedLootLayout;
    const std::uint16_t lootFlags = loot.flags();
    const bool photo = scene.photo.active;
    // The members are filled by position and must keep the order of GameFrame. The lamp counts as
    // lit by its timer, its flag or photo mode's fill light. The photo filter stays 0 on the GPU
    // path, where the caller sets it on the renderer.
    GameFrame frame{scene,
                image,
                width,
                height,
                renderer,
                camera,
                CameraTransform(camera.x, camera.y, camera.z, camera.yaw, camera.pitch, camera.roll),
                Projection{width, height, camera.focalLength},
                scene.interpolationEnabled ? scene.interpolation : 1.0,
                scene.interpolationEnabled,
                image.read16(LootLayout::kImageOffset + LootLayout::kShoulderLampTimer) != 0 ||
                    (lootFlags & LootLayout::kShoulderLampOn) != 0 || (photo && scene.photo.fillLight),
                image.read16(LootLayout::kImageOffset + LootLayout::kNightVisionTimer) != 0 ||
                    (lootFlags & LootLayout::kNightVisionOn) != 0,
                renderer == nullptr && photo ? scene.photo.filter : 0u,
                statistics};

    // The enemy display buffer: the Scene's draw target, remade only when the size changes.
    std::span<std::uint32_t> layerPixels;
    try {
        layerPixels = scene.drawTarget->acquire(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    } catch (const std::exception&) {
        throw std::runtime_error("Cannot allocate enemy display buffer");
    }
    // The cast comes before the multiplication so that the pixel count is worked out in size_t and
    // not in int.
    if (layerPixels.size() < static_cast<std::size_t>(width) * height)
        throw std::runtime_error("Cannot allocate enemy display buffer");
    const SpriteLayer layer{layerPixels, width, height};

    if (renderer == nullptr) {
        // At full resolution the world is filled straight into the target when its rows lie back
        // to back.
        std::span<std::uint32_t> picture;
        if (target.stride() == width) picture = std::span(target.row(0), static_cast<std::size_t>(width) * height);
        rasteriser_.beginFrame(width, height, scene.menu.quality != 0, picture);
    }
    // Needed on both paths, because the weapon and the sprite layer callback draw into this buffer
    // even when the GPU draws the world.
    rasteriser_.prepareLayer(layer);

    gatherWorld(frame);
    statistics.gatherMs = millisecondsSince(start);

    const auto projectStart = std::chrono::steady_clock::now();
    facesToScreen(frame);
    addFlamesAndTrails(frame);
    statistics.projectMs = millisecondsSince(projectStart);

    const auto fillStart = std::chrono::steady_clock::now();
    // Taken only after the flames and trails are appended, since growing the list could move its
    // storage. The length is itemCount_ because slots from a longer earlier frame may remain
    // behind it.
    const std::span<const DrawItem> items(items_.data(), itemCount_);
    if (renderer != nullptr) {
        handDrawItemsToGpu(items, *renderer);
    } else {
        rasteriser_.fill(items);
        rasteriser_.filterColour(frame.photoFilter);
    }
    statistics.fillMs = millisecondsSince(fillStart);

    const auto spritesStart = std::chrono::steady_clock::now();
    addEnemies(frame);
    if (renderer == nullptr) {
        // Translucent surfaces come after the sprites so that they can cover them. The buffer is
        // filtered before the callback below adds its panels, which therefore keep their own
        // colours, and drawTranslucent is given the filter because both filter passes are already
        // over.
        rasteriser_.drawSprites(layer, sprites_);
        rasteriser_.filterLayer(layer, frame.photoFilter);
        rasteriser_.drawTranslucent(items, layer, frame.photoFilter);
    }
    drawWeapon(frame, layer);

    const bool software = renderer == nullptr;
    // The view refers to the camera inside the local frame, so a callback must not keep it after
    // returning.
    const FrameView view{scene,
                         width,
                         height,
                         !software,
                         frame.camera,
                         layer,
                         software ? rasteriser_.depth() : std::span<const float>{},
                         software ? rasteriser_.internalWidth() : 0,
                         software ? rasteriser_.internalHeight() : 0,
                         statistics};
    if (layers_.spriteLayer) layers_.spriteLayer(view);
    if (software) {
        rasteriser_.present(layer, target);
    } else {
        rasteriser_.blendLayer(layer, target);
    }
    // Read after the last raster pass and stored before overTarget runs, so that callback can show
    // them. The text time is still 0 while it runs.
    const RasterCounters& counters = rasteriser_.counters();
    statistics.additivePixels = counters.additivePixels;
    statistics.trailPixels = counters.trailPixels;
    statistics.spritePixels = counters.spritePixels;
    statistics.spritesMs = millisecondsSince(spritesStart);

    const auto textStart = std::chrono::steady_clock::now();
    if (layers_.overTarget) layers_.overTarget(view, target);
    statistics.textMs = millisecondsSince(textStart);
}

}  // namespace morvath

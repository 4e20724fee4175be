#pragma once
// The frame composer: one whole picture of the game from the Scene. While a movie shows it draws
// the movie, while the menu is open the menu, while the mission brief shows the brief; otherwise
// a game frame: the world seen from the player's eye (or photo mode's camera) with doors, lifts,
// objects, pickups, flying objects and explosions, flames and shot trails, the enemies, the
// translucent surfaces, the weapon in hand and the layers above them (HUD, overlays).
//
// Two paths, chosen per frame by the caller:
// - software: no renderer; the world is filled by the software rasteriser and everything lands
//   in `target`, the frame's picture of target.width() × target.height();
// - GPU: the GpuRenderer of a frame under way; `target` is the frame's HUD canvas (its size is
//   the frame's screen space). World triangles and enemy sprites go to the renderer, everything
//   flat into the canvas. The caller runs the renderer's frame around the call:
//       renderer.setPhotoFilter(...); renderer.setDepthOfField(...);
//       if (Canvas* hud = guard.begin(renderer, rw, rh, hw, hh)) {
//           composer.drawFrame(scene, *hud, &renderer);
//           guard.end(renderer, hudOpaque, fade);
//       }
//
// The composer reads the Scene and writes only its per-frame values (the focal length, the
// weapon's lowest row, the frame statistics) and, in co-op, the spare enemy record that stands
// for the other player. It keeps its scratch lists from frame to frame. Main thread only; the
// rasteriser's own threads work inside the call.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "render/canvas.h"
#include "render/geometry/face_lighting.h"
#include "render/geometry/frame_geometry.h"
#include "render/geometry/projectile_render_records.h"
#include "render/raster/draw_item.h"
#include "render/raster/frame_statistics.h"
#include "render/raster/software_rasteriser.h"
#include "scene/scene.h"

namespace morvath {

class GpuRenderer;
struct GameFrame;
struct FrameTextures;

// The camera of one frame.
struct FrameCamera {
    double x = 0, y = 0, z = 0;  // the eye position (the eye itself stands 768 above it)
    std::int32_t yaw = 0;        // 12-bit angles
    std::int32_t pitch = 0;
    std::int32_t roll = 0;
    double fov = 70;             // degrees
    double bobPhase = 0;
    double bobAmplitude = 0;
    double focalLength = 0;      // (width / 2) / tan(fov / 2)
};

// The camera of a frame of `width` pixels: photo mode's free camera, or the player's eye,
// between the last two steps when interpolation is on, with the head bob.
FrameCamera frameCamera(const Scene& scene, int width);

// What the layers above the world get of a game frame.
struct FrameView {
    Scene& scene;
    int width = 0;
    int height = 0;
    bool gpu = false;            // the GPU path: the target is the renderer's HUD canvas
    const FrameCamera& camera;
    SpriteLayer layer;           // the enemy display buffer, before it is laid over the target
    // Software path: the depth buffer at the internal resolution (photo mode's depth of field);
    // empty on the GPU path.
    std::span<const float> depth;
    int depthWidth = 0;
    int depthHeight = 0;
    FrameStatistics& statistics;
};

// The drawing the composer leaves to other parts of the program; an empty slot draws nothing.
struct FrameLayers {
    // The open menu, drawn over the whole target instead of a game frame.
    std::function<void(Scene& scene, Canvas& target, int width, int height)> menu;
    // The mission brief screen, instead of a game frame while the brief shows.
    std::function<void(Scene& scene, Canvas& target, int width, int height)> brief;
    // Into the enemy display buffer after the weapon, before the buffer is laid over the target:
    // the status panel, the motion tracker, the leaper overlay, the co-op partner marker.
    std::function<void(const FrameView& view)> spriteLayer;
    // On the target last: the HUD texts and banners, the fade (software path), photo mode's
    // layer and depth of field, the replay bar.
    std::function<void(const FrameView& view, Canvas& target)> overTarget;
};

class FrameComposer {
public:
    // `threads` for the software rasteriser (0: the machine's).
    explicit FrameComposer(FrameLayers layers = {}, unsigned threads = 0);
    ~FrameComposer();
    FrameComposer(const FrameComposer&) = delete;
    FrameComposer& operator=(const FrameComposer&) = delete;

    FrameLayers& layers() { return layers_; }
    SoftwareRasteriser& rasteriser() { return rasteriser_; }

    // Draws one frame of the Scene over the whole target (see above). Throws what the image's
    // accessors and the components throw ("Mapped game data address outside buffer", ...), and
    // "Cannot allocate enemy display buffer"; the caller reports it and goes on with the next frame.
    void drawFrame(Scene& scene, Canvas& target, GpuRenderer* renderer = nullptr);

    // Counts drawn game frames; it seeds the flames' flicker and steps the co-op partner's walk.
    std::uint32_t frameCounter = 0;

    // The last game frame's draw items, for tests and the checks: one slot per face (the level's,
    // then the frame's own; a face that drew nothing leaves a slot of no corners), then the flames
    // and trails.
    std::span<const DrawItem> drawItems() const { return {items_.data(), itemCount_}; }
    const FrameGeometry& frameGeometry() const { return geometry_; }

private:
    void composeGameFrame(Scene& scene, Canvas& target, GpuRenderer* renderer);
    void gatherWorld(GameFrame& frame);
    void facesToScreen(GameFrame& frame);
    // One face into its item slot (left without corners when it draws nothing).
    void routeFace(GameFrame& frame, const DisplayFace& face, DrawItem& item);
    void addFlamesAndTrails(GameFrame& frame);
    void addEnemies(GameFrame& frame);
    void drawWeapon(GameFrame& frame, const SpriteLayer& layer);
    // A fresh draw item at the end of the frame's list (its storage is reused from frame to frame).
    DrawItem& nextItem();

    FrameLayers layers_;
    SoftwareRasteriser rasteriser_;
    FrameGeometry geometry_;
    std::vector<RenderVertex> cameraVertices_;
    std::vector<std::uint8_t> regionVisible_;
    std::vector<DrawItem> items_;
    std::size_t itemCount_ = 0;
    std::vector<SpriteDraw> sprites_;
    std::vector<std::uint32_t> list_;  // enemies, pickups
    std::vector<ProjectileTrail> trails_;
    FaceLightFaults lightFaults_;
    std::unique_ptr<FrameTextures> textures_;
};

}  // namespace morvath

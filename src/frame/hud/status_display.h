#pragma once
// The HUD's pictures, drawn into the frame's sprite layer (the buffer that holds the enemies and
// the weapon and is then blended over the world): the status panel split to the frame's two
// edges, the motion tracker with its blips and the Extermination tag markers, the leaper on the
// player's face and the co-op partner's marker. Everything is nearest-neighbour at the panel
// scale height / 240 and lays only non-zero source pixels over the layer, by their alpha.

#include <cstdint>
#include <span>

#include "enemies/sprites/sprite_image.h"
#include "enemies/weapons/kelvarin_weapons.h"
#include "render/canvas.h"
#include "render/partner_marker.h"
#include "scene/scene.h"

namespace morvath {

// The frame's camera, as the frame composer worked it out: what the partner marker is projected
// with.
struct HudCamera {
    double x = 0.0;  // the camera position (the eye stands kEyeHeight above it), world units
    double y = 0.0;
    double z = 0.0;
    std::int32_t yaw = 0;  // 12-bit angles
    std::int32_t pitch = 0;
    std::int32_t roll = 0;
    double focalLength = 0.0;
};

// Every HUD picture of the frame into `layer` (the frame's size), in the order they overlap:
// panel, tracker, blips, tag markers, leaper, partner. Returns the number of panel and leaper
// pixels copied (the frame's panel-pixel statistic).
std::uint64_t drawHudPictures(Canvas& layer, Scene& scene, const HudCamera& camera);

// --- the steps, each on its own ---

// The 320 × 240 panel: columns 0..144 anchored at the left edge, 215..319 at the right edge (drawn
// last where the halves overlap). Returns the pixels copied; a panel of another size draws
// nothing.
std::uint64_t drawStatusPanel(Canvas& layer, const SpriteImage& panel);
// The tracker frame with its top-left corner at panel point (223, 155) of the right-anchored half.
std::uint64_t drawTrackerFrame(Canvas& layer, const SpriteImage& frame);
// White squares for the blips inside the tracker's box (|x| <= 39, |y| <= 31, tracker units).
void drawTrackerBlips(Canvas& layer, std::span<const TrackerBlip> blips);
// Green squares for the Extermination tags at these tracker positions; one outside the tracker's
// box is pulled onto its edge and drawn smaller.
void drawTagMarkers(Canvas& layer, std::span<const TrackerBlip> tags);
// One grip overlay sprite at four times the panel scale, centred on the frame and lowered by the
// grip's struggle. Returns the pixels copied.
std::uint64_t drawLeaperOverlay(Canvas& layer, const SpriteImage& sprite, std::int32_t gripStruggle);

// The co-op partner's marker (in a co-op session, while the other player is present), projected
// with the frame's camera from 1536 units above the partner's position. Returns the pixels written.
std::size_t drawPartner(Canvas& layer, const Scene& scene, const HudCamera& camera);

// The Extermination tags still to recover in the player's deck part, as tracker positions.
std::vector<TrackerBlip> tagMarkerPositions(const Scene& scene);

}  // namespace morvath

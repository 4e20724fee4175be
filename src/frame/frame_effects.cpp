// Flames and shot trails as draw items: each flame particle a glowing square, each bullet and each
// Extermination tracer a thin two-coloured strip (two side by side for the autogun).
#include <algorithm>
#include <cmath>

#include "frame/frame_work.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_record.h"
#include "render/geometry/projectile_render_records.h"

namespace morvath {
namespace {

constexpr double kFlameFarthest = 6144.0;
// Applies to the start of a trail only; its end just has to lie beyond the near plane.
constexpr double kTrailNearest = 512.0;
constexpr double kTrailFarthest = 6144.0;
constexpr double kTracerSpeed = 768.0;   // world units a tick
// Half of what a tracer covers in one tick.
constexpr double kTracerLength = 384.0;
constexpr Rgb kTracerTail{40, 220, 255};
constexpr Rgb kTracerHead{255, 255, 255};

// Calls `visit(address)` for every record of the projectile list, head first; a list longer than
// the pool has looped and ends there.
template <typename Visit>
void forEachFlyingObject(original::PlayerControlMemory image, Visit visit) {
    std::uint32_t address = image.read32(original::layout::kProjectileActiveHead);
    for (std::uint32_t n = 0; address != 0 && n < original::ProjectileRecordLayout::kPoolCapacity; ++n) {
        visit(address);
        // The link is read after the visit, so a visitor must leave the record's link intact.
        address = original::ProjectileRecordView(image, address).next();
    }
}

// The right and bottom edges are outside: at a width of 320, x may be 0 up to just below 320. NaN
// fails as well.
bool insideFrame(double x, double y, int width, int height) { return x >= 0 && x < width && y >= 0 && y < height; }

}  // namespace

// Runs after facesToScreen, so its items follow the faces. Flames become items during the walk
// over the list, while trails are collected first so that bullets and tracers go through the same
// strip code; all trails therefore come after all flames.
void FrameComposer::addFlamesAndTrails(GameFrame& frame) {
    const Scene& scene = frame.scene;
    const original::PlayerControlMemory image = frame.image;
    const double f = frame.camera.focalLength;
    std::vector<ProjectileTrail>& trails = trails_;
    trails.clear();

    forEachFlyingObject(image, [&](std::uint32_t object) {
        // The record address sets flames apart and the frame counter changes them from frame to
        // frame. Where the address part is 0, frames 1, 2 and 3 give 95, 190 and 29. Unsigned wrap
        // does no harm, as 256 divides the range evenly.
        const std::uint32_t seed = (object * 13u + frameCounter * 95u) % 256u;
        const FlameSprite flame = readFlameSprite(image, object, seed);
        if (flame.valid) {
            const original::ProjectileVectorView at = original::ProjectileRecordView(image, object).position();
            const RenderVertex centre = frame.transform.apply(at.x(), at.y(), at.z());
            const double sx = screenX(frame.projection, centre.x, centre.z);
            const double sy = screenY(frame.projection, centre.y, centre.z);
            // Only the centre is tested, so a flame disappears as soon as its centre leaves the
            // frame, even if part of its square would still show.
            if (centre.z >= kNearPlane && centre.z <= kFlameFarthest && insideFrame(sx, sy, frame.width, frame.height)) {
                // Half the side in pixels: size 64, focal length 160 and depth 1024 give 10, a
                // square 20 pixels wide.
                const double half = flame.size * f / centre.z;
                std::span<const std::uint32_t> page;
                const TextureRect* rect =
                    textures_->find(kExplosionTextureSet, static_cast<std::int32_t>(flame.frame), page);
                DrawItem& item = nextItem();
                const double cornerX[4] = {sx - half, sx + half, sx + half, sx - half};
                const double cornerY[4] = {sy - half, sy - half, sy + half, sy + half};
                const double x0 = rect != nullptr ? rect->x : 0, y0 = rect != nullptr ? rect->y : 0;
                // The far corner is the last texel inside the rectangle: x 64 and width 32 give
                // 95. Without a rectangle all four corners stay at 0 and the flame is still added.
                const double x1 = rect != nullptr ? rect->x + rect->width - 1.0 : 0;
                const double y1 = rect != nullptr ? rect->y + rect->height - 1.0 : 0;
                const double cornerU[4] = {x0, x1, x1, x0};
                const double cornerV[4] = {y0, y0, y1, y1};
                for (int k = 0; k < 4; ++k) {
                    // Clamped before the cast because converting a double outside the int32 range
                    // is undefined, and a near flame can have very distant corners.
                    item.x[k] = static_cast<std::int32_t>(std::clamp(cornerX[k], -kScreenLimit, kScreenLimit));
                    item.y[k] = static_cast<std::int32_t>(std::clamp(cornerY[k], -kScreenLimit, kScreenLimit));
                    item.z[k] = centre.z;
                    item.u[k] = cornerU[k];
                    item.v[k] = cornerV[k];
                    item.r[k] = flame.red;
                    item.g[k] = flame.green;
                    item.b[k] = flame.blue;
                }
                item.count = 4;
                item.meanDepth = centre.z;
                item.perVertexShading = true;
                item.additive = true;
                item.texture = page;
                ++frame.statistics.flameSprites;
            }
        }
        const ProjectileTrail trail = readProjectileTrail(image, object);
        if (trail.valid) trails.push_back(trail);
    });

    if (scene.exterminationStage != 0 && scene.enemies) {
        for (const TracerSegment& tracer : scene.enemies->tracers) {
            const double dx = tracer.x1 - tracer.x0, dy = tracer.y1 - tracer.y0, dz = tracer.z1 - tracer.z0;
            const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
            // The fraction of the current tick is added so that the tracer glides between ticks.
            // Age 1 and t 0.5 put the head at 1152 units and the tail at 768. On a line of 1000
            // units the head stops at 1000 with the tail at 616, and in the first half tick the
            // strip grows out of the start point.
            const double head = std::min((tracer.age + frame.t) * kTracerSpeed, length);
            const double tail = std::max(0.0, head - kTracerLength);
            // A tracer of no length is dropped here, before its length is used as a divisor in the
            // lambda below.
            if (!(length > 0) || tail >= length) continue;
            const auto along = [&](double d) {
                return std::array<std::int16_t, 3>{static_cast<std::int16_t>(tracer.x0 + dx * d / length),
                                                   static_cast<std::int16_t>(tracer.y0 + dy * d / length),
                                                   static_cast<std::int16_t>(tracer.z0 + dz * d / length)};
            };
            const auto from = along(tail);
            const auto to = along(head);
            ProjectileTrail t;
            t.startX = from[0], t.startY = from[1], t.startZ = from[2];
            t.endX = to[0], t.endY = to[1], t.endZ = to[2];
            t.startColour = kTracerTail;
            t.endColour = kTracerHead;
            // Counts strips and not pixels: the loop below draws this tracer as two.
            t.width = 2;
            t.valid = true;
            trails.push_back(t);
        }
    }

    // One pixel on a screen 240 high, 4.5 at 1080, and never less than one on smaller frames.
    const double thickness = std::max(1.0, frame.height / 240.0);
    for (const ProjectileTrail& trail : trails) {
        const RenderVertex start = frame.transform.apply(trail.startX, trail.startY, trail.startZ);
        const RenderVertex end = frame.transform.apply(trail.endX, trail.endY, trail.endZ);
        // Nothing is clipped: a trail is left out whole when its start is outside the depth range
        // or its end is nearer than the near plane. The end has no far limit.
        if (!(start.z >= kTrailNearest && start.z <= kTrailFarthest) || !(end.z >= kNearPlane)) continue;
        const double sx = screenX(frame.projection, start.x, start.z);
        const double sy = screenY(frame.projection, start.y, start.z);
        if (!insideFrame(sx, sy, frame.width, frame.height)) continue;
        double ex = screenX(frame.projection, end.x, end.z);
        double ey = screenY(frame.projection, end.y, end.z);
        double length = std::hypot(ex - sx, ey - sy);
        // A trail seen almost end on shrinks to a point. It becomes an upright stroke one pixel
        // long, which also keeps the divisions below away from a length near zero.
        if (length < 0.5) {
            ex = sx;
            ey = sy + 1.0;
            length = 1.0;
        }
        // Across the segment, half the thickness to each side.
        const double nx = -(ey - sy) / length * thickness / 2.0;
        // A level segment from (100, 100) to (110, 100) at thickness 2 gives an offset of 0 across
        // and 1 down, so the long edges lie at y 101 and 99.
        const double ny = (ex - sx) / length * thickness / 2.0;
        for (std::uint32_t strip = 0; strip < trail.width; ++strip) {
            // Further strips move right and down by the same amount, whatever the direction of the
            // trail: at height 480 the second one sits 2 pixels over on both axes.
            const double shift = strip * thickness;
            const double cornerX[4] = {sx + nx, ex + nx, ex - nx, sx - nx};
            const double cornerY[4] = {sy + ny, ey + ny, ey - ny, sy - ny};
            DrawItem& item = nextItem();
            for (int k = 0; k < 4; ++k) {
                // Corners 0 and 3 lie at the start and 1 and 2 at the end, so colour and depth
                // change along the strip and not across it.
                const bool atStart = k == 0 || k == 3;
                const Rgb colour = atStart ? trail.startColour : trail.endColour;
                item.x[k] = static_cast<std::int32_t>(std::lround(std::clamp(cornerX[k] + shift, -kScreenLimit, kScreenLimit)));
                item.y[k] = static_cast<std::int32_t>(std::lround(std::clamp(cornerY[k] + shift, -kScreenLimit, kScreenLimit)));
                item.z[k] = atStart ? start.z : end.z;
                item.u[k] = item.v[k] = 0;
                item.r[k] = colour.r;
                item.g[k] = colour.g;
                item.b[k] = colour.b;
            }
            item.count = 4;
            item.meanDepth = (start.z + end.z) / 2.0;
            item.perVertexShading = true;
            item.untexturedShading = true;
            ++frame.statistics.trailQuads;
        }
    }
}

}  // namespace morvath

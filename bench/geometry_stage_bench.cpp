// The geometry stage per frame on the busiest synthetic level: the full-size installation (a
// 127 × 127 grid with a floor face on every inside cell, 128 enemy placements, 128 crates), every
// enemy brought in and the projectile pool full of flame particles. One item is one frame: the
// frame's lists rebuilt from the level (a box prop per crate), the view angles between ticks, every
// frame vertex into camera space, every face in front of the eye projected onto a 1280 × 720
// screen with its flat depth-and-light colour, every enemy's sprite position, and the flame
// sprite and trail of every projectile record.
//
// Global allocations are counted over the timed frames after a warm-up frame: the goal is none.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "original/enemies/enemy_record.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_record.h"
#include "render/geometry/camera_space.h"
#include "render/geometry/face_lighting.h"
#include "render/geometry/frame_geometry.h"
#include "render/geometry/polygon_projection.h"
#include "render/geometry/projectile_render_records.h"
#include "scene/scene.h"

#include "busiest_level.h"
#include "counted_allocations.h"

namespace {

using namespace morvath;
using original::PlayerControlMemory;

// Flames spread over the level; the eye at the player's start, looking at the level's centre
// (world 0, 0).
struct BusiestLevel : bench::BusiestLevel {
    BusiestLevel()
        : bench::BusiestLevel([](std::uint32_t k, original::ProjectileVectorView at) {
              at.setX(static_cast<std::int16_t>(-30000 + 470 * k));
              at.setZ(static_cast<std::int16_t>(30000 - 470 * k));
          }) {
        const double dx = -scene->player.x, dz = -scene->player.z;
        yaw = static_cast<std::int32_t>(std::lround(std::atan2(-dx, dz) * 4096 / (2 * std::numbers::pi))) & 0xFFF;
    }

    std::int32_t yaw = 0;
};

// What one frame of the geometry stage keeps from frame to frame.
struct GeometryFrame {
    FrameGeometry frame;
    std::vector<RenderVertex> camera;
    std::vector<std::uint32_t> enemies;
    FaceLightFaults faults;
    std::uint64_t facesInFront = 0, facesDrawn = 0, sprites = 0, flames = 0, trails = 0;
    std::uint32_t checksum = 0;

    void projectFaces(const std::vector<DisplayFace>& faces, const FaceLighting& base) {
        constexpr Projection kScreen{1280, 720, 921.6};
        RenderVertex polygon[4];
        ProjectedPolygon out;
        for (const DisplayFace& face : faces) {
            const std::int32_t corners[4] = {face.a, face.b, face.c, face.d};
            std::size_t n = 0;
            bool inFront = true;
            for (const std::int32_t c : corners) {
                if (c < 0) continue;
                polygon[n] = camera[static_cast<std::size_t>(c)];
                inFront = inFront && polygon[n].z >= 32.0;
                ++n;
            }
            if (!inFront) continue;
            FaceLighting lighting = base;
            lighting.face = &face;
            const std::size_t drawn = projectPolygon(kScreen, false, lighting, std::span(polygon, n), out);
            facesInFront += 1;
            facesDrawn += drawn != 0;
            checksum += drawn != 0 ? static_cast<std::uint32_t>(out[0].r * 128) : 0;
        }
    }

    void run(Scene& scene, std::int32_t yaw, double t) {
        const PlayerControlMemory mem = scene.image();
        frame.begin(scene.displayVertices);
        for (std::uint32_t k = 0; k < 128; ++k) {
            appendBox(frame, -30000.0 + 470 * k, 0, -20000.0 + 300 * k, 256, 256, 256, {1, 2, 3}, k % 2 != 0);
        }

        const ViewTicks view{.yaw = yaw, .previousYaw = (yaw - 20) & 0xFFF, .pitch = 40, .previousPitch = 0, .t = t};
        const CameraTransform eye(scene.player.x, scene.player.y, scene.player.z, interpolatedYaw(view),
                                  interpolatedPitch(view));
        camera.resize(frame.vertices.size());
        for (std::size_t i = 0; i < frame.vertices.size(); ++i) {
            const RenderVertex& v = frame.vertices[i];
            camera[i] = eye.apply(v.x, v.y, v.z);
        }

        const FaceLighting base{mem, nullptr, &scene.levelLights, true, false, &faults};
        projectFaces(scene.displayFaces, base);
        projectFaces(frame.faces, base);

        scene.enemies->activeEnemyList(enemies);
        for (const std::uint32_t address : enemies) {
            const original::EnemyRecord enemy(mem, address);
            const RenderVertex centre = eye.apply(enemy.x(), enemy.y(), enemy.z());
            sprites += centre.z >= 32.0;
        }

        for (std::uint32_t record = mem.read32(original::layout::kProjectileActiveHead); record != 0;
             record = original::ProjectileRecordView(mem, record).next()) {
            const FlameSprite flame = readFlameSprite(mem, record, record >> 3);
            const ProjectileTrail trail = readProjectileTrail(mem, record);
            const original::ProjectileVectorView at = original::ProjectileRecordView(mem, record).position();
            const RenderVertex centre = eye.apply(at.x(), at.y(), at.z());
            flames += flame.valid && centre.z >= 32.0;
            trails += trail.valid;
        }
    }
};

void geometryStageBusiestLevel(benchmark::State& state) {
    BusiestLevel level;
    GeometryFrame geometry;
    geometry.run(*level.scene, level.yaw, 0.5);
    geometry.facesInFront = geometry.facesDrawn = geometry.sprites = geometry.flames = geometry.trails = 0;

    const std::uint64_t before = morvath::bench::heapAllocations.load();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        geometry.run(*level.scene, level.yaw, (frames % 8) / 8.0);
        ++frames;
    }
    benchmark::DoNotOptimize(geometry.checksum);
    const double allocated = static_cast<double>(morvath::bench::heapAllocations.load() - before);
    const double n = frames == 0 ? 1.0 : static_cast<double>(frames);

    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["allocations_per_frame"] = allocated / n;
    state.counters["vertices"] = static_cast<double>(geometry.frame.vertices.size());
    state.counters["faces"] = static_cast<double>(level.scene->displayFaces.size() + geometry.frame.faces.size());
    state.counters["faces_in_front"] = static_cast<double>(geometry.facesInFront) / n;
    state.counters["faces_on_screen"] = static_cast<double>(geometry.facesDrawn) / n;
    state.counters["enemy_sprites"] = static_cast<double>(geometry.enemies.size());
    state.counters["flames"] = static_cast<double>(geometry.flames) / n;
}
BENCHMARK(geometryStageBusiestLevel)->Unit(benchmark::kMillisecond);

}  // namespace

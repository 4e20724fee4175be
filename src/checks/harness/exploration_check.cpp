/*
 * Checks that camera and movement agree on their directions, then walks the loaded level and
 * reports on it. The two basis checks leave the Scene unchanged and come before the preview and
 * the walk. The walk moves the Scene's own player, and the sway and enemy checks read the state it
 * leaves behind. Any failed fact throws, so the report with its fixed "passed" is reached only
 * when all of them held.
 */
#include "checks/harness/builtin_diagnostics.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "checks/harness/preview.h"
#include "checks/harness/report_files.h"
#include "original/player/player_movement.h"
#include "render/geometry/camera_space.h"

namespace morvath::checks {
namespace {

constexpr int kWalkTicks = 300;
constexpr int kSettleTicks = 40;

void checkCameraBasis(const Scene& scene) {
    const original::SineTable sine(scene.sineTable);
    // Quarter turns of a 4096-unit circle. Two vectors at each of the four yaws make the 8 checks
    // the report names.
    for (const std::int16_t yaw : {0, 1024, 2048, 3072}) {
        const original::Vector3 angles{0, yaw, 2048};
        const original::Vector3 right = original::rotateVector(sine, angles, {256, 0, 0});
        const original::Vector3 forward = original::rotateVector(sine, angles, {0, 0, 256});
        const RenderVertex r = worldToCamera(right[0], right[1], right[2], 0, 0, 0, yaw, 0);
        const RenderVertex f = worldToCamera(forward[0], forward[1], forward[2], 0, 0, 0, yaw, 0);
        // Movement's right must land on the camera's positive x with no depth, and its forward on
        // positive z with no sideways part; a sign mismatch between the two rotations fails here.
        if (!(r.x > 0.0 && std::abs(r.z) <= 0.01) || !(f.z > 0.0 && std::abs(f.x) <= 0.01)) {
            throw std::runtime_error("Camera/movement handedness mismatch");
        }
    }
}

void checkPitchBasis() {
    for (const std::int32_t pitch : {-910, -512, 0, 512, 910}) {
        const double theta = consoleAngleRadians(pitch);
        // A point 1024 units from the eye along the pitched line of sight must come out on the
        // camera's axis, at y 0 and z 1024. At pitch 0 that point is (0, kEyeHeight, 1024).
        const RenderVertex v =
            worldToCamera(0.0, kEyeHeight + 1024.0 * std::sin(theta), 1024.0 * std::cos(theta), 0, 0, 0, 0, pitch);
        if (std::abs(v.y) > 0.001 || std::abs(v.z - 1024.0) > 0.001) {
            throw std::runtime_error("Freelook pitch axis mismatch");
        }
    }
}

bool onValidFloor(const Scene& scene) {
    // The unsigned cast turns a negative position into a huge one, so -1 fails the upper bound
    // test and no separate test for below zero is needed.
    const auto gridX = static_cast<std::uint32_t>(scene.player.x + scene.player.offsetX);
    const auto gridZ = static_cast<std::uint32_t>(scene.player.z + scene.player.offsetZ);
    // The bounds are tested first, so floorHeight is asked only about cells inside the grid.
    return (gridX >> original::kCellShift) < scene.grid.width && (gridZ >> original::kCellShift) < scene.grid.height &&
           scene.player.y == scene.grid.floorHeight(gridX, gridZ);
}

}  // namespace

int explorationCheck(CheckRun& run) {
    Scene& scene = run.scene;
    checkCameraBasis(scene);
    checkPitchBasis();
    if (scene.displayFaces.empty()) throw std::runtime_error("No display geometry loaded");
    capturePreview(run, run.reports() / "exploration-preview.bmp");

    const std::int16_t startX = scene.player.x;
    const std::int16_t startZ = scene.player.z;
    for (int i = 0; i < kWalkTicks; ++i) {
        // 7 units a tick add up to 2100 over 300 ticks, a little more than half a turn, so the
        // walk tries many headings.
        scene.playerYaw = (scene.playerYaw + 7) % 4096;
        // Of every 100 ticks, 70 use the first movement input and 30 the second: 210 and 90 in
        // all.
        if (i % 100 < 70) {
            scene.tick(1, 0, false);
        } else {
            scene.tick(0, 1, false);
        }
        // Tested after every tick, so a brief step off the floor fails even if the player comes
        // back.
        if (!onValidFloor(scene)) throw std::runtime_error("Exploration movement left valid level/floor state");
    }
    if (scene.player.x == startX && scene.player.z == startZ) throw std::runtime_error("Player did not move");
    if (!(scene.bobPhase > 0.0)) throw std::runtime_error("Walking did not advance camera sway");

    const double phase = scene.bobPhase;
    for (int i = 0; i < kSettleTicks; ++i) scene.tick(0, 0, false);
    // The phase must stay exactly where it stopped, while the amplitude has kSettleTicks ticks to
    // fade to 0.001 or less.
    if (scene.bobPhase != phase || scene.bobAmplitude > 0.001) {
        throw std::runtime_error("Camera sway did not settle at rest");
    }
    if (scene.enemies && scene.enemies->unhandledRoutines != 0) {
        throw std::runtime_error("Unknown service during real-map enemy ticks");
    }
    writeReport(run.reports() / "exploration_checks.json", explorationReport(scene));
    return 0;
}

std::string explorationReport(const Scene& scene) {
    // The basis counts are literals: change them together with the yaw and pitch lists.
    return indentedReport({
        {"status", jsonString("passed")},
        {"camera_basis_checks", "8"},
        {"pitch_basis_checks", "5"},
        {"render_target_fps", "60"},
        {"simulation_hz", "30"},
        {"native_movement_ticks", std::to_string(kWalkTicks)},
        {"original_level", jsonString(scene.levelPath.filename().string())},
        {"vertices", std::to_string(scene.displayVertices.size())},
        {"display_faces", std::to_string(scene.displayFaces.size())},
        {"enemy_spawn_markers", std::to_string(scene.spawnCells.size())},
        {"scope", jsonString("Live first-level enemies; provisional navigation, display and hitscan. Doors/triggers pending")},
    });
}

}  // namespace morvath::checks

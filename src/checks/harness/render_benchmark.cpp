/*
 * Times the drawing of frames into an off-screen canvas and writes the average and the 95th
 * percentile as a JSON report. On request it first proves that view culling leaves the picture
 * unchanged. The audio device check starts the sound output and then runs the same benchmark, so
 * it writes the same report.
 */
#include "checks/harness/builtin_diagnostics.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "checks/harness/report_files.h"
#include "render/canvas.h"

namespace morvath::checks {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kFrames = 100;
constexpr int kWarmUpFrames = 10;

FrameComposer& composerOf(const CheckRun& run) {
    if (!run.services.composer) throw std::runtime_error("This build has no frame composer");
    return *run.services.composer;
}

// Copies the picture row by row, so the result is independent of how the canvas lays out its rows
// in memory.
std::vector<std::uint32_t> pixelsOf(const Canvas& canvas) {
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(canvas.width()) * canvas.height());
    for (int y = 0; y < canvas.height(); ++y) pixels.insert(pixels.end(), canvas.row(y), canvas.row(y) + canvas.width());
    return pixels;
}

// Eight views drawn without and with view culling must come out the same.
void verifyViewCulling(Scene& scene, FrameComposer& composer, Canvas& frame) {
    // Yaw takes 0, 512 and so on up to 3584, while the pitch cycles through -512, 0 and 512: yaw
    // 1024 gives 512, yaw 1536 gives -512 again.
    for (std::int32_t yaw = 0; yaw < 4096; yaw += 512) {
        scene.playerYaw = yaw;
        scene.playerPitch = yaw % 1536 - 512;
        scene.regionCulling = false;
        composer.drawFrame(scene, frame, nullptr);
        // The copy is necessary because the second drawing reuses the same canvas.
        const std::vector<std::uint32_t> reference = pixelsOf(frame);
        scene.regionCulling = true;
        composer.drawFrame(scene, frame, nullptr);
        if (pixelsOf(frame) != reference) throw std::runtime_error("Static culling changed the rendered view");
    }
    scene.playerYaw = 0;
    scene.playerPitch = 0;
}

}  // namespace

int renderBenchmark(CheckRun& run) {
    Scene& scene = run.scene;
    FrameComposer& composer = composerOf(run);
    Canvas frame(kWidth, kHeight);
    scene.regionCulling = !run.noViewCulling;
    if (run.verifyViewCulling) verifyViewCulling(scene, composer, frame);

    using Clock = std::chrono::steady_clock;
    std::vector<double> kept;
    for (int n = 0; n < kFrames; ++n) {
        const Clock::time_point begin = Clock::now();
        // The view turns a little with every frame, so the timing covers changing views; the
        // remainder keeps the yaw in 0..4095.
        scene.playerYaw = (scene.playerYaw + 17) % 4096;
        if (n % 2 == 0) scene.tick(0, 0, false);
        composer.drawFrame(scene, frame, nullptr);
        const Clock::time_point end = Clock::now();
        // The first ten frames are drawn but not counted, which leaves 90 times, 45 of them with a
        // simulation tick.
        if (n >= kWarmUpFrames) kept.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    }
    writeReport(run.reports() / "render_performance.json", renderPerformanceReport(std::move(kept)));
    return 0;
}

std::string renderPerformanceReport(std::vector<double> frameMs) {
    const double average =
        frameMs.empty() ? 0.0 : std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / static_cast<double>(frameMs.size());
    std::sort(frameMs.begin(), frameMs.end());
    // The index is rounded down: of 90 sorted times it is 90 x 95 / 100 = 85, the 86th smallest.
    // It stays below the size for every non-empty list.
    const double p95 = frameMs.empty() ? 0.0 : frameMs[frameMs.size() * 95 / 100];
    return indentedReport({
        {"status", jsonString("measured")},
        {"width", std::to_string(kWidth)},
        {"height", std::to_string(kHeight)},
        {"frames", std::to_string(frameMs.size())},
        {"average_ms", decimal(average)},
        {"p95_ms", decimal(p95)},
        {"uncapped_average_fps", decimal(1000.0 / average)},
        {"render_target_fps", "60"},
        {"simulation_hz", "30"},
        {"scope",
         jsonString("Offscreen CPU/GDI benchmark, including simulation on alternating frames; interactive performance "
                    "may differ.")},
    });
}

int audioDeviceCheck(CheckRun& run) {
    Scene& scene = run.scene;
    // Gameplay sound is paused before the device starts. A Scene without audio fails with the same
    // error as a device that does not start.
    if (scene.audio) scene.audio->setGameplayPaused(true);
    if (!scene.audio || !scene.audio->start()) throw std::runtime_error("Cannot start WASAPI output device");
    return renderBenchmark(run);
}

}  // namespace morvath::checks

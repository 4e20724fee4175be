// One GPU frame of the busiest level of the synthetic installation (the largest the format allows:
// 127 x 127 cells with a floor face on every inside cell, 16 texture pages), every display face
// handed to the renderer as a textured polygon, seen from high above so that all of them are on
// screen. The synthetic faces all name one surface, so they are dealt out over the 16 pages in
// turn, as a textured level would spread them: one draw call per page. One item is a whole frame: beginFrame, every face, endFrame with a full-size HUD
// upload, and the device's replay, which finishes the picture before it returns. On Mesa's
// software rasteriser (llvmpipe) through a surfaceless EGL context, at 1280 x 720 and 3840 x 2160,
// after two frames of warm-up.
//
// Also the texture cache's check of every page on its first use in a frame (the guard against a
// replaced image showing a stale texture).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "fixtures/game_data_installation.h"
#include "fixtures/software_gl.h"
#include "platform/gpu/gl_device.h"
#include "platform/gpu/recording_device.h"
#include "render/gpu/gpu_renderer.h"
#include "scene/scene.h"

namespace {

using namespace morvath;

constexpr int kWarmUpFrames = 2;

// A face as the renderer gets it: its page and its projected corners.
struct ProjectedFace {
    const std::vector<std::uint32_t>* page = nullptr;
    std::array<GpuVertex, 4> corners;
    std::size_t count = 0;
};

struct BusiestLevel {
    fixtures::TempRoot root;
    std::unique_ptr<Scene> scene;

    BusiestLevel() {
        fixtures::writeGameData(root, fixtures::kFullSizeGameData);
        SceneServices services;
        services.makeAudioEngine = [] { return std::make_unique<KelvarinAudio>(std::unique_ptr<plat::AudioDevice>{}); };
        scene = std::make_unique<Scene>(ScenePlatform{}, services);
        scene->root = root.path();
        scene->levelPath = fixtures::gameLevelPath(root, "122");
        scene->load(false);
    }

    // Every face from a camera above the level's middle, looking straight down, far enough for
    // the whole level to fill the frame's height.
    std::vector<ProjectedFace> project(int width, int height) const {
        const auto& vertices = scene->displayVertices;
        double low[3] = {1e30, 1e30, 1e30};
        double high[3] = {-1e30, -1e30, -1e30};
        for (const RenderVertex& v : vertices) {
            const double p[3] = {v.x, v.y, v.z};
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], p[axis]);
                high[axis] = std::max(high[axis], p[axis]);
            }
        }
        const double centreX = (low[0] + high[0]) / 2;
        const double centreZ = (low[2] + high[2]) / 2;
        const double span = std::max(high[0] - low[0], high[2] - low[2]);
        const double distance = span / 2 * 1.05;  // a 90-degree view down
        const double cameraY = low[1] - distance;
        const double focal = height / 2.0;

        std::vector<const std::vector<std::uint32_t>*> pages;
        for (const auto& [key, image] : scene->levelTextures.images) pages.push_back(&image);
        const auto& rects = scene->levelTextures.rectangles;

        std::vector<ProjectedFace> faces;
        for (const DisplayFace& face : scene->displayFaces) {
            ProjectedFace out;
            const std::int32_t corners[4] = {face.a, face.b, face.c, face.d};
            out.count = face.d < 0 ? 3 : 4;
            const std::size_t pick = static_cast<std::size_t>(face.textureRect);
            const TextureRect* rect = rects.empty() ? nullptr : &rects[pick % rects.size()];
            out.page = pages[faces.size() % pages.size()];
            const float u0 = rect != nullptr ? (rect->x + 0.5f) / 256 : 0.0f;
            const float v0 = rect != nullptr ? (rect->y + 0.5f) / 256 : 0.0f;
            const float u1 = rect != nullptr ? (rect->x + rect->width - 0.5f) / 256 : 1.0f;
            const float v1 = rect != nullptr ? (rect->y + rect->height - 0.5f) / 256 : 1.0f;
            const float us[4] = {u0, u1, u1, u0};
            const float vs[4] = {v0, v0, v1, v1};
            for (std::size_t i = 0; i < out.count; ++i) {
                const RenderVertex& v = vertices.at(static_cast<std::size_t>(corners[i]));
                const double depth = v.y - cameraY;
                out.corners[i] = {static_cast<float>(width / 2.0 + focal * (v.x - centreX) / depth),
                                  static_cast<float>(height / 2.0 + focal * (v.z - centreZ) / depth),
                                  static_cast<float>(depth),
                                  us[i],
                                  vs[i],
                                  static_cast<float>(v.r / 128),
                                  static_cast<float>(v.g / 128),
                                  static_cast<float>(v.b / 128),
                                  1.0f};
            }
            faces.push_back(out);
        }
        return faces;
    }
};

const BusiestLevel& busiestLevel() {
    static const BusiestLevel level;
    return level;
}

void BM_GpuFrameOfTheBusiestLevel(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::string why;
    auto context = fixtures::softwareGlContext({width, height}, why);
    if (context == nullptr) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return;
    }
    fixtures::TempRoot root;
    std::filesystem::create_directories(GpuRenderer::shaderFolder(root.path()));
    std::filesystem::copy(GpuRenderer::shaderFolder(fixtures::stagedRoot()), GpuRenderer::shaderFolder(root.path()));
    GpuRenderer renderer(gpu::makeGlDevice(std::move(context)));
    if (!renderer.initBackend(root.path(), 0, false)) {
        state.SkipWithError("the GL device did not start");
        return;
    }
    const std::vector<ProjectedFace> faces = busiestLevel().project(width, height);
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);

    double submitSeconds = 0;
    const auto frame = [&] {
        const auto start = std::chrono::steady_clock::now();
        Canvas& hud = renderer.beginFrame(w, h);
        hud.fillRect({8, 8, 200, 40}, Rgb{200, 160, 40});
        for (const ProjectedFace& face : faces)
            renderer.addPolygon(*face.page, std::span(face.corners.data(), face.count), false);
        submitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        renderer.endFrame(false, 255);
    };
    // Warm-up, not timed: the first frames upload the textures, size the targets and buffers and
    // compile the driver's pipelines.
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    submitSeconds = 0;
    for (auto _ : state) frame();
    state.counters["faces"] = static_cast<double>(faces.size());
    state.counters["triangles"] = renderer.triangleCount();
    state.counters["draw_calls"] = renderer.drawCallCount();
    state.counters["textures"] = static_cast<double>(renderer.cachedTextures());
    state.counters["submit_ms"] = submitSeconds * 1000 / static_cast<double>(state.iterations());
}
// At least a few frames at either size, so that one slow frame does not stand for the size.
BENCHMARK(BM_GpuFrameOfTheBusiestLevel)
    ->Args({1280, 720})
    ->Args({3840, 2160})
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The per-frame check of the level's 16 pages (256 x 256 each) by the texture cache.
void BM_TextureCacheFrameCheck(benchmark::State& state) {
    gpu::RecordingDevice device;
    device.init({});
    GpuTextureCache cache;
    const auto& images = busiestLevel().scene->levelTextures.images;
    std::uint64_t frame = 1;
    for (const auto& [key, image] : images) cache.textureOf(device, image, 256, 256, frame);
    for (auto _ : state) {
        ++frame;
        for (const auto& [key, image] : images) benchmark::DoNotOptimize(cache.textureOf(device, image, 256, 256, frame));
    }
    state.counters["pages"] = static_cast<double>(images.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * images.size() * 256 * 256 * 4));
}
BENCHMARK(BM_TextureCacheFrameCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

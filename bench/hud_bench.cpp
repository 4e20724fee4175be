// Speed of the HUD as the frame composer draws it once per frame, on a busy state (every element
// of a game frame at once: panel, tracker with blips and tag markers, partner marker, developer
// overlay, Extermination line and squad, toast, alarm, typed banner, team score), at 1920 × 1080
// and 3840 × 2160; and of the photo-mode layer and the mission brief, which stand over or in for
// a game frame.

#include <benchmark/benchmark.h>

#include "fixtures/hud_scene.h"
#include "frame/hud/hud.h"

namespace {

using namespace morvath;

const HudCamera kCamera{0, 0, 0, 0, 0, 0, 900.0};

struct Frame {
    std::vector<std::uint32_t> layerPixels;
    std::vector<std::uint32_t> targetPixels;
    Canvas layer;
    Canvas target;

    Frame(int w, int h)
        : layerPixels(static_cast<std::size_t>(w) * h), targetPixels(static_cast<std::size_t>(w) * h),
          layer(layerPixels, w, h, w), target(targetPixels, w, h, w) {}
};

void sizeArgs(benchmark::internal::Benchmark* b) { b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond); }

// The whole HUD of a game frame: the pictures into the sprite layer, then the overlays on the
// target (the composer's clearing and blending of the layer are not the HUD's).
void wholeHudBusy(benchmark::State& state) {
    fixtures::LoadedHudScene loaded;
    Scene& scene = loaded.scene;
    fixtures::setBusyHud(scene);
    Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::uint64_t panelPixels = 0;
    for (auto _ : state) {
        panelPixels = drawHudPictures(frame.layer, scene, kCamera);
        drawHudOverlays(frame.target, scene, {true, nullptr});
        benchmark::ClobberMemory();
    }
    state.counters["panel pixels"] = static_cast<double>(panelPixels);
}
BENCHMARK(wholeHudBusy)->Apply(sizeArgs);

// The two halves on their own.
void hudPicturesBusy(benchmark::State& state) {
    fixtures::LoadedHudScene loaded;
    fixtures::setBusyHud(loaded.scene);
    Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawHudPictures(frame.layer, loaded.scene, kCamera));
    }
}
BENCHMARK(hudPicturesBusy)->Apply(sizeArgs);

void hudTextsBusy(benchmark::State& state) {
    fixtures::LoadedHudScene loaded;
    fixtures::setBusyHud(loaded.scene);
    Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        drawHudTexts(frame.target, loaded.scene);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(hudTextsBusy)->Apply(sizeArgs);

// A software frame at the middle of a fade: black blended over every pixel.
void fadeSoftware(benchmark::State& state) {
    Scene scene;
    scene.exitFadeActive = true;
    scene.exitFadeCounter = 6;
    Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        drawFade(frame.target, scene);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fadeSoftware)->Apply(sizeArgs);

// Photo mode with its guides, the crosshair, the flash and a banner (no depth of field).
void photoLayerGuides(benchmark::State& state) {
    fixtures::HudScene hud;
    PhotoModeState& photo = hud.scene.photo;
    photo.active = true;
    photo.grid = 2;
    photo.dofPercent = 40;
    photo.flashFrames = 2;
    photo.bannerFrames = 60;
    photo.bannerText = L"Photo saved: Morvath_Photo_20260101_120000.bmp";
    Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        drawPhotoLayer(frame.target, hud.scene, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(photoLayerGuides)->Apply(sizeArgs);

// The mission brief half typed: the still stretched over the frame, headings, text, footer.
void missionBrief(benchmark::State& state) {
    fixtures::HudScene hud;
    Scene& scene = hud.scene;
    std::wstring text;
    for (int line = 0; line < 12; ++line) {
        text += L"Colony deck \x01" L"four\x02 has gone silent since the last relay check; restore power and report.\n";
    }
    scene.mission.markedBriefing = text;
    scene.mission.still = {320, 240, std::vector<std::uint32_t>(320 * 240, 0xFF203040)};
    const std::uint64_t now = 25 * 600;
    Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        drawMissionBrief(frame.target, scene, now);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(missionBrief)->Apply(sizeArgs);

}  // namespace

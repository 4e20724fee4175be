// Painting the menu at 1920 x 1080 with the synthetic installation's font and pictures: the
// busiest screens of the common frame (the controller bindings' hint rows with the pad in use, the
// Skull icons, the Survival arena preview, the credits), the pause screen's Mission row, and the
// automap of the largest level the format allows (127 x 127, every cell explored) on "map". Also
// the capture of that grid from the image. A frame at 60 Hz has 16.7 ms for everything.

#include <benchmark/benchmark.h>

#include <memory>

#include "fixtures/game_data_installation.h"
#include "fixtures/level_builder.h"
#include "frontend/menu_init.h"
#include "frontend/menu_navigation.h"
#include "frontend/painter/automap.h"
#include "frontend/painter/menu_painter.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/player/carried_loot.h"
#include "scene/scene.h"

namespace {

using namespace morvath;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The largest level loaded, the Auto Mapper carried and every cell walked on.
struct LargestLevel {
    LargestLevel() {
        fixtures::writeGameData(root, fixtures::kFullSizeGameData);
        scene.root = root.path();
        scene.levelPath = fixtures::gameLevelPath(root, "122");
        scene.load(false);
        initMenu(scene.menu, root.path(), root.path());
        const original::PlayerControlMemory mem = scene.image();
        original::CarriedLoot(mem).setFlags(original::CarriedLootLayout::kAutoMapper);
        const original::ImageGrid grid(mem);
        for (std::uint32_t j = 0; j < grid.width * grid.height; ++j) {
            const std::uint32_t flags = grid.cellTable + original::GridCellLayout::kSize * j + original::GridCellLayout::kFlags;
            mem.write8(flags, mem.read8(flags) | original::kCellVisited);
        }
        scene.menu.services.loadLevelPack = [this](const std::filesystem::path&, LevelPack& pack) {
            pack.size = {127, 127};
            pack.start = {5, 5};
            pack.doors = {ArenaDoor{63, 0, 0, 1, {}}, ArenaDoor{63, 126, 0, -1, {}}};
            pack.mapPath = fixtures::gameLevelPath(root, "122");
            return true;
        };
        captureAutomap(scene);
        openMain(scene.menu, true);
    }
    fixtures::TempRoot root;
    Scene scene;
};

LargestLevel& largestLevel() {
    static LargestLevel level;
    return level;
}

void paint(benchmark::State& state, const ScreenId& screen, std::uint32_t row, bool pad) {
    Menu& menu = largestLevel().scene.menu;
    menu.screen = screen;
    menu.selectedRow = row;
    menu.padInputActive = pad;
    menu.statusText.clear();
    Canvas canvas(kWidth, kHeight);
    drawMenu(menu, canvas);  // builds the arena preview once, as the first frame does
    for (auto _ : state) {
        drawMenu(menu, canvas);
        benchmark::DoNotOptimize(canvas.pixel(kWidth / 2, kHeight / 2));
    }
    state.counters["cells"] = static_cast<double>(menu.automapCells.size());
}

void BM_PaintControllerBindings(benchmark::State& state) { paint(state, "controller-bindings", 3, true); }
void BM_PaintScoringSkulls(benchmark::State& state) { paint(state, "scoring-skulls", 2, true); }
void BM_PaintSurvival(benchmark::State& state) { paint(state, "survival", 0, false); }
void BM_PaintCredits(benchmark::State& state) { paint(state, "credits", 0, false); }
void BM_PaintMain(benchmark::State& state) { paint(state, "main", 0, false); }
void BM_PaintPauseMission(benchmark::State& state) { paint(state, "pause", 6, true); }
void BM_PaintLargestAutomap(benchmark::State& state) { paint(state, "map", 0, false); }
BENCHMARK(BM_PaintControllerBindings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScoringSkulls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintSurvival)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintCredits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintMain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPauseMission)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintLargestAutomap)->Unit(benchmark::kMillisecond);

void BM_CaptureLargestAutomap(benchmark::State& state) {
    Scene& scene = largestLevel().scene;
    for (auto _ : state) {
        captureAutomap(scene);
        benchmark::DoNotOptimize(scene.menu.automapCells.data());
    }
    state.counters["cells"] = static_cast<double>(scene.menu.automapCells.size());
}
BENCHMARK(BM_CaptureLargestAutomap)->Unit(benchmark::kMicrosecond);

}  // namespace

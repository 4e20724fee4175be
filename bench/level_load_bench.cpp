// Speed of a whole level load: the largest level the format allows (a 127 x 127 grid with a floor
// face on every inside cell, 128 enemies spawned, 128 pickups and 128 crates, 16 texture pages)
// from a complete synthetic installation, loaded again and again into one Scene, as a player's
// level change or restart does. The goal is well under 20 ms. Also the time to write the default
// installation, which the tests that load levels pay.

#include <benchmark/benchmark.h>

#include "fixtures/game_data_installation.h"
#include "scene/scene.h"

namespace {

using namespace morvath;

void BM_LoadFullSizeLevel(benchmark::State& state) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root, fixtures::kFullSizeGameData);
    SceneServices services;
    services.makeAudioEngine = [] { return std::make_unique<KelvarinAudio>(std::unique_ptr<plat::AudioDevice>{}); };
    Scene scene({}, services);
    scene.root = root.path();
    scene.levelPath = fixtures::gameLevelPath(root, "122");
    scene.load(false);  // the first load also builds the level lists and the audio engine
    for (auto _ : state) {
        scene.levelPath = fixtures::gameLevelPath(root, "122");
        benchmark::DoNotOptimize(scene.load(false));
    }
    state.counters["faces"] = static_cast<double>(scene.displayFaces.size());
    state.counters["cells"] = static_cast<double>(scene.gridCells.size());
    state.counters["enemies"] = static_cast<double>(scene.enemies->activeEnemyList().size());
    state.counters["pickups"] = static_cast<double>(scene.pickups.activePickups().size());
}
BENCHMARK(BM_LoadFullSizeLevel)->Unit(benchmark::kMillisecond);

// Writing the default installation, as every test that loads a level does first.
void BM_WriteGameData(benchmark::State& state) {
    for (auto _ : state) {
        fixtures::TempRoot root;
        fixtures::writeGameData(root);
    }
}
BENCHMARK(BM_WriteGameData)->Unit(benchmark::kMillisecond);

}  // namespace

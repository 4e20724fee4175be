// Writing the fixture disc (the synthetic installation the game starts on without a disc and the
// self-checks run on), as write_synthetic_game_data writes it and as the tests write it: the goal
// is well under a second. The counters give its size on disk and its number of files.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "fixtures/game_data_installation.h"

namespace {

using namespace morvath;

void writeAndMeasure(benchmark::State& state, const fixtures::GameDataOptions& options) {
    std::uintmax_t bytes = 0, files = 0;
    for (auto _ : state) {
        fixtures::TempRoot root;
        fixtures::writeGameData(root, options);
        state.PauseTiming();
        bytes = files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
            if (!entry.is_regular_file()) continue;
            bytes += entry.file_size();
            ++files;
        }
        state.ResumeTiming();
    }
    state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["files"] = static_cast<double>(files);
}

// What the game is started on (and the self-checks run on).
void BM_WriteFixtureDisc(benchmark::State& state) { writeAndMeasure(state, fixtures::kPlayableGameData); }
BENCHMARK(BM_WriteFixtureDisc)->Unit(benchmark::kMillisecond);

// What most tests write.
void BM_WriteFixtureDiscTestOptions(benchmark::State& state) { writeAndMeasure(state, {}); }
BENCHMARK(BM_WriteFixtureDiscTestOptions)->Unit(benchmark::kMillisecond);

}  // namespace

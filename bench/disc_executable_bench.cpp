// One image build from a full-size generated disc: a 2 MiB executable body with a pointer in
// every sixteenth word, and the campaign's mission list.
#include <benchmark/benchmark.h>

#include "fixtures/disc_layout.h"
#include "original/image/disc_executable.h"

namespace {

using morvath::fixtures::MissionTextBuilder;
using morvath::fixtures::PsxExecutableBuilder;
using morvath::original::MappedGameData;

constexpr std::uint32_t kBodyLength = 2 * 1024 * 1024;

PsxExecutableBuilder fullSizeExecutable() {
    PsxExecutableBuilder exe;
    exe.bodyLength(kBodyLength).scatterPointers(16);
    return exe;
}

// The whole level-load step: both files read from disk, the image rebuilt.
void buildImageFromDisc(benchmark::State& state) {
    morvath::fixtures::TempRoot root;
    morvath::fixtures::DiscLayout(root).executable(fullSizeExecutable()).missionText(MissionTextBuilder());
    MappedGameData image;
    for (auto _ : state) {
        morvath::original::buildImageFromDisc(image.view(), root.path());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBodyLength);
}
BENCHMARK(buildImageFromDisc)->Unit(benchmark::kMillisecond);

// The same without the file reads: zeroing, copying and relocating the body, the tables.
void loadDiscExecutableFromMemory(benchmark::State& state) {
    const auto exe = fullSizeExecutable().build();
    MappedGameData image;
    for (auto _ : state) {
        morvath::original::loadDiscExecutable(image.view(), exe);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBodyLength);
}
BENCHMARK(loadDiscExecutableFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace

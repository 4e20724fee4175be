// Throughput of the image accessors: sequential 32-bit reads and writes over the whole image.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "original/image/player_control_memory.h"

namespace {

using morvath::original::kMappedImageSize;
using morvath::original::MappedGameData;

// The image is built before the timed loop, so its construction is not measured. Each iteration is
// one full pass in steps of 4, which ends inside the image only while kMappedImageSize is a
// multiple of 4.
void sequentialRead32(benchmark::State& state) {
    MappedGameData image;
    const auto mem = image.view();
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (std::uint32_t offset = 0; offset < kMappedImageSize; offset += 4) sum += mem.read32(offset);
        // Uses the sum, so the compiler cannot drop the reads; unsigned overflow just wraps.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMappedImageSize);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * (kMappedImageSize / 4));
}
BENCHMARK(sequentialRead32);

void sequentialWrite32(benchmark::State& state) {
    MappedGameData image;
    const auto mem = image.view();
    // Runs on across passes, so a pass does not simply store the previous pass's values again.
    std::uint32_t value = 0;
    for (auto _ : state) {
        for (std::uint32_t offset = 0; offset < kMappedImageSize; offset += 4) mem.write32(offset, value++);
        // Makes the stores count as observed, so they cannot be dropped as dead.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMappedImageSize);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * (kMappedImageSize / 4));
}
BENCHMARK(sequentialWrite32);

void sequentialRead16(benchmark::State& state) {
    MappedGameData image;
    const auto mem = image.view();
    for (auto _ : state) {
        std::uint32_t sum = 0;
        // Two bytes a step: 8 bytes take four reads here against two in sequentialRead32.
        for (std::uint32_t offset = 0; offset < kMappedImageSize; offset += 2) sum += mem.read16(offset);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMappedImageSize);
    // An item is one access, hence the division by 2.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * (kMappedImageSize / 2));
}
BENCHMARK(sequentialRead16);

}  // namespace

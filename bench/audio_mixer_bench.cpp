// The mixer's cost: one second of output with 16 positioned voices through the headphone model,
// and the heap allocations made while mixing (there must be none: the output thread must never
// wait on the allocator).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "audio/audio_mixer.h"
#include "fixtures/sound_builder.h"

#include "counted_allocations.h"

namespace morvath {
namespace {

void BM_RenderOneSecondOf16PositionedVoicesInHeadphoneMode(benchmark::State& state) {
    AudioMixer mixer(nullptr);
    mixer.headphoneMode = true;
    mixer.listenerAngle = 0.7f;
    // Looping voices of different rates around the listener, so that none ends inside the run.
    for (int i = 0; i < 16; ++i) {
        const auto sound = fixtures::sineSound(200.0f + 50.0f * i, 12000.0f, 30000, 1, i % 2 ? 22050 : 44100);
        const float angle = 0.4f * static_cast<float>(i);
        mixer.voices.push_back(MixerVoice{.sound = sound,
                                          .volume = 0.24f,
                                          .looping = true,
                                          .positioned = true,
                                          .x = 300.0f * (1 + i % 4) * std::cos(angle),
                                          .y = 300.0f * (1 + i % 4) * std::sin(angle)});
    }
    std::vector<std::int16_t> out(2 * AudioMixer::kOutputRate);
    std::uint64_t allocated = 0;
    for (auto _ : state) {
        const std::uint64_t before = morvath::bench::heapAllocations.load();
        mixer.render(out.data(), AudioMixer::kOutputRate);
        allocated += morvath::bench::heapAllocations.load() - before;
        benchmark::DoNotOptimize(out.data());
    }
    if (allocated != 0) state.SkipWithError("render allocated on the heap");
    state.counters["allocations_per_render"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    state.counters["voices"] = static_cast<double>(mixer.voices.size());
}
BENCHMARK(BM_RenderOneSecondOf16PositionedVoicesInHeadphoneMode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvath

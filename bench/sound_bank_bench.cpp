// Decoding the console's sound banks: a full bank of 128 entries, in decoded samples per second.
#include <benchmark/benchmark.h>

#include "audio/sound_bank.h"
#include "fixtures/sound_bank_writer.h"

namespace {

// 128 entries of 64 blocks each (1792 samples, about 41 ms at 44100 Hz), every filter and shift
// in use: a bank the size of the larger level banks.
morvath::fixtures::Bytes fullBank() { return morvath::fixtures::SoundBankWriter().sounds(128, 4096, 64).build(); }

void decodeFullBank(benchmark::State& state) {
    const auto file = fullBank();
    std::size_t samples = 0;
    for (auto _ : state) {
        const auto bank = morvath::parseSoundBank(file);
        samples = 0;
        for (const auto& sound : bank) samples += sound->samples.size();
        benchmark::DoNotOptimize(samples);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(decodeFullBank)->Unit(benchmark::kMicrosecond);

}  // namespace

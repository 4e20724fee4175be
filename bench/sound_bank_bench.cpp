// Decoding the console's sound banks: a full bank of 128 entries, in decoded samples per second;
// and filling a level's sound slots, the first time in a run and from the bank cache.
#include <benchmark/benchmark.h>

#include <memory>

#include "audio/kelvarin_audio.h"
#include "audio/sound_bank.h"
#include "fixtures/sound_bank_writer.h"
#include "fixtures/sound_installation.h"
#include "fixtures/temp_root.h"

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

// A level of the synthetic installation: the permanent bank, the level's bank and the three
// creature banks, every entry 32 blocks (896 samples) long.
struct LevelInstallation {
    LevelInstallation() {
        morvath::fixtures::SoundInstallation(root)
            .permanentBank()
            .levelBank("111", {}, 70, 32)
            .levelBank("161", {}, 70, 32)
            .levelBank("321", {}, 70, 32)
            .levelBank("351", {}, 70, 32)
            .write();
    }
    morvath::fixtures::TempRoot root;
};

// Every load reads and decodes the five banks: the first level of a run.
void loadLevelSoundsCold(benchmark::State& state) {
    const LevelInstallation installation;
    for (auto _ : state) {
        state.PauseTiming();
        auto audio = std::make_unique<morvath::KelvarinAudio>(std::unique_ptr<morvath::plat::AudioDevice>{});
        state.ResumeTiming();
        audio->loadLevelSounds(installation.root.path(), "111", -1, false, false);
        benchmark::DoNotOptimize(audio->levelSoundCount());
        state.PauseTiming();
        audio.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(loadLevelSoundsCold)->Unit(benchmark::kMillisecond);

// Every bank is in the cache: a later level load of the same run.
void loadLevelSoundsCached(benchmark::State& state) {
    const LevelInstallation installation;
    morvath::KelvarinAudio audio{std::unique_ptr<morvath::plat::AudioDevice>{}};
    audio.loadLevelSounds(installation.root.path(), "111", -1, false, false);
    for (auto _ : state) {
        audio.loadLevelSounds(installation.root.path(), "111", -1, false, false);
        benchmark::DoNotOptimize(audio.levelSoundCount());
    }
}
BENCHMARK(loadLevelSoundsCached)->Unit(benchmark::kMicrosecond);

}  // namespace

// The state delta over the whole 8 MiB mapped image, as the co-op host sends it 15 times a second
// and the replay recorder writes it 30 times a second: encoding (the scan against the baseline)
// and applying, between two images that differ in 1 % of their bytes, spread over the image or
// clustered in blocks. The encoders' bytes per second count the image they scan; applying counts
// the delta's bytes, which are all it reads (the image it writes into is not scanned).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "coop/codec/state_delta.h"
#include "scene/replay_file.h"

namespace {

using namespace morvath;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kImageSize = 8 * 1024 * 1024;

enum Pattern { kSpread = 0, kClustered = 1, kUnchanged = 2 };

// Two images, the second differing from the first in 1 % of its bytes.
struct ImagePair {
    Bytes before;
    Bytes after;
};

ImagePair makePair(Pattern pattern) {
    ImagePair p;
    std::mt19937 random(41);
    p.before.resize(kImageSize);
    for (auto& b : p.before) b = static_cast<std::uint8_t>(random());
    p.after = p.before;
    const std::size_t changes = kImageSize / 100;
    if (pattern == kSpread) {
        for (std::size_t n = 0; n < changes;) {
            const std::size_t at = random() % kImageSize;
            if (p.after[at] != p.before[at]) continue;
            p.after[at] = static_cast<std::uint8_t>(p.before[at] + 1 + random() % 255);
            ++n;
        }
    } else if (pattern == kClustered) {
        // Blocks of 1 KiB, as when a few records or a table change whole.
        for (std::size_t n = 0; n < changes / 1024; ++n) {
            const std::size_t at = (random() % (kImageSize / 1024)) * 1024;
            for (std::size_t i = at; i < at + 1024; ++i) p.after[i] = static_cast<std::uint8_t>(p.before[i] ^ 0x5A);
        }
    }
    return p;
}

const ImagePair& images(Pattern pattern) {
    static const ImagePair pairs[3] = {makePair(kSpread), makePair(kClustered), makePair(kUnchanged)};
    return pairs[pattern];
}

// Names the pattern and the delta's size; `bytesPerItem` is what one item processes.
void setLabel(benchmark::State& state, Pattern pattern, std::size_t deltaBytes, std::size_t bytesPerItem) {
    static const char* names[] = {"1% spread", "1% clustered", "unchanged"};
    state.SetLabel(std::string(names[pattern]) + ", delta " + std::to_string(deltaBytes / 1024) + " KiB");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerItem));
}

// Each step encodes the other image of the pair, so every step carries the same 1 % change.
void BM_EncodeStateDelta(benchmark::State& state) {
    const auto pattern = static_cast<Pattern>(state.range(0));
    const ImagePair& pair = images(pattern);
    Bytes baseline = pair.before;
    coop::CoopPacket packet;
    bool toAfter = true;
    for (auto _ : state) {
        packet.clear();
        coop::encodeStateDelta(packet, toAfter ? pair.after : pair.before, baseline);
        benchmark::DoNotOptimize(packet.data());
        toAfter = !toAfter;
    }
    setLabel(state, pattern, packet.size(), kImageSize);
}
BENCHMARK(BM_EncodeStateDelta)->Arg(kSpread)->Arg(kClustered)->Arg(kUnchanged)->Unit(benchmark::kMicrosecond);

void BM_ApplyStateDelta(benchmark::State& state) {
    const auto pattern = static_cast<Pattern>(state.range(0));
    const ImagePair& pair = images(pattern);
    Bytes sender = pair.before;
    coop::CoopPacket forward, back;
    coop::encodeStateDelta(forward, pair.after, sender);
    coop::encodeStateDelta(back, pair.before, sender);
    Bytes receiver = pair.before;
    bool toAfter = true;
    for (auto _ : state) {
        coop::CoopPacketReader reader(toAfter ? forward : back);
        coop::applyStateDelta(reader, receiver, kImageSize);
        benchmark::DoNotOptimize(receiver.data());
        toAfter = !toAfter;
    }
    if (receiver != (toAfter ? pair.before : pair.after)) state.SkipWithError("the receiver lost step");
    // The two deltas alternate; both carry the same runs.
    setLabel(state, pattern, forward.size(), (forward.size() + back.size()) / 2);
}
BENCHMARK(BM_ApplyStateDelta)->Arg(kSpread)->Arg(kClustered)->Arg(kUnchanged)->Unit(benchmark::kMicrosecond);

// The replay recorder's fixed 256-byte chunks over the same images.
void BM_ReplayEncodeDelta(benchmark::State& state) {
    const auto pattern = static_cast<Pattern>(state.range(0));
    const ImagePair& pair = images(pattern);
    ReplayFile replay;
    replay.baseline = pair.before;
    Bytes packet;
    bool toAfter = true;
    for (auto _ : state) {
        packet.clear();
        replay.encodeDelta(packet, toAfter ? pair.after : pair.before);
        benchmark::DoNotOptimize(packet.data());
        toAfter = !toAfter;
    }
    setLabel(state, pattern, packet.size(), kImageSize);
}
BENCHMARK(BM_ReplayEncodeDelta)->Arg(kSpread)->Arg(kClustered)->Arg(kUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

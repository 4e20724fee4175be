// Cost of the console runtime's hottest paths: a routine call that travels through a composed
// chain to the innermost function, and one step of the random generator.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "original/hook_chain.h"
#include "original/random_state.h"

namespace {

using namespace morvath::original;

PlayerControlResult answerA0(const HookCall& c) { return c.a0; }

// The routine ids of the enemy component's chain, innermost layer first: the player damage
// layer, the component's damage filter, then the projectile, weapon, combat, task, enemy and
// enemy AI layers. The call is one that no layer answers, as a projectile falling below the
// floor makes (0x2A684), over an innermost function that counts it and answers 0.
const std::vector<std::vector<std::uint32_t>> kLayerIds = {
    {0x157C4, 0x34AB4, 0x34ACC, 0x3DDE8, 0x3DEE8, 0x3DF04, 0x3DF14, 0x3DF58, 0x3DFC0},
    {0x3DDE8 + 1, 0x3DEE8 + 1, 0x3DF04 + 1, 0x3DF14 + 1},  // stands in for the filter's four
    {0x100EC, 0x29B50, 0x29BC8, 0x29D38, 0x29F18, 0x2A1E8, 0x2A2A4, 0x2A2BC, 0x2A32C, 0x2A348, 0x2A36C,
     0x2A860, 0x2AE64, 0x2D234, 0x30DC4, 0x3687C},
    {0x28280, 0x2840C, 0x2B4A4, 0x2B4F0, 0x2B548, 0x38628, 0x386D4, 0x38814, 0x38958, 0x389A8, 0x3E228,
     0x3F9C4, 0x3FA98},
    {0x2EE40, 0x30518, 0x30AC0, 0x3298C, 0x362A8},
    {0x12258, 0x122C0, 0x12364, 0x12394, 0x13F34},
    {0x2DDC8, 0x2DEBC, 0x2DFC8, 0x2ED40, 0x2EE20, 0x30ECC, 0x31CBC, 0x328D8, 0x32D68, 0x33430, 0x33484},
    {0x26504, 0x2EB40, 0x2EBB4, 0x31B0C, 0x31B68, 0x31C18, 0x336D0, 0x33A0C, 0x33CC8, 0x35088, 0x355D4,
     0x35EBC, 0x4D15C},
};

struct EightLayers {
    std::vector<std::vector<HookEntry>> tables{8};
    std::uint64_t unhandled = 0;
    OriginalHook chain;

    EightLayers() {
        chain = [this](PlayerControlMemory&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
            ++unhandled;
            return PlayerControlResult{0};
        };
        for (std::size_t layer = 0; layer < kLayerIds.size(); ++layer) {
            for (std::uint32_t id : kLayerIds[layer]) tables[layer].push_back({id, answerA0});
            chain = makeHookLayer(tables[layer], chain);
        }
    }
};

void BM_ChainCallThroughEightLayers(benchmark::State& state) {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    EightLayers layers;
    for (auto _ : state) benchmark::DoNotOptimize(layers.chain(mem, 0x2A684, 1, 2, 3));
    if (layers.unhandled != static_cast<std::uint64_t>(state.iterations())) state.SkipWithError("call did not reach the innermost");
}
BENCHMARK(BM_ChainCallThroughEightLayers);

// The same chain answered by its outermost layer: the cost of one layer's dispatch.
void BM_ChainCallAnsweredByOutermost(benchmark::State& state) {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    EightLayers layers;
    for (auto _ : state) benchmark::DoNotOptimize(layers.chain(mem, 0x33CC8, 1, 2, 3));
}
BENCHMARK(BM_ChainCallAnsweredByOutermost);

void BM_NextRandom(benchmark::State& state) {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    RandomState(mem).reset();
    for (auto _ : state) benchmark::DoNotOptimize(nextRandom(mem));
}
BENCHMARK(BM_NextRandom);

}  // namespace

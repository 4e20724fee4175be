// The co-op player swap on the host: one item is activatePlayer(1) then activatePlayer(0), the
// swap a host runs for each player step, enemy attack and projectile routine. The level is the
// largest the synthetic installation makes (128 pickups, so the per-player ranges are at their
// largest: about 13 KiB and the 1 KiB placement table); both players carry a message line.
//
// Global allocations are counted over the timed swaps after a warm-up: the goal is none.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "coop/runtime/kelvarin_coop_runtime.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/started_scene.h"
#include "platform/net/fake_channel.h"
#include "platform/system/clock.h"
#include "platform/system/fake_child_process.h"
#include "scene/scene.h"

#include "counted_allocations.h"

namespace {

using namespace morvath;

struct CoopHost {
    CoopHost() {
        fixtures::writeGameData(root, fixtures::kFullSizeGameData);
        scene = fixtures::startScene(root, menus, modes);
        runtime = std::make_unique<coop::KelvarinCoopRuntime>(
            *scene, coop::CoopRuntimePlatform{{&channels, &launcher, &clock, "none"}, {}});
        runtime->beginLevel(true, {}, {});
        scene->banner = {90, L"Host message line of some length"};
        runtime->activatePlayer(1);
        scene->banner = {90, L"Guest message line of some length"};
        runtime->activatePlayer(0);
    }

    fixtures::TempRoot root;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    plat::FakePrivateChannels channels;
    plat::FakeChildLauncher launcher;
    plat::ManualClock clock;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<coop::KelvarinCoopRuntime> runtime;
};

void coopSwapRoundTrip(benchmark::State& state) {
    CoopHost host;
    for (int i = 0; i < 100; ++i) {
        host.runtime->activatePlayer(1);
        host.runtime->activatePlayer(0);
    }
    const std::uint64_t before = morvath::bench::heapAllocations.load();
    std::uint64_t swaps = 0;
    for (auto _ : state) {
        host.runtime->activatePlayer(1);
        host.runtime->activatePlayer(0);
        swaps += 2;
    }
    const double allocated = static_cast<double>(morvath::bench::heapAllocations.load() - before);
    std::uint64_t rangeBytes = 0;
    for (const coop::SavedRange& r : host.runtime->savedRanges) rangeBytes += r.length;

    state.SetItemsProcessed(static_cast<std::int64_t>(swaps));
    state.counters["swaps_per_second"] = benchmark::Counter(static_cast<double>(swaps), benchmark::Counter::kIsRate);
    state.counters["allocations_per_swap"] = swaps == 0 ? 0.0 : allocated / static_cast<double>(swaps);
    state.counters["range_bytes"] = static_cast<double>(rangeBytes);
}
BENCHMARK(coopSwapRoundTrip);

}  // namespace

// The host snapshot per host step on the busiest synthetic level (bench/busiest_level.h: a
// 127 × 127 grid, 128 enemies, 128 crates and pickups, the projectile pool full of flames): the
// host steps both players moving and shooting (not timed), then one item is the host writing its
// snapshot (the whole image compared with its baseline) and the guest reading and applying it.
// The counters give the bytes on the wire per snapshot (the goal for a typical step is below
// 64 KiB) and the size of a level's first snapshot, which carries the whole image.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "busiest_level.h"
#include "counted_instructions.h"
#include "coop/runtime/host_snapshot.h"
#include "coop/runtime/kelvarin_coop_runtime.h"
#include "original/image/image_layout.h"
#include "original/player/carried_loot.h"
#include "platform/net/fake_channel.h"
#include "platform/system/clock.h"
#include "platform/system/fake_child_process.h"

namespace {

using namespace morvath;

struct CoopBusiestLevel {
    CoopBusiestLevel()
        : host([](std::uint32_t k, original::ProjectileVectorView at) {
              at.setX(static_cast<std::int16_t>(-3000 + 53 * (k % 97)));
              at.setY(static_cast<std::int16_t>(-400));
              at.setZ(static_cast<std::int16_t>(-3000 + 61 * k));
          }) {
        SceneServices services;
        services.menuScreens = &host.menus;
        services.gameModes = &host.modes;
        guestScene = std::make_unique<Scene>(ScenePlatform{}, services);
        guestScene->root = host.root.path();
        guestScene->levelPath = host.scene->levelPath;
        guestScene->load(false);
        const coop::CoopRuntimePlatform platform{{&channels, &launcher, &clock, "none"}, {}};
        hostRuntime = std::make_unique<coop::KelvarinCoopRuntime>(*host.scene, platform);
        guestRuntime = std::make_unique<coop::KelvarinCoopRuntime>(*guestScene, platform);
        hostRuntime->beginLevel(true, {}, {});
        hostRuntime->runActive = true;
        hostRuntime->state = coop::kCoopStatePlaying;
        hostRuntime->runSerial = 1;
        const coop::CoopPacket first = coop::buildHostSnapshot(*hostRuntime);
        firstBytes = first.size();
        guestRuntime->applyHostSnapshot(first);
    }

    // One host step of both players, kept on their feet so the level goes on.
    void step() {
        ++steps;
        clock.advance(33);
        for (std::uint32_t p : {1u, 0u}) {
            hostRuntime->activatePlayer(p);
            host.scene->image().write16(original::layout::kCarriedLoot + original::CarriedLootLayout::kHealth, 100);
            host.scene->player.health = 100;
            hostRuntime->stashPlayer();
        }
        coop::PlayerInput hostInput;
        hostInput.move = static_cast<std::int16_t>(steps % 40 < 20 ? 1000 : -1000);
        hostInput.yaw = (steps * 29) & 0xFFF;
        hostInput.buttons = steps % 6 < 3 ? coop::kFireButton : 0;
        coop::PlayerInput& guest = hostRuntime->guestInput;
        guest.tick = static_cast<std::int32_t>(steps);
        guest.strafe = static_cast<std::int16_t>(steps % 30 < 15 ? 1000 : -1000);
        guest.yaw = (4095 - steps * 31) & 0xFFF;
        guest.buttons = steps % 8 < 4 ? coop::kFireButton : 0;
        hostRuntime->lastGuestInputTime = clock.tickMs();
        hostRuntime->hostTick(hostInput);
    }

    bench::BusiestLevel host;
    std::unique_ptr<Scene> guestScene;
    plat::FakePrivateChannels channels;
    plat::FakeChildLauncher launcher;
    plat::ManualClock clock{1000};
    std::unique_ptr<coop::KelvarinCoopRuntime> hostRuntime;
    std::unique_ptr<coop::KelvarinCoopRuntime> guestRuntime;
    std::size_t firstBytes = 0;
    std::uint32_t steps = 0;
};

void hostSnapshotPerHostStep(benchmark::State& state) {
    CoopBusiestLevel level;
    double bytes = 0.0, largest = 0.0;
    std::uint64_t snapshots = 0;
    for (auto _ : state) {
        state.PauseTiming();
        level.step();
        state.ResumeTiming();
        std::size_t size = 0;
        {
            const bench::CountedInstructions counted;
            const coop::CoopPacket packet = coop::buildHostSnapshot(*level.hostRuntime);
            level.guestRuntime->applyHostSnapshot(packet);
            size = packet.size();
        }
        bytes += static_cast<double>(size);
        largest = std::max(largest, static_cast<double>(size));
        ++snapshots;
    }
    if (!level.hostRuntime->runActive || !level.guestRuntime->runActive) state.SkipWithError("the run ended");
    state.counters["wire_bytes_mean"] = snapshots == 0 ? 0.0 : bytes / static_cast<double>(snapshots);
    state.counters["wire_bytes_largest"] = largest;
    state.counters["first_snapshot_bytes"] = static_cast<double>(level.firstBytes);
}
BENCHMARK(hostSnapshotPerHostStep)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

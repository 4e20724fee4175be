// The spatial audio self-check on the fixture disc: the whole run as CI and a player start it
// (the game program from process start to its exit: first level load, the three mixer checks,
// the settings round trip, the reports), and the command alone on a Scene already loaded.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "checks/audio/spatial_audio_command.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/started_scene.h"
#include "fixtures/temp_root.h"
#include "platform/system/child_process.h"

namespace {

using namespace morvath;
namespace fs = std::filesystem;

void BM_SpatialAudioSelfTestProcess(benchmark::State& state) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root);
    const fs::path program = root.path() / "decompilation" / "cpp" / "build" / "kelvarin";
    fs::create_directories(program.parent_path());
    fs::copy_file(MORVATH_KELVARIN, program);
    plat::HostChildLauncher launcher({"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    const std::vector<std::string> arguments = {"--spatial-audio-self-test"};
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const auto child = launcher.start(program, arguments);
        if (!child) {
            state.SkipWithError("the program did not start");
            break;
        }
        while (!child->hasExited()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        if (child->exitCode() != 0) {
            state.SkipWithError("the check failed");
            break;
        }
    }
}
BENCHMARK(BM_SpatialAudioSelfTestProcess)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SpatialAudioCommandOnALoadedLevel(benchmark::State& state) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root);
    fixtures::StartedScene started(root, "111", [](Scene& scene) {
        scene.services.makeAudioEngine = [] { return std::make_unique<KelvarinAudio>(std::unique_ptr<plat::AudioDevice>{}); };
    });
    fs::create_directories(root.path() / "decompilation" / "reports");
    checks::CheckServices services;
    checks::CheckRun run{.scene = *started.scene, .services = services};
    for (auto _ : state) {
        if (checks::spatialAudioCommand(run) != 0) state.SkipWithError("the check failed");
    }
}
BENCHMARK(BM_SpatialAudioCommandOnALoadedLevel)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

// Replay recording and playback on the fixtures' yard, a level with enemies, pickups, a door and
// a lift in motion: the cost of recording one step (after its simulation, which is not timed) and
// of playing one step frame back, 30 of each a second in the game. The counters give the step
// frames' mean size; the first frame of a file, which carries the whole image, is left out.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "coop/replays/replay_player.h"
#include "coop/replays/replay_recorder.h"
#include "fixtures/replay_yard.h"
#include "fixtures/temp_root.h"
#include "fixtures/yard_recording.h"

#include "counted_instructions.h"

namespace {

using namespace morvath;

constexpr std::uint32_t kRecordedSteps = 600;

coop::ReplayServices quietServices() {
    coop::ReplayServices services;
    services.processId = 1;
    return services;
}

void BM_RecordReplayStep(benchmark::State& state) {
    fixtures::TempRoot root;
    fixtures::writeReplayYard(root);
    fixtures::ScriptedRun run(root);
    run.scene->menu.userRoot = root.path() / "profile";
    run.scene->replayRecording = true;
    coop::ReplayRecorder recorder(*run.scene, quietServices());
    run.step();
    recorder.recordReplayStep();
    const std::uint64_t first = run.scene->replayFile.bytesWritten;
    for (auto _ : state) {
        state.PauseTiming();
        run.step();
        state.ResumeTiming();
        const bench::CountedInstructions counted;
        recorder.recordReplayStep();
    }
    const auto frames = static_cast<double>(run.scene->replayFile.stepFrames - 1);
    state.counters["KiB per frame"] = static_cast<double>(run.scene->replayFile.bytesWritten - first) / frames / 1024.0;
    if (!run.scene->replayRecording) state.SkipWithError("recording stopped");
}
BENCHMARK(BM_RecordReplayStep)->Unit(benchmark::kMicrosecond);
// A fixed count of steps, for instruction counts under callgrind that compare between builds.
BENCHMARK(BM_RecordReplayStep)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_PlayReplayFrame(benchmark::State& state) {
    fixtures::TempRoot root;
    fixtures::writeReplayYard(root);
    fixtures::ScriptedRun run(root);
    const std::filesystem::path replay =
        fixtures::recordScriptedRun(run, root.path() / "profile", kRecordedSteps, quietServices());
    fixtures::StartedScene started(root);
    Scene& scene = *started.scene;
    coop::ReplayPlayer player(scene, quietServices());
    player.startReplayPlayback(replay);
    for (auto _ : state) {
        bool played = false;
        {
            const bench::CountedInstructions counted;
            played = player.playReplayFrame();
        }
        if (!played) {
            state.PauseTiming();
            player.startReplayPlayback(replay);
            state.ResumeTiming();
        }
    }
    if (!scene.replayPlayingBack) state.SkipWithError("playback ended");
}
BENCHMARK(BM_PlayReplayFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayReplayFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

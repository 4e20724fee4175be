#pragma once
// The checks the program carries for itself rather than for one area of the game: the replay
// check, the exploration check of the first level, the render benchmark (also with the audio
// device running) and the co-op network check's report. Each runs on the Scene the program
// loaded, writes its report under decompilation/reports and gives exit code 0, or throws the
// sentence of the first fact that failed.

#include <string>
#include <vector>

#include "checks/harness/check_run.h"

namespace morvath::checks {

// --check-replay <file>: the replay played whole with the ordinary settings; "Replay has only one
// frame" for a single step, the start's own reason when it does not start.
int replayCheck(CheckRun& run);

// --self-test: camera and freelook bases, the preview picture, 300 ticks of walking on valid
// floor, the head sway advancing and settling, no unknown console routine; exploration_checks.json.
int explorationCheck(CheckRun& run);
// The exploration report of the Scene as it stands; it names the level file that was loaded.
std::string explorationReport(const Scene& scene);

// --render-benchmark: 100 software frames at 1280 x 800 (10 of warm-up) with a tick on every
// even one, optionally after comparing eight views drawn with and without view culling;
// render_performance.json.
int renderBenchmark(CheckRun& run);
// The benchmark's report from its 90 kept frame times in milliseconds.
std::string renderPerformanceReport(std::vector<double> frameMs);

// --audio-device-self-test: the benchmark with the audio output started first.
int audioDeviceCheck(CheckRun& run);

// --coop-network-self-test: the co-op network check, then coop_network_checks.json.
int coopNetworkReport(CheckRun& run);

}  // namespace morvath::checks

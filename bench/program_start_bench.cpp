// The game program as a player starts it: the time from starting the process to its first drawn
// frame (the main menu, since the synthetic installation has no movies to play first), and the
// process's peak memory once it stands on that menu with the largest level the format allows
// loaded. Goals: under 300 ms, and under 200 MB.
//
// The program runs on SDL's dummy video and audio drivers. The dummy video driver saves every
// presented frame as a BMP file in the current folder when asked to, so the first file's
// appearance marks the first drawn frame; the program is then asked to close as the desktop would.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "fixtures/game_data_installation.h"
#include "fixtures/temp_root.h"
#include "platform/system/child_process.h"

namespace {

using namespace morvath;
namespace fs = std::filesystem;

// An installation with the game program in its place, and a folder for the saved frames.
struct Installation {
    explicit Installation(const fixtures::GameDataOptions& options) {
        fixtures::writeGameData(root, options);
        program = root.path() / "decompilation" / "cpp" / "build" / "kelvarin";
        fs::create_directories(program.parent_path());
        fs::copy_file(MORVATH_KELVARIN, program);
        frames = root.path() / "frames";
        fs::create_directories(frames);
    }
    fixtures::TempRoot root;
    fs::path program;
    fs::path frames;
};

bool aFrameWasSaved(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".bmp") return true;
    }
    return false;
}

// The peak resident memory of a process, in bytes (VmHWM).
double peakMemory(std::uint32_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0.0;
}

// Starts the program, waits for its first frame, and gives the time it took; `atFirstFrame` runs
// while the program stands there.
template <typename AtFirstFrame>
double startToFirstFrame(const Installation& installation, AtFirstFrame atFirstFrame) {
    for (const auto& entry : fs::directory_iterator(installation.frames)) fs::remove(entry.path());
    fs::current_path(installation.frames);  // where the dummy driver saves the frames
    plat::HostChildLauncher launcher({"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "SDL_VIDEO_DUMMY_SAVE_FRAMES=1"});
    const auto started = std::chrono::steady_clock::now();
    const auto child = launcher.start(installation.program, {});
    if (!child) return -1.0;
    while (!aFrameWasSaved(installation.frames)) {
        if (child->hasExited()) return -1.0;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    atFirstFrame(child->id());
    child->terminate(5000);
    return seconds;
}

void BM_ProcessStartToFirstMenuFrame(benchmark::State& state) {
    const fs::path here = fs::current_path();
    const Installation installation({});
    for (auto _ : state) {
        const double seconds = startToFirstFrame(installation, [](std::uint32_t) {});
        if (seconds < 0) {
            state.SkipWithError("the program ended before it drew a frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    fs::current_path(here);
}
BENCHMARK(BM_ProcessStartToFirstMenuFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_PeakMemoryWithTheLargestLevel(benchmark::State& state) {
    const fs::path here = fs::current_path();
    const Installation installation(fixtures::kFullSizeGameData);
    double peak = 0.0;
    for (auto _ : state) {
        const double seconds = startToFirstFrame(installation, [&](std::uint32_t pid) { peak = peakMemory(pid); });
        if (seconds < 0) {
            state.SkipWithError("the program ended before it drew a frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
    fs::current_path(here);
}
BENCHMARK(BM_PeakMemoryWithTheLargestLevel)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

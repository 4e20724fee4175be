// Replays travel between players' copies of the program, which may be built differently. This
// program records a scripted run of the fixtures' yard in one build and checks it in another:
//
//   replay_cross_check record <folder> [steps]   the run's replay and, per step, a digest of what
//                                                the player saw, into <folder>
//   replay_cross_check play <folder>             plays <folder>'s replay on this build's own copy
//                                                of the installation and compares every step's
//                                                digest; then records the same run here and
//                                                compares the two files byte for byte
//
// A digest covers the whole mapped image and every field a step frame carries. Exit code 0: all
// equal; 1: a difference (the first one is named); 2: wrong arguments or a failure to run.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "coop/replays/replay_player.h"
#include "coop/replays/replay_recorder.h"
#include "fixtures/replay_yard.h"
#include "fixtures/temp_root.h"
#include "fixtures/yard_recording.h"
#include "scene/content_hash.h"

namespace {

using namespace morvath;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kDefaultSteps = 2000;
constexpr std::uint32_t kProcessId = 4812;
constexpr plat::LocalTime kStart{2026, 3, 14, 9, 26, 53, 120};

// The image eight bytes at a time (a full byte-wise hash of 8 MiB per step would cost more than
// the run itself).
std::uint64_t imageDigest(std::span<const std::uint8_t> image) {
    std::uint64_t h = kContentHashBasis;
    for (std::size_t at = 0; at + 8 <= image.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, image.data() + at, 8);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    return h;
}

// What a step frame carries of the Scene (its sound cues aside: a recorder sends them and a
// player plays them), and the image. The first step leaves out the lifts' heights before it:
// playback has nothing to blend from there.
std::string stepDigest(const Scene& scene, bool first) {
    coop::ReplayStep step;
    coop::captureReplayStep(scene, step);
    step.cues.clear();
    if (first) {
        for (LiftRecord& lift : step.lifts) lift.previousHeight = 0;
    }
    coop::CoopPacket fields;
    coop::writeReplayStep(fields, step);
    char line[64];
    std::snprintf(line, sizeof line, "%016llx %016llx", static_cast<unsigned long long>(contentHash64(fields)),
                  static_cast<unsigned long long>(imageDigest(scene.mappedGameData.bytes())));
    return line;
}

coop::ReplayServices services() {
    coop::ReplayServices s;
    s.wallClock = std::make_shared<plat::FixedWallClock>(kStart);
    s.processId = kProcessId;
    s.logError = [](std::string_view text) { std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data()); };
    return s;
}

// Records `steps` steps of the yard into <profile>/replays; the replay's path and the digests.
std::filesystem::path record(const fixtures::TempRoot& root, const std::filesystem::path& profile, std::uint32_t steps,
                             std::vector<std::string>* digests) {
    fixtures::ScriptedRun run(root);
    const std::filesystem::path kept =
        fixtures::recordScriptedRun(run, profile, steps, services(), [digests](const Scene& scene, std::uint32_t t) {
            if (digests) digests->push_back(stepDigest(scene, t == 0));
        });
    if (!run.scene->replayRecording || !std::filesystem::exists(kept)) throw std::runtime_error("the run was not recorded");
    return kept;
}

Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int recordMode(const std::filesystem::path& folder, std::uint32_t steps) {
    fixtures::TempRoot root;
    fixtures::writeReplayYard(root);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::vector<std::string> digests;
    const std::filesystem::path kept = record(root, folder, steps, &digests);
    std::ofstream out(folder / "digests.txt");
    for (const std::string& d : digests) out << d << '\n';
    std::printf("recorded %u steps: %s\n", steps, kept.filename().c_str());
    return out ? 0 : 2;
}

int playMode(const std::filesystem::path& folder) {
    std::vector<std::string> expected;
    {
        std::ifstream in(folder / "digests.txt");
        for (std::string line; std::getline(in, line);) expected.push_back(line);
    }
    std::filesystem::path replay;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "replays")) {
        if (entry.path().extension() == ".qxr") replay = entry.path();
    }
    if (expected.empty() || replay.empty()) {
        std::fprintf(stderr, "no recording in %s\n", folder.c_str());
        return 2;
    }

    fixtures::TempRoot root;
    fixtures::writeReplayYard(root);
    fixtures::StartedScene started(root);
    Scene& scene = *started.scene;
    coop::ReplayPlayer player(scene, services());
    player.startReplayPlayback(replay);
    if (!scene.replayPlayingBack) {
        std::fprintf(stderr, "the replay did not start: %ls\n", scene.menu.statusText.c_str());
        return 1;
    }
    std::size_t step = 0;
    do {
        if (step >= expected.size()) {
            std::fprintf(stderr, "more frames than recorded steps\n");
            return 1;
        }
        const std::string seen = stepDigest(scene, step == 0);
        if (seen != expected[step]) {
            std::fprintf(stderr, "step %zu differs: recorded %s (fields, image), played %s\n", step,
                         expected[step].c_str(), seen.c_str());
            return 1;
        }
        ++step;
    } while (player.playReplayFrame());
    if (step != expected.size()) {
        std::fprintf(stderr, "%zu frames played, %zu steps recorded\n", step, expected.size());
        return 1;
    }

    // The same run simulated by this build makes the same file.
    const fixtures::TempRoot here;
    const Bytes theirs = fileBytes(replay);
    const Bytes ours = fileBytes(record(root, here.path(), static_cast<std::uint32_t>(expected.size()), nullptr));
    if (ours != theirs) {
        std::size_t at = 0;
        while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at]) ++at;
        std::fprintf(stderr, "this build records the run differently from byte %zu on\n", at);
        return 1;
    }
    std::printf("%zu steps played back bit-exactly, and recorded alike\n", step);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() >= 2 && args.size() <= 3 && args[0] == "record") {
            return recordMode(args[1], args.size() == 3 ? static_cast<std::uint32_t>(std::stoul(args[2])) : kDefaultSteps);
        }
        if (args.size() == 2 && args[0] == "play") return playMode(args[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "replay_cross_check: %s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "usage: replay_cross_check record <folder> [steps] | play <folder>\n");
    return 2;
}

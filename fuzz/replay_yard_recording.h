#pragma once
// A short recording of the fixtures' replay yard, taken apart into its frames (header first):
// what the replay playback fuzz program plays before its input, and where its seeds come from.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "coop/replays/replay_recorder.h"
#include "core/little_endian.h"
#include "fixtures/replay_yard.h"
#include "fixtures/temp_root.h"
#include "scene/replay_file.h"

namespace morvath::fuzz {

inline std::vector<fixtures::Bytes> recordYard(const fixtures::TempRoot& root, std::uint32_t steps) {
    fixtures::ScriptedRun run(root);
    run.scene->menu.userRoot = root.path() / "profile";
    run.scene->replayRecording = true;
    coop::ReplayServices services;
    services.processId = 1;
    coop::ReplayRecorder recorder(*run.scene, services);
    for (std::uint32_t t = 0; t < steps; ++t) {
        run.step();
        recorder.recordReplayStep();
    }
    const std::filesystem::path kept = run.scene->replayFile.finalPath;
    recorder.finishRecording();

    std::ifstream in(kept, std::ios::binary);
    const fixtures::Bytes file{std::istreambuf_iterator<char>(in), {}};
    std::vector<fixtures::Bytes> frames;
    for (std::size_t at = ReplayFile::kMagic.size(); at + ReplayFile::kFrameHeaderSize <= file.size();) {
        const std::uint32_t length = le::u32(file.data() + at);
        at += ReplayFile::kFrameHeaderSize;
        frames.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                            file.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return frames;
}

}  // namespace morvath::fuzz

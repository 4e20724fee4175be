#pragma once
// A short recording of the fixtures' replay yard, taken apart into its frames (header first):
// what the replay playback fuzz program plays before its input, and where its seeds come from.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fixtures/replay_bytes.h"
#include "fixtures/temp_root.h"
#include "fixtures/yard_recording.h"

namespace morvath::fuzz {

inline std::vector<fixtures::Bytes> recordYard(const fixtures::TempRoot& root, std::uint32_t steps) {
    fixtures::ScriptedRun run(root);
    coop::ReplayServices services;
    services.processId = 1;
    const std::filesystem::path kept = fixtures::recordScriptedRun(run, root.path() / "profile", steps, services);
    std::ifstream in(kept, std::ios::binary);
    return fixtures::replayFramesOf(fixtures::Bytes{std::istreambuf_iterator<char>(in), {}});
}

}  // namespace morvath::fuzz

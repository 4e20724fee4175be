// A replay file: opened and read frame by frame until its end or the first bad frame. A bad frame
// is refused with one of the reader's errors and changes neither the last frame nor the reader's
// place; the frames read before it, written again as a recording, give the file's bytes up to it.
// The replay list's quick check passes every file that holds three good frames.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "memory_folder.h"
#include "scene/replay_file.h"

namespace {

using namespace morvath;
using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path& folder() {
    static const fuzz::MemoryFolder f("fuzz_replay_frames");
    return f.path();
}

void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool knownFrameError(const std::runtime_error& e) {
    return std::string_view(e.what()) == "Invalid replay frame" || std::string_view(e.what()) == "Damaged replay frame";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = folder() / "input.qxr";
    writeFile(input, data, size);

    ReplayFile replay;
    try {
        replay.open(input);
    } catch (const std::runtime_error& e) {
        if (std::string_view(e.what()) != "Unsupported replay format" || replay.reader.is_open()) __builtin_trap();
        if (size >= 8 && std::string_view(reinterpret_cast<const char*>(data), 8) == ReplayFile::kMagic) __builtin_trap();
        return 0;
    }
    std::vector<Bytes> frames;
    std::size_t goodEnd = ReplayFile::kMagic.size();
    try {
        while (replay.readFrame()) {
            frames.push_back(replay.frame);
            goodEnd += ReplayFile::kFrameHeaderSize + replay.frame.size();
        }
        if (goodEnd != size) __builtin_trap();
    } catch (const std::runtime_error& e) {
        if (!knownFrameError(e)) __builtin_trap();
        if (!frames.empty() && replay.frame != frames.back()) __builtin_trap();
        try {
            replay.readFrame();
            __builtin_trap();
        } catch (const std::runtime_error& again) {
            if (std::string_view(again.what()) != e.what()) __builtin_trap();
        }
    }
    if (frames.size() >= 3 && !isPlausibleReplay(input, size)) __builtin_trap();
    (void)isPlausibleReplay(input, size);
    if (frames.empty()) return 0;

    // The good frames, recorded again, are the file's bytes up to the bad one.
    const auto again = folder() / "again.qxr";
    ReplayFile recorder;
    recorder.create(again, frames.front());
    for (std::size_t i = 1; i < frames.size(); ++i) recorder.writeFrame(frames[i]);
    recorder.stepFrames = 2;
    if (recorder.finish() != ReplayFile::Finish::kKept) __builtin_trap();
    const Bytes written = readFile(again);
    if (written.size() != goodEnd || !std::equal(written.begin(), written.end(), data)) __builtin_trap();
    return 0;
}

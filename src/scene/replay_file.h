#pragma once
// The replay file the Scene holds: the ".qxr" container of hashed frames, written while a run is
// recorded and read while one is played back. What the frames hold and how they are recorded and
// applied belongs to the co-op and replay library above the Scene.
//
// File: the magic "QXRPLAY1", then frames back to back to the end of the file, each a u32 payload
// length (1 .. kFrameLimit), the u64 contentHash64 of the payload and the payload. The first frame
// is the header, every later one a step; a complete replay has a header and two steps.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/local_time.h"

namespace morvath {

class ReplayFile {
public:
    static constexpr std::string_view kMagic = "QXRPLAY1";
    static constexpr std::uint32_t kFrameLimit = 8388608;  // a frame holds one co-op packet
    static constexpr std::uint32_t kFrameHeaderSize = 12;  // length and hash
    static constexpr std::uint32_t kChunkSize = 256;       // the step frames' image delta chunks

    // What finish did with the recording.
    enum class Finish {
        kNothingOpen,   // no recording was under way; nothing changed
        kKept,          // the file lies under finalPath
        kTooShort,      // fewer than two step frames: deleted
        kWriteFailed,   // the stream failed: deleted
        kRenameFailed,  // complete, but it could not be moved: it stays under temporaryPath
    };

    // Starts a recording at `path`: ends an open one first, creates the folder (throwing the file
    // system's error), then writes the magic and the header frame to path + ".tmp". Throws "Cannot
    // create replay" when that file cannot be opened, and what writeFrame throws.
    void create(const std::filesystem::path& path, std::span<const std::uint8_t> header);

    // Appends one frame. A payload above kFrameLimit throws "Co-op packet too large" and an empty
    // one "Invalid replay frame", both before anything is written, since no reader would take the
    // file past such a frame; a failed stream throws "Cannot write replay".
    void writeFrame(std::span<const std::uint8_t> payload);

    // Appends to `packet` the state delta of `state` against `baseline` in fixed 256-byte chunks
    // (every changed chunk is one run; neighbours are not merged), then makes `baseline` equal to
    // `state`. A packet that would pass kFrameLimit throws "Co-op packet too large"; the packet
    // and the baseline are then as they were.
    void encodeDelta(std::vector<std::uint8_t>& packet, std::span<const std::uint8_t> state);

    // Ends a recording: the file is kept under finalPath when it holds two step frames and the
    // stream never failed (its frames are flushed to the disk before it is renamed), else deleted. Never throws; the result says what became of the file,
    // and finishedHook hears it too. Without a recording nothing changes, not even the baseline.
    Finish finish();

    // Ends a recording and deletes its file. Never throws. Without a recording nothing is deleted
    // (a file that finish could not move stays where it is).
    void discard();

    // Opens a replay for reading: ends a recording, closes a replay still open, and checks the
    // magic. Throws "Unsupported replay format" (the reader is then closed) when the file cannot be
    // opened, is shorter than the magic or holds another.
    void open(const std::filesystem::path& path);

    // Reads the next frame's payload into `frame`; false at the end of the file. Throws "Invalid
    // replay frame" for a header cut short or a length of 0 or above kFrameLimit, and "Damaged
    // replay frame" for a payload cut short or a wrong hash. A failed read changes neither `frame`
    // nor the reader's position.
    bool readFrame();

    std::ofstream writer;  // the recording under way; closed otherwise
    std::ifstream reader;  // the replay being played; closed otherwise
    std::vector<std::uint8_t> baseline;  // the state as of the last step frame written or read
    std::vector<std::uint8_t> frame;     // the payload of the frame last read
    std::filesystem::path finalPath;
    std::filesystem::path temporaryPath;  // finalPath + ".tmp"
    std::uint32_t stepFrames = 0;  // counted by the recorder, not by writeFrame
    std::uint64_t bytesWritten = 0;  // frames of this recording with their headers, without the magic
    bool paused = false;             // playback holds still (Enter or Space); open clears it
    // Told how every recording ended, wherever finish was called from (a level load, the main
    // loop, the window's close), so that a replay that could not be kept is reported. Empty: no one
    // is told. It must not throw.
    std::function<void(Finish)> finishedHook;

private:
    std::vector<std::uint8_t> nextFrame_;  // where a frame is read before it replaces `frame`
};

struct Menu;

// The folder of the replays: "replays" under the Menu's user root (the installation root in
// normal play, beside "screenshots").
std::filesystem::path replaysFolder(const Menu& menu);

// The folder of the photos taken during a replay: "screenshots/<replay file stem>" under the
// menu's user root.
std::filesystem::path replayScreenshotFolder(const Menu& menu, const std::filesystem::path& replayPath);

// The file name of a recording started at `time` by process `processId`: the time, the process,
// the title of the header's `mode` code (0..5; `arena` 0..2 names the Survival arena) and the
// level file's stem, e.g. "2026-03-14 09-26-53-120-4812_Campaign L111LEV.qxr". A mode out of
// range, or an arena out of range where the title names it, throws std::out_of_range.
std::string replayFileName(const plat::LocalTime& time, std::uint32_t processId, std::uint32_t mode,
                           std::uint32_t arena, std::string_view levelStem);

// The replay list's quick check: the three length words of a header and two step frames are
// plausible and those frames lie wholly inside a file of `size` bytes. Neither the magic nor the
// hashes are read; any failure to open, seek or read gives false.
bool isPlausibleReplay(const std::filesystem::path& path, std::uint64_t size);

}  // namespace morvath

/*
 * Records a run as frames, each led by its length and a hash, and reads such frames back. A
 * recording goes from create through writeFrame to finish, which gives the .tmp file its final
 * name, or to discard, which deletes it. encodeDelta reduces a state to the chunks that differ
 * from the baseline. finish judges a recording by stepFrames, which the caller has to raise
 * itself. create and open both end a recording still under way before they start. The functions at
 * the end name files and folders and screen a replay by its length words.
 */
#include "scene/replay_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "core/little_endian.h"
#include "core/unchanged_span.h"
#include "platform/system/replace_file.h"
#include "scene/content_hash.h"
#include "scene/menu.h"

namespace morvath {
namespace {

// The state-delta wire form the co-op decoder reads: a reset word, runs, then the end mark.
constexpr std::uint32_t kKeepBaseline = 0;
// The runs are then measured against zeros, so a chunk holding nothing but zeros is left out of
// the packet.
constexpr std::uint32_t kResetBaseline = 1;
// Stands where the next run's offset would; encodeDelta's own walk over the finished packet stops
// on it too.
constexpr std::uint32_t kDeltaEnd = 0xFFFFFFFF;
constexpr std::uint32_t kRunHeaderSize = 8;  // offset and length

// Low byte first whatever the host's byte order, as le::u32 reads it back: 0x01020304 becomes 04
// 03 02 01.
void putWord(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void appendWord(std::vector<std::uint8_t>& packet, std::uint32_t v) {
    std::array<std::uint8_t, 4> bytes;
    putWord(bytes.data(), v);
    packet.insert(packet.end(), bytes.begin(), bytes.end());
}

}  // namespace

void ReplayFile::create(const std::filesystem::path& path, std::span<const std::uint8_t> header) {
    // Must come before the paths change, since finish renames or deletes by the old ones.
    finish();
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    finalPath = path;
    temporaryPath = path;
    // Appended to the whole name, not put in place of the extension: run.qxr becomes run.qxr.tmp.
    temporaryPath += ".tmp";
    writer.open(temporaryPath, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!writer.is_open()) {
        writer.clear();
        throw std::runtime_error("Cannot create replay");
    }
    stepFrames = 0;
    bytesWritten = 0;
    // Written past writeFrame, so bytesWritten leaves it out: after a 100-byte header it stands at
    // 112.
    writer.write(kMagic.data(), static_cast<std::streamsize>(kMagic.size()));
    // If this throws, the writer is still open; the next finish, discard or create closes it and
    // removes the .tmp file.
    writeFrame(header);
}

void ReplayFile::writeFrame(std::span<const std::uint8_t> payload) {
    if (payload.size() > kFrameLimit) throw std::runtime_error("Co-op packet too large");
    if (payload.empty()) throw std::runtime_error("Invalid replay frame");
    std::array<std::uint8_t, kFrameHeaderSize> head;
    const std::uint64_t hash = contentHash64(payload);
    putWord(head.data(), static_cast<std::uint32_t>(payload.size()));
    putWord(head.data() + 4, static_cast<std::uint32_t>(hash));
    putWord(head.data() + 8, static_cast<std::uint32_t>(hash >> 32));
    writer.write(reinterpret_cast<const char*>(head.data()), head.size());
    writer.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    bytesWritten += payload.size() + kFrameHeaderSize;
    // The stream buffers, so a full disk may show only at a later frame or at the flush in finish.
    if (!writer) throw std::runtime_error("Cannot write replay");
}

void ReplayFile::encodeDelta(std::vector<std::uint8_t>& packet, std::span<const std::uint8_t> state) {
    static constexpr std::array<std::uint8_t, kChunkSize> kZeros{};
    // The packet may already hold the caller's bytes; this marks where the delta begins, for the
    // roll-back and for the walk at the end.
    const std::size_t start = packet.size();
    const bool reset = baseline.size() != state.size();
    appendWord(packet, reset ? kResetBaseline : kKeepBaseline);
    // Against a baseline, the chunks it shows unchanged are passed over without a look of their own.
    static_assert(kChunkSize == kUnchangedGroup);
    // A reset visits each chunk, because a baseline of another length cannot be compared offset by
    // offset.
    const auto next = [&](std::size_t from) {
        return reset ? from : skipUnchanged(state.data(), baseline.data(), from, state.size());
    };
    // After a reset, a 600-byte state is visited at 0, 256 and 512, and the last run is 88 bytes
    // long.
    for (std::size_t offset = next(0); offset < state.size(); offset = next(offset + kChunkSize)) {
        const std::size_t n = std::min<std::size_t>(kChunkSize, state.size() - offset);
        const std::uint8_t* old = reset ? kZeros.data() : baseline.data() + offset;
        if (std::memcmp(state.data() + offset, old, n) == 0) continue;
        appendWord(packet, static_cast<std::uint32_t>(offset));
        appendWord(packet, static_cast<std::uint32_t>(n));
        if (packet.size() + n > kFrameLimit) {
            packet.resize(start);
            throw std::runtime_error("Co-op packet too large");
        }
        packet.insert(packet.end(), state.begin() + offset, state.begin() + offset + n);
    }
    appendWord(packet, kDeltaEnd);

    // The baseline follows only once the whole delta stands, so a refused one leaves it in step
    // with what was sent before.
    if (reset) {
        baseline.assign(state.begin(), state.end());
        return;
    }
    // Chunks without a run already match, so copying the packet's own runs is enough to bring the
    // baseline up to the state. The walk starts behind the reset word; a full run moves it on by
    // 264 bytes.
    for (std::size_t at = start + 4;;) {
        const std::uint32_t offset = le::u32(packet.data() + at);
        if (offset == kDeltaEnd) break;
        const std::uint32_t n = le::u32(packet.data() + at + 4);
        std::memcpy(baseline.data() + offset, packet.data() + at + kRunHeaderSize, n);
        at += kRunHeaderSize + n;
    }
}

ReplayFile::Finish ReplayFile::finish() {
    if (!writer.is_open()) return Finish::kNothingOpen;
    writer.flush();
    writer.close();
    // The fail state sticks, so this covers the writes since create as well as the flush and close
    // above. It has to be read before clear wipes it.
    bool failed = writer.fail();
    writer.clear();
    // The frames are on the disk before the file takes its name, so that a crash never leaves a
    // .qxr name on a file the disk holds only part of.
    if (!failed && stepFrames >= 2) failed = !plat::flushFileToDisk(temporaryPath);
    Finish result = Finish::kKept;
    // The error_code overloads keep remove and rename from throwing; only the rename's outcome is
    // looked at.
    std::error_code ignored;
    if (failed || stepFrames < 2) {
        std::filesystem::remove(temporaryPath, ignored);
        // A stream failure outranks shortness: one step and a failed write give kWriteFailed.
        result = failed ? Finish::kWriteFailed : Finish::kTooShort;
    } else {
        std::filesystem::rename(temporaryPath, finalPath, ignored);
        if (ignored) {
            result = Finish::kRenameFailed;
        } else {
            // The new name is an entry in the folder, which needs its own flush to outlast a
            // crash.
            plat::flushFolderToDisk(finalPath.parent_path());
        }
    }
    stepFrames = 0;
    baseline.clear();
    // Called last: the hook sees a closed writer and a zero stepFrames, while both paths and
    // bytesWritten still describe the recording that ended.
    if (finishedHook) finishedHook(result);
    return result;
}

// Unlike finish, this clears the step count and the baseline even when nothing was recording, and
// finishedHook is not told.
void ReplayFile::discard() {
    if (writer.is_open()) {
        writer.close();
        writer.clear();
        std::error_code ignored;
        std::filesystem::remove(temporaryPath, ignored);
    }
    stepFrames = 0;
    baseline.clear();
}

void ReplayFile::open(const std::filesystem::path& path) {
    finish();
    // The earlier replay is given up even if the new file then proves unusable.
    if (reader.is_open()) reader.close();
    reader.clear();
    reader.open(path, std::ios::binary | std::ios::in);
    std::array<char, kMagic.size()> magic{};
    if (!reader.is_open() || !reader.read(magic.data(), magic.size()) ||
        std::string_view(magic.data(), magic.size()) != kMagic) {
        reader.close();
        reader.clear();
        throw std::runtime_error("Unsupported replay format");
    }
    // The reader now stands behind the magic, so the first readFrame delivers the header frame;
    // until then frame keeps its old payload.
    baseline.clear();
    paused = false;
}

bool ReplayFile::readFrame() {
    if (!reader.is_open()) return false;
    const std::istream::pos_type start = reader.tellg();
    if (reader.peek() == std::char_traits<char>::eof()) {
        // peek has set the end-of-file bit; without clearing it, a later call could not use tellg
        // or peek again.
        reader.clear();
        return false;
    }
    const auto refuse = [&](const char* text) {
        // Cleared first, because seekg does nothing on a failed stream. As refuse always throws,
        // the code after each check can rely on what was checked.
        reader.clear();
        reader.seekg(start);
        throw std::runtime_error(text);
    };

    std::array<std::uint8_t, kFrameHeaderSize> head;
    if (!reader.read(reinterpret_cast<char*>(head.data()), head.size())) refuse("Invalid replay frame");
    const std::uint32_t length = le::u32(head.data());
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    const std::uint64_t hash = le::u32(head.data() + 4) | (std::uint64_t{le::u32(head.data() + 8)} << 32);
    if (length == 0 || length > kFrameLimit) refuse("Invalid replay frame");

    // A length that runs past the end of the file reserves nothing.
    const std::istream::pos_type payload = reader.tellg();
    // Measures what is left: a length of 500 with 300 bytes remaining is refused before the buffer
    // grows.
    reader.seekg(0, std::ios::end);
    const std::istream::pos_type end = reader.tellg();
    reader.seekg(payload);
    if (payload < 0 || end < payload || end - payload < std::streamoff{length}) refuse("Damaged replay frame");

    nextFrame_.resize(length);
    if (!reader.read(reinterpret_cast<char*>(nextFrame_.data()), length)) refuse("Damaged replay frame");
    if (contentHash64(nextFrame_) != hash) refuse("Damaged replay frame");
    // Swapped only after the hash matched; both buffers keep their storage for the frames to come.
    frame.swap(nextFrame_);
    return true;
}

std::filesystem::path replaysFolder(const Menu& menu) { return menu.userRoot / "replays"; }

std::filesystem::path replayScreenshotFolder(const Menu& menu, const std::filesystem::path& replayPath) {
    return menu.userRoot / "screenshots" / replayPath.stem();
}

std::string replayFileName(const plat::LocalTime& time, std::uint32_t processId, std::uint32_t mode,
                           std::uint32_t arena, std::string_view levelStem) {
    static constexpr std::array<const char*, 3> kArenas = {"Colony Hive", "Foundry Lair", "Derelict Lair"};
    static constexpr std::array<const char*, 6> kModes = {"Campaign",     "",
                                                          "Online Co-op", "Dirov'i Ravoder! ",
                                                          "Online Co-op Survival ", "Online Co-op Dirov'i Ravoder! "};
    // Every mode but the two campaigns is titled by its arena.
    std::string title = kModes.at(mode);
    // Mode 4 with arena 2 gives "Online Co-op Survival Derelict Lair". Modes 0 and 2 never look at
    // the arena, so its value does not matter there.
    if (mode != 0 && mode != 2) title += kArenas.at(arena);
    std::array<char, 64> stamp;
    // Zero-padded fields make names sort by time. With ordinary dates and a ten-digit process id
    // the stamp takes 35 characters, well within the buffer.
    std::snprintf(stamp.data(), stamp.size(), "%04u-%02u-%02u %02u-%02u-%02u-%03u-%u_", time.year, time.month,
                  time.day, time.hour, time.minute, time.second, time.millisecond, processId);
    return std::string(stamp.data()) + title + " " + std::string(levelStem) + ".qxr";
}

bool isPlausibleReplay(const std::filesystem::path& path, std::uint64_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const auto lengthAt = [&](std::uint64_t at, std::uint64_t& length) {
        std::array<std::uint8_t, 4> bytes;
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return false;
        length = le::u32(bytes.data());
        return length >= 1 && length <= ReplayFile::kFrameLimit;
    };
    // The header frame starts after the 8-byte magic; each frame adds its 12-byte header.
    std::uint64_t header = 0, first = 0, second = 0;
    // Header 100 and steps 50 and 60 put the length words at 8, 120 and 182 and the end at 254.
    // Each position is checked against the size before it is read.
    if (!lengthAt(8, header) || header + 20 >= size) return false;
    if (!lengthAt(header + 20, first) || header + first + 32 >= size) return false;
    if (!lengthAt(header + first + 32, second)) return false;
    // Further frames may follow, so a larger file passes too. Each length is at most kFrameLimit,
    // so the sums cannot overflow.
    return header + first + second + 44 <= size;
}

}  // namespace morvath

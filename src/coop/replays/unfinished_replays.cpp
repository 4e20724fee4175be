#include "coop/replays/unfinished_replays.h"

#include <charconv>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include "coop/replays/replay_frames.h"
#include "platform/system/replace_file.h"
#include "scene/replay_file.h"

namespace morvath::coop {

namespace {

constexpr std::string_view kTemporaryEnding = ".qxr.tmp";
constexpr std::uint32_t kCompleteFrames = 3;  // a header and two steps

// The length of the file's whole frames from its start (0 when its header frame is no replay
// header), and how many there are.
struct WholeFrames {
    std::uint64_t bytes = 0;
    std::uint32_t count = 0;
};

WholeFrames wholeFrames(const std::filesystem::path& path) {
    WholeFrames found;
    ReplayFile file;
    try {
        file.open(path);
        while (file.readFrame()) {
            if (found.count == 0) decodeReplayHeader(file.frame);
            ++found.count;
            found.bytes = static_cast<std::uint64_t>(file.reader.tellg());
        }
    } catch (const std::exception&) {
        // The frames read before the damage stand; a file that is no replay keeps none.
        if (found.count == 0) found.bytes = 0;
    }
    return found;
}

}  // namespace

std::optional<std::uint32_t> replayNameProcessId(std::string_view fileName) {
    // "YYYY-MM-DD HH-MM-SS-mmm-<pid>_": the stamp is 23 characters with its blank at 10.
    constexpr std::size_t kStampLength = 23;
    const std::size_t underscore = fileName.find('_');
    if (underscore == std::string_view::npos || underscore < kStampLength + 2 || fileName[10] != ' ' ||
        fileName[kStampLength] != '-') {
        return std::nullopt;
    }
    const std::string_view digits = fileName.substr(kStampLength + 1, underscore - kStampLength - 1);
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return id;
}

UnfinishedReplays recoverUnfinishedReplays(const std::filesystem::path& folder, std::uint32_t ownProcessId,
                                           const std::function<bool(std::uint32_t)>& processRunning,
                                           const std::function<void(std::string_view)>& log) {
    UnfinishedReplays result;
    std::error_code error;
    std::vector<std::filesystem::path> candidates;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.ends_with(kTemporaryEnding) || !it->is_regular_file(error)) continue;
        const std::optional<std::uint32_t> writer = replayNameProcessId(name);
        if (!writer) continue;
        // Before this program records anything, a file in its own name is a dead namesake's; one
        // whose writer may still run is left to it.
        if (*writer != ownProcessId && (!processRunning || processRunning(*writer))) continue;
        candidates.push_back(it->path());
    }

    for (const std::filesystem::path& path : candidates) {
        const std::string name = path.filename().string();
        const WholeFrames frames = wholeFrames(path);
        std::filesystem::path kept = path;
        kept.replace_extension();  // drops ".tmp"
        std::error_code failed;
        if (frames.count >= kCompleteFrames && !std::filesystem::exists(kept, failed)) {
            std::filesystem::resize_file(path, frames.bytes, failed);
            // As a finished recording: on the disk before it takes its name.
            if (!failed && !plat::flushFileToDisk(path)) failed = std::make_error_code(std::errc::io_error);
            if (!failed) std::filesystem::rename(path, kept, failed);
            if (!failed) {
                plat::flushFolderToDisk(folder);
                ++result.recovered;
                if (log) log("replay recovered from an unfinished run: " + kept.filename().string());
            }
        } else if (frames.count < kCompleteFrames) {
            if (std::filesystem::remove(path, failed)) {
                ++result.removed;
                if (log) log("unfinished replay removed: " + name);
            }
        }
    }
    return result;
}

}  // namespace morvath::coop

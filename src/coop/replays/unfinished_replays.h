#pragma once
// Recordings that an earlier run of the program left unfinished: a process that is killed or
// crashes while it records never renames its name.qxr.tmp, and the replay list never shows such
// a file. Before it records its first file, the recorder looks at them once: each is cut back to
// its last whole frame and kept under its .qxr name when it still holds a header and two steps,
// and is deleted otherwise. A file another running program may still be writing (the process id
// in its name runs, and is not this program's own) and any file the recorder did not name are
// left alone.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace morvath::coop {

// The process id a recording's name carries ("2026-03-14 09-26-53-120-4812_Campaign
// L111LEV.qxr.tmp" gives 4812); nothing for a name the recorder did not make.
std::optional<std::uint32_t> replayNameProcessId(std::string_view fileName);

struct UnfinishedReplays {
    std::uint32_t recovered = 0;  // kept under their .qxr names
    std::uint32_t removed = 0;    // too short or unreadable: deleted
};

// Handles the unfinished recordings in `folder` (a missing folder holds none). `log` hears one
// line per file ("replay recovered from an unfinished run: <name>", "unfinished replay removed:
// <name>"). Never throws for file-system errors: a file that cannot be handled stays as it is.
UnfinishedReplays recoverUnfinishedReplays(const std::filesystem::path& folder, std::uint32_t ownProcessId,
                                           const std::function<bool(std::uint32_t)>& processRunning,
                                           const std::function<void(std::string_view)>& log);

}  // namespace morvath::coop

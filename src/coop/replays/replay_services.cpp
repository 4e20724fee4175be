#include "coop/replays/replay_services.h"

#include <limits>
#include <system_error>

#include "platform/diagnostics/session_log.h"
#include "platform/system/child_process.h"

namespace morvath::coop {

namespace {

// The free space of the drive that holds `folder`, or of its nearest parent that exists; when the
// system cannot tell, there is no limit to keep to.
std::uint64_t freeSpaceFor(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::path at = std::filesystem::absolute(folder, error); !error && !at.empty();
         at = at.parent_path()) {
        if (std::filesystem::exists(at, error)) {
            const std::filesystem::space_info space = std::filesystem::space(at, error);
            if (!error) return space.available;
            break;
        }
        if (at == at.parent_path()) break;
    }
    return std::numeric_limits<std::uint64_t>::max();
}

}  // namespace

ReplayServices hostReplayServices() {
    ReplayServices services;
    services.processId = plat::currentProcessId();
    services.processRunning = [](std::uint32_t id) { return plat::processRunning(id); };
    services.freeSpace = freeSpaceFor;
    services.logError = [](std::string_view text) { plat::logSessionError(text); };
    return services;
}

}  // namespace morvath::coop

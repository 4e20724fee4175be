/*
 * Translates each watch into a poll entry at the same index, waits once, and writes the outcome
 * back into the watches, with hang-ups and errors counted as readable.
 */
#include "platform/net/readiness.h"

#include <cerrno>
#include <poll.h>
#include <vector>

namespace morvath::plat {

bool waitForReadiness(std::span<ReadinessWatch> watches, int timeoutMs) {
    std::vector<pollfd> fds;
    fds.reserve(watches.size());
    for (ReadinessWatch& watch : watches) {
        watch.readable = watch.writable = false;
        short events = 0;
        if (watch.wantRead) events |= POLLIN;
        if (watch.wantWrite) events |= POLLOUT;
        // A negative descriptor is ignored by poll, which keeps the indexes aligned.
        fds.push_back({watch.handle, events, 0});
    }
    const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    // The flags were cleared above, so an interrupted wait shows nothing ready and the caller can
    // just wait again.
    if (ready < 0) return errno == EINTR;
    for (std::size_t i = 0; i < watches.size(); ++i) {
        const short seen = fds[i].revents;
        watches[i].readable = (seen & (POLLIN | POLLHUP | POLLERR)) != 0;
        watches[i].writable = (seen & (POLLOUT | POLLERR)) != 0;
    }
    return true;
}

}  // namespace morvath::plat

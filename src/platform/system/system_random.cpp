/*
 * Fills a buffer with random bytes from the kernel, calling again until it is full.
 */
#include "platform/system/system_random.h"

#include <cerrno>
#include <sys/random.h>

namespace morvath::plat {

bool fillSystemRandom(std::span<std::uint8_t> into) {
    std::size_t filled = 0;
    while (filled < into.size()) {
        const ssize_t got = ::getrandom(into.data() + filled, into.size() - filled, 0);
        // A signal may interrupt the call before it gives bytes; other errors end the filling,
        // with the buffer perhaps partly written.
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace morvath::plat

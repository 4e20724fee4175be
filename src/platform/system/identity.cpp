/*
 * Reads the home folder from the environment and the user name from the password database, afresh
 * on each call, and turns an unset or empty value into nothing.
 */
#include "platform/system/identity.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace morvath::plat {

std::optional<std::string> HostIdentity::profileFolder() const {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::nullopt;
    return std::string(home);
}

std::optional<std::string> HostIdentity::userName() const {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed limit; 16384 bytes then serve.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves `found` null.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_name == nullptr || *found->pw_name == '\0')
        return std::nullopt;
    // The name lies in `buffer`, so it is copied out before the buffer goes.
    return std::string(found->pw_name);
}

}  // namespace morvath::plat
